// Scripts that load and free plug-in libraries, run by the engine binary. The test
// plug-in calls back into the engine through its exports when it loads and prints when
// it is freed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "game_fixture.h"
#include "runtime/crc.h"
#include "script/commands/plugin_commands.h"

namespace {

std::string builtTestPlugin() {
  const char* build = std::getenv("ENGINE_BUILD_DIR");
  return std::string(build ? build : ".") + "/test-plugins/test_plugin.so";
}

void copyPlugin(TestGame& game, const std::string& relative) {
  std::filesystem::path target = game.gameFolder() + "/" + relative;
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy_file(builtTestPlugin(), target);
}

std::string loadLine() {
  char line[64];
  std::snprintf(line, sizeof line, "test_plugin load loadLibrary %08x\n", crc32_hash("loadLibrary"));
  return line;
}

// Found under "plugin/" with ".dll" read as ".so"; the plug-in's calls into the engine
// (getErrorCmd, crc32_hash, errorc) work; freeLibrary matches the name byte for byte.
TEST(PluginEndToEnd, LoadCallBackAndFree) {
  TestGame game;
  copyPlugin(game, "plugin/test_plugin.so");
  game.addScript("script/0.txt",
                 "loadLibrary \"test_plugin.dll\"\n"
                 "print \"loaded|\"\n"
                 "freeLibrary \"Test_Plugin.dll\"\n"
                 "print \"wrong case|\"\n"
                 "freeLibrary \"test_plugin.dll\"\n"
                 "print \"freed|\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string load = loadLine();
  ASSERT_EQ(run.out.compare(0, load.size(), load), 0) << run.out;
  // Then errorc's plain report: the script location and the text.
  size_t loaded = run.out.find("loaded|");
  ASSERT_NE(loaded, std::string::npos) << run.out;
  EXPECT_TRUE(contains(run.out.substr(load.size(), loaded - load.size()), "test_plugin report")) << run.out;
  EXPECT_EQ(run.out.substr(loaded), "loaded|wrong case|test_plugin free\nfreed|");
  EXPECT_NE(run.log.find(std::string("Test_Plugin.dll") + kPluginNotLoaded), std::string::npos) << run.log;
}

// The path as given (a subfolder of the game folder); the same library loaded twice is
// freed only when its last record goes; libraries still loaded are freed at the end.
TEST(PluginEndToEnd, PathAsGivenTwiceAndFreedAtTheEnd) {
  TestGame game;
  copyPlugin(game, "lib/test_plugin.so");
  game.addScript("script/0.txt",
                 "loadLibrary \"lib/test_plugin.so\"\n"
                 "loadLibrary \"lib/test_plugin.so\"\n"
                 "freeLibrary \"lib/test_plugin.so\"\n"
                 "print \"one left|\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find(loadLine()), 0u) << run.out;
  EXPECT_EQ(run.out.find(loadLine(), 1), std::string::npos) << "loaded once, shared by both records";
  size_t left = run.out.find("one left|");
  ASSERT_NE(left, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(left), "one left|test_plugin free\n");
  EXPECT_EQ(run.log, "");
}

// A library that is not there is reported and the script goes on; the failed record is
// freed only by an empty name.
TEST(PluginEndToEnd, MissingLibraryIsReportedAndTheScriptGoesOn) {
  TestGame game;
  game.addScript("script/0.txt",
                 "loadLibrary \"nothing.dll\"\n"
                 "print \"after load|\"\n"
                 "freeLibrary \"nothing.dll\"\n"
                 "freeLibrary \"\"\n"
                 "freeLibrary \"\"\n"
                 "print \"done|\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "after load|done|");
  const std::string log = run.log;
  EXPECT_NE(log.find("nothing.dll LoadLibrary Error"), std::string::npos) << fromCp932(log);
  EXPECT_NE(log.find(std::string("nothing.dll") + kPluginNotLoaded), std::string::npos) << fromCp932(log);
  // The first empty name removes the failed record; only the second is reported.
  int reports = 0;
  for (size_t at = log.find(kPluginNotLoaded); at != std::string::npos; at = log.find(kPluginNotLoaded, at + 1))
    ++reports;
  EXPECT_EQ(reports, 2) << fromCp932(log);
}

// Creating the device after the load calls the plug-in's DeviceReset.
TEST(PluginEndToEnd, DeviceCreationCallsDeviceReset) {
  TestGame game;
  copyPlugin(game, "plugin/test_plugin.so");
  game.addScript("script/0.txt",
                 "loadLibrary \"test_plugin.dll\"\n"
                 "print \"before|\"\n"
                 "screen 640, 360, 640, 2\n"
                 "print \"after|\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "before|test_plugin reset\nafter|")) << run.out;
}

// The executable exports every name of plugin_host/plugin_exports.list and nothing else of
// its own (the linker adds only "main", names starting with "_" and library template
// instances it must export).
TEST(PluginEndToEnd, ExecutableExportsExactlyTheList) {
  const char* source = std::getenv("ENGINE_SOURCE_DIR");
  std::ifstream list(std::string(source ? source : "..") + "/plugin_host/plugin_exports.list");
  std::set<std::string> listed;
  // Entries are "    name;" (C linkage) or "    \"demangled\";" lines.
  for (std::string line; std::getline(list, line);) {
    if (line.size() < 6 || line.compare(0, 4, "    ") != 0 || line.back() != ';') continue;
    std::string name = line.substr(4, line.size() - 5);
    if (name.size() > 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    listed.insert(name);
  }
  EXPECT_EQ(listed.size(), 128u);
  for (const char* name : {"getCursorPos", "getDisplayPos", "getPushKey", "setCursorPos", "nowMessage"})
    EXPECT_TRUE(listed.count(name)) << "input export not listed: " << name;
  for (const char* name : {"getDirectSound", "getVolumeMute", "getSoundFlag", "getSoundMaster", "getSoundMovie",
                           "getSoundBgm", "getSoundSe", "getSoundSysSe", "getSoundVo", "getSoundSysVo", "sd",
                           "sd_stop", "sd_status"})
    EXPECT_TRUE(listed.count(name)) << "sound export not listed: " << name;

  std::string command = "nm -D --defined-only -C '" + TestGame::engineBinary() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
  ASSERT_EQ(pclose(pipe), 0);
  std::set<std::string> exported;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    size_t name = line.find(' ', line.find(' ') + 1);  // address, kind, name
    if (name != std::string::npos) exported.insert(line.substr(name + 1));
  }
  for (const std::string& name : listed) EXPECT_TRUE(exported.count(name)) << "not exported: " << name;
  for (const std::string& name : exported) {
    bool linkerOwn = name == "main" || name[0] == '_' || name.compare(0, 5, "std::") == 0;
    EXPECT_TRUE(listed.count(name) || linkerOwn) << "exported but not listed: " << name;
  }
}

}  // namespace
