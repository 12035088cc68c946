// Plug-in records: the list, the device notice entries they add and remove, the name
// field, and the support exports. Uses copies of the build's device_plugin.so, which
// only counts the notices it receives.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "graphics/device.h"
#include "platform/dynamic_library.h"
#include "runtime/paths.h"
#include "plugin_host/plugin.h"
#include "plugin_host/plugin_exports.h"
#include "script/host/command_table.h"
#include "script/core/script_host.h"
#include "script/lua/lua_host.h"
#include "script/squirrel/squirrel_host.h"
#include "shell/display_modes.h"

namespace {

// Each test gets a fresh folder under /tmp that is made the data folder and holds three copies of
// the built device plug-in; TearDown releases every record before the folder is deleted.
class PluginTest : public testing::Test {
 protected:
  void SetUp() override {
    // The offscreen SDL video driver lets these tests run without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    char pattern[] = "/tmp/plg_XXXXXX";
    // mkdtemp fills in the six X characters in place, which is why the pattern is a writable
    // array.
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = std::string(pattern) + "/";
    // The trailing slash lets report() build the path of Information.txt by plain concatenation,
    // and the failed-load test expects its report in this folder.
    std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", dir_.c_str());
    const char* build = std::getenv("ENGINE_BUILD_DIR");
    // Without ENGINE_BUILD_DIR the plug-in is taken from the current folder.
    std::string built = std::string(build ? build : ".") + "/test-plugins/device_plugin.so";
    for (const char* copy : {"a.so", "b.so", "c.so"})
      ASSERT_TRUE(std::filesystem::copy_file(built, dir_ + copy)) << built;
    // Device entries left by an earlier test would throw off the entry counts asserted below.
    g_pluginDeviceEntries.clear();
  }
  void TearDown() override {
    // Records are released before the entry list is cleared and before their files are deleted;
    // g_dataFolder is then emptied so it no longer names the deleted folder.
    releasePlugins();
    g_pluginDeviceEntries.clear();
    g_dataFolder[0] = 0;
    std::filesystem::remove_all(dir_);
  }

  std::string path(const char* name) const { return dir_ + name; }
  // Loads into a new record, as loadLibrary does.
  CPlugin& load(const std::string& p) {
    g_plugins.emplace_back();
    g_plugins.back().load(p.c_str());
    return g_plugins.back();
  }
  // Calls a counter that the plug-in exports under the given name; -1 when that symbol is not
  // found.
  static int count(const CPlugin& plugin, const char* counter) {
    auto fn = reinterpret_cast<int (*)()>(findLibrarySymbol(plugin.module, counter));
    return fn ? fn() : -1;
  }
  // The whole report file read as bytes; empty when the file does not exist.
  std::string report() const {
    std::ifstream in(dir_ + "Information.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string dir_;
};

TEST_F(PluginTest, LoadAddsDeviceEntriesAndFreeRemovesThem) {
  CPlugin& a = load(path("a.dll"));  // ".dll" is tried as ".so"
  ASSERT_NE(a.module, nullptr);
  // The name keeps the path as given, ending in .dll, not the .so that was actually opened.
  EXPECT_STREQ(a.name, path("a.dll").c_str());
  // One load adds exactly one entry, holding the same function pointers as the record, and these
  // are the library's own exports.
  ASSERT_EQ(g_pluginDeviceEntries.size(), 1u);
  EXPECT_EQ(g_pluginDeviceEntries[0].deviceReset, a.DeviceReset);
  EXPECT_EQ(g_pluginDeviceEntries[0].deviceLost, a.DeviceLost);
  EXPECT_EQ(reinterpret_cast<void*>(a.DeviceReset), findLibrarySymbol(a.module, "DeviceReset"));

  // Each notice calls every entry once, so one lost notice and two resets give counts of 1 and 2.
  notifyPluginsDeviceLost();
  notifyPluginsDeviceReset();
  notifyPluginsDeviceReset();
  EXPECT_EQ(count(a, "deviceLostCount"), 1);
  EXPECT_EQ(count(a, "deviceResetCount"), 2);

  // findPlugin gives the record's index, and removing that index drops the record and its entry
  // together.
  removePlugin(findPlugin(path("a.dll").c_str()));
  EXPECT_TRUE(g_plugins.empty());
  EXPECT_TRUE(g_pluginDeviceEntries.empty());
}

TEST_F(PluginTest, FreeingTheMiddleLibraryKeepsTheOthers) {
  load(path("a.so"));
  load(path("b.so"));
  load(path("c.so"));
  ASSERT_EQ(g_pluginDeviceEntries.size(), 3u);
  // Removing the middle record keeps the others in order: records and entries still line up by
  // position, a before c, and each remaining library gets exactly one reset.
  removePlugin(findPlugin(path("b.so").c_str()));

  ASSERT_EQ(g_plugins.size(), 2u);
  const CPlugin& a = g_plugins[0];
  const CPlugin& c = g_plugins[1];
  EXPECT_STREQ(a.name, path("a.so").c_str());
  EXPECT_STREQ(c.name, path("c.so").c_str());
  ASSERT_EQ(g_pluginDeviceEntries.size(), 2u);
  EXPECT_EQ(g_pluginDeviceEntries[0].deviceReset, a.DeviceReset);
  EXPECT_EQ(g_pluginDeviceEntries[1].deviceReset, c.DeviceReset);
  notifyPluginsDeviceReset();
  EXPECT_EQ(count(a, "deviceResetCount"), 1);
  EXPECT_EQ(count(c, "deviceResetCount"), 1);
}

TEST_F(PluginTest, SamePathTwiceGivesTwoRecordsAndOneFreeRemovesTheFirst) {
  load(path("a.so"));
  load(path("a.so"));
  ASSERT_EQ(g_pluginDeviceEntries.size(), 2u);
  // findPlugin returns the first of the two records with this name.
  removePlugin(findPlugin(path("a.so").c_str()));
  ASSERT_EQ(g_plugins.size(), 1u);
  ASSERT_EQ(g_pluginDeviceEntries.size(), 1u);
  // The library is still loaded for the remaining record.
  notifyPluginsDeviceReset();
  // Both records share one loaded library and so one counter; a count of 1 after a single reset
  // shows that only one entry is left.
  EXPECT_EQ(count(g_plugins[0], "deviceResetCount"), 1);
}

TEST_F(PluginTest, FailedLoadLeavesAnEmptyRecordThatOnlyAnEmptyNameFrees) {
  CPlugin& failed = load(path("missing.dll"));
  EXPECT_EQ(failed.module, nullptr);
  EXPECT_STREQ(failed.name, "");
  EXPECT_TRUE(g_pluginDeviceEntries.empty());
  // The report line is the path as given followed by LoadLibrary Error.
  EXPECT_NE(report().find(path("missing.dll") + " LoadLibrary Error"), std::string::npos) << report();
  notifyPluginsDeviceReset();  // skips the record

  // The name is not kept on failure, so the path no longer finds the record; only an empty name
  // does, at index 0.
  EXPECT_EQ(findPlugin(path("missing.dll").c_str()), -1);
  EXPECT_EQ(findPlugin(""), 0);
  removePlugin(0);
  EXPECT_TRUE(g_plugins.empty());
}

TEST_F(PluginTest, LoadingIntoAHeldRecordReplacesItsLibraryAndEntries) {
  CPlugin& record = load(path("a.so"));
  // Loading into an existing record swaps its entry for the new library's instead of adding a
  // second one.
  record.load(path("b.so").c_str());
  EXPECT_STREQ(record.name, path("b.so").c_str());
  ASSERT_EQ(g_pluginDeviceEntries.size(), 1u);
  EXPECT_EQ(g_pluginDeviceEntries[0].deviceReset, record.DeviceReset);
  // A failed load over a held record leaves it cleared.
  record.load(path("missing.so").c_str());
  EXPECT_EQ(record.module, nullptr);
  EXPECT_STREQ(record.name, "");
  EXPECT_TRUE(g_pluginDeviceEntries.empty());
  // unload still returns 1 on a record that is already cleared.
  EXPECT_EQ(record.unload(), 1);
}

// A 32-byte name buffer holds at most 31 bytes of path plus a terminator. With 30 single bytes,
// the double-byte character would need bytes 30 and 31, so it is left out whole. With 29 single
// bytes it fits in bytes 29 and 30, and the z is cut.
TEST(PluginName, LongPathsAreCutAtAWholeCharacter) {
  const std::string k31(31, 'x');
  const std::string kanji = "\x95\x5C";  // one double-byte character ("表")
  struct Case {
    std::string path, name;
  } cases[] = {
      {"", ""},
      {k31, k31},
      {k31 + "y", k31},
      {std::string(30, 'x') + kanji, std::string(30, 'x')},  // would end in a lead byte
      {std::string(29, 'x') + kanji + "z", std::string(29, 'x') + kanji},
  };
  for (const Case& c : cases) {
    char name[32];
    // Filling the buffer with 0x7F first lets the loop below prove that every byte after the name
    // is zeroed, not just one terminator.
    std::memset(name, 0x7F, sizeof name);
    pluginNameOf(name, c.path.c_str());
    EXPECT_EQ(std::string(name), c.name) << c.path;
    for (size_t i = c.name.size(); i < sizeof name; ++i) EXPECT_EQ(name[i], 0) << c.path;
  }
}

TEST(PluginExports, PointerArgumentsMayBeNull) {
  EXPECT_EQ(getErrorCmd(nullptr), nullptr);
  // These calls must return without writing through the null pointers.
  getVMLua(nullptr);
  getVMSquirrel(nullptr);
  getFileMemory(nullptr, nullptr);
  char* name = nullptr;
  // getErrorCmd stores currentCommandName through the pointer it was given and returns that same
  // pointer.
  EXPECT_EQ(getErrorCmd(&name), &name);
  EXPECT_EQ(name, currentCommandName);
  void* vm = &name;
  // getVMSquirrel overwrites the handle it is given; this test expects null here.
  getVMSquirrel(&vm);
  EXPECT_EQ(vm, nullptr);
}

// The height is the game height scaled by canvas width over game width, truncated: 600 * 1280 /
// 800 = 960, and 479 * 1000 / 640 = 748.4 gives 748. A game width of 0 gives 0 instead of
// dividing. The width is always the canvas width.
TEST(PluginExports, ScreenHeightIsTheGameHeightScaledToTheCanvas) {
  struct Case {
    int32_t gameWidth, gameHeight, canvasWidth, height;
  } cases[] = {
      {800, 600, 1280, 960},
      {800, 600, 1000, 750},
      {640, 479, 1000, 748},  // truncated
      {0, 600, 1280, 0},      // no game size yet
  };
  // The globals are saved here and restored at the end so that other tests see their original
  // values.
  const int32_t savedSize[2] = {g_gameSize[0], g_gameSize[1]};
  const int savedCanvas = g_canvasWidth;
  for (const Case& c : cases) {
    g_gameSize[0] = c.gameWidth;
    g_gameSize[1] = c.gameHeight;
    g_canvasWidth = c.canvasWidth;
    EXPECT_EQ(getScreenWidth(), c.canvasWidth);
    EXPECT_EQ(getScreenHeight(), c.height) << c.gameWidth << "x" << c.gameHeight;
  }
  g_gameSize[0] = savedSize[0];
  g_gameSize[1] = savedSize[1];
  g_canvasWidth = savedCanvas;
}

// The host a plug-in sees during its device notices: with the own script current, Lua
// when a Lua state exists, the Squirrel VM when one exists (after Lua), else the own
// script; a Lua or Squirrel host that is current already stays. The own script's table
// comes back afterwards.
ScriptHostKind g_seenKind;
void* g_seenVm;
// Serves as both the reset and the lost callback, copying the host kind and VM that are current at
// the moment of the notice.
void recordHost() {
  g_seenKind = g_scriptHost.hostKind;
  g_seenVm = g_scriptHost.currentVm;
}

TEST(PluginDeviceNotices, SwitchToLuaThenSquirrelAndBack) {
  // The switch only records the handles: stand-ins serve.
  static int luaStandIn, squirrelStandIn;
  lua_State* lua = reinterpret_cast<lua_State*>(&luaStandIn);
  HSQUIRRELVM squirrel = reinterpret_cast<HSQUIRRELVM>(&squirrelStandIn);
  struct Case {
    const char* label;
    bool hasLua, hasSquirrel;
    ScriptHostKind seen;
    void* seenVm;
  } cases[] = {
      {"no VM", false, false, kHostOwnScript, nullptr},
      {"Lua only", true, false, kHostLua, lua},
      {"Squirrel only", false, true, kHostSquirrel, squirrel},
      {"both", true, true, kHostSquirrel, squirrel},
  };
  lua_State* savedLua = g_pLuaState;
  HSQUIRRELVM savedSquirrel = g_pSquirrelVM;
  g_pluginDeviceEntries.clear();
  // One entry whose two callbacks are both recordHost, so either notice records what a plug-in
  // would see.
  g_pluginDeviceEntries.push_back({recordHost, recordHost});
  for (const Case& c : cases) {
    for (bool reset : {true, false}) {
      SCOPED_TRACE(std::string(c.label) + (reset ? " reset" : " lost"));
      g_pLuaState = c.hasLua ? lua : nullptr;
      g_pSquirrelVM = c.hasSquirrel ? squirrel : nullptr;
      // Each round starts with the own script current, so the switch made for the notice is the
      // one under test.
      switchHostToOwn();
      // Clearing the recorded kind keeps a value from the previous round from passing a case by
      // itself.
      g_seenKind = ScriptHostKind{};
      reset ? notifyPluginsDeviceReset() : notifyPluginsDeviceLost();
      EXPECT_EQ(g_seenKind, c.seen);
      EXPECT_EQ(g_seenVm, c.seenVm);
      // After the notice the own script is current again, with no VM.
      EXPECT_EQ(g_scriptHost.hostKind, kHostOwnScript);
      EXPECT_EQ(g_scriptHost.currentVm, nullptr);
    }
  }
  // A Lua call in progress keeps its host through the notice and after it.
  g_pLuaState = lua;
  g_pSquirrelVM = squirrel;
  // With both VMs present, the "both" case showed Squirrel; a Lua host that is already current is
  // kept instead.
  switchHostToLua(lua);
  notifyPluginsDeviceReset();
  EXPECT_EQ(g_seenKind, kHostLua);
  EXPECT_EQ(g_scriptHost.hostKind, kHostLua);
  // The host, the entries and the VM handles are put back for later tests.
  switchHostToOwn();
  g_pluginDeviceEntries.clear();
  g_pLuaState = savedLua;
  g_pSquirrelVM = savedSquirrel;
}

}  // namespace
