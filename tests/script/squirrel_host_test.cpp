// The Squirrel host in-process: the root table the VM gets, the collected error text,
// the plug-in exports, and a fresh VM after a failed file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/dbcs.h"
#include "runtime/paths.h"
#include "script/commands/random.h"
#include "script/commands/script_helpers.h"
#include "script/command_fixture.h"
#include "script/script_internals.h"
#include "script/squirrel/squirrel_exports.h"
#include "script/squirrel/squirrel_host.h"
#include "sqstdlib.h"

namespace {

class SquirrelHostTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string tmpl = testing::TempDir() + "squirrel_host_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir_ = tmpl + "/";
    std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", dir_.c_str());
    registerAllCommands();
    switchHostToOwn();
    g_quitRequest = 0;
    testing::internal::CaptureStderr();  // message boxes of fatal reports
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    if (g_pSquirrelVM) sq_close(g_pSquirrelVM);
    g_pSquirrelVM = nullptr;
    switchHostToOwn();
    g_dataFolder[0] = 0;
    std::filesystem::remove_all(dir_);
  }
  void run(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + name, std::ios::binary) << text;
    ScriptArgs args;
    args.cells.resize(1);
    args.cells[0].type = 1;
    args.cells[0].text = dir_ + name;
    cmd_loadSqu(&args);
  }
  // Root-table names in their order (slots iterate in insertion order).
  static std::vector<std::string> rootNames(HSQUIRRELVM v) {
    std::vector<std::string> names;
    SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushnull(v);
    while (SQ_SUCCEEDED(sq_next(v, -2))) {
      const SQChar* key = nullptr;
      if (SQ_SUCCEEDED(sq_getstring(v, -2, &key))) names.push_back(key);
      sq_pop(v, 2);
    }
    sq_settop(v, top);
    return names;
  }
  std::string dir_;
};

// The root table iterates in the order of its keys' hashes (as Squirrel 3.0's does), so the
// names are compared as sets.
TEST_F(SquirrelHostTest, RootTableHoldsHelpersAndEngineCommands) {
  ASSERT_TRUE(ensureSquirrelVm());
  std::vector<std::string> names = rootNames(g_pSquirrelVM);
  // Names the standard libraries define (print, error, split ...) keep their slot when an
  // engine function replaces them.
  HSQUIRRELVM plain = sq_open(1024);
  sq_pushroottable(plain);
  sqstd_register_iolib(plain);
  sqstd_register_bloblib(plain);
  sqstd_register_mathlib(plain);
  sqstd_register_systemlib(plain);
  sqstd_register_stringlib(plain);
  std::vector<std::string> library = rootNames(plain);
  sq_close(plain);
  std::vector<std::string> expected;
  for (const ScriptHelperFunction& h : scriptHelperFunctions())
    if (h.body) expected.push_back(h.name);
  for (const CommandEntry& e : engineCommands())
    if (!e.ownScriptOnly) expected.push_back(e.name);
  // Names the helpers and commands share keep their first slot.
  std::vector<std::string> unique;
  for (const std::string& n : expected)
    if (std::find(unique.begin(), unique.end(), n) == unique.end() &&
        std::find(library.begin(), library.end(), n) == library.end())
      unique.push_back(n);
  std::vector<std::string> found;
  for (const std::string& n : names)
    if (std::find(unique.begin(), unique.end(), n) != unique.end()) found.push_back(n);
  std::sort(found.begin(), found.end());
  std::sort(unique.begin(), unique.end());
  EXPECT_EQ(found, unique);
  for (const char* absent : {"getTag", "systemMessage", "funcSqu", "if"})
    EXPECT_EQ(std::find(names.begin(), names.end(), absent), names.end()) << absent;
}

TEST_F(SquirrelHostTest, ErrorTextIsCutOnACharacterBoundary) {
  ASSERT_TRUE(ensureSquirrelVm());
  g_squirrelErrorText[0] = '\0';
  // "表" repeated: a cut at 1023 bytes would fall inside a character.
  std::string line;
  for (int i = 0; i < 700; ++i) line += "\x95\x5C";
  squirrelPrintFunc(g_pSquirrelVM, "%s", line.c_str());
  squirrelPrintFunc(g_pSquirrelVM, "%s", "more");
  // The first text stops after 511 whole characters; one byte of the second still fits.
  EXPECT_EQ(std::string(g_squirrelErrorText), line.substr(0, 1022) + "m");
}

TEST_F(SquirrelHostTest, ExportsAddConstantsFunctionsAndClasses) {
  ASSERT_TRUE(ensureSquirrelVm());
  const SquirrelClassMember none[] = {{nullptr, nullptr, 0, nullptr}};
  sq_const_int(g_pSquirrelVM, "SEVEN", 7);  // no script runs: a constant
  sq_register_class(g_pSquirrelVM, "Nothing", none);
  sq_register_func(g_pSquirrelVM, "answer", [](HSQUIRRELVM v) -> SQInteger {
    sq_pushinteger(v, 42);
    return 1;
  });
  *declareIntVariable("sq_r") = 0;
  run("c.nut", "setScriptInteger(\"sq_r\", SEVEN * 100 + answer() + (typeof Nothing() == \"instance\" ? 1 : 0));\n");
  EXPECT_EQ(*declareIntVariable("sq_r"), 743);
}

TEST_F(SquirrelHostTest, FailedFileClosesTheVmAndTheNextUseMakesAFreshOne) {
  run("a.nut", "kept <- 1;\n");
  ASSERT_TRUE(g_pSquirrelVM);
  run("b.nut", "local x = null; x.y = 1;\n");
  EXPECT_EQ(g_pSquirrelVM, nullptr);
  EXPECT_EQ(g_scriptHost.hostKind, kHostOwnScript);
  *declareIntVariable("sq_r") = 0;
  run("c.nut", "setScriptInteger(\"sq_r\", \"kept\" in getroottable() ? 1 : 2);\n");
  ASSERT_TRUE(g_pSquirrelVM);
  EXPECT_EQ(*declareIntVariable("sq_r"), 2);
}

// Squirrel's rand() and srand() are the generator the rand command draws from: seeding either
// side moves the other.
TEST_F(SquirrelHostTest, RandAndSrandShareTheEnginesGenerator) {
  uint32_t state = 0;
  auto draw = [&state] {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  };
  ASSERT_TRUE(ensureSquirrelVm());
  seedRandom(12345);
  state = 12345;
  const int first = draw(), second = draw();
  *declareIntVariable("sq_r") = 0;
  run("r.nut", "local a = rand(); setScriptInteger(\"sq_r\", a * 32768 + rand()); srand(99);\n");
  EXPECT_EQ(*declareIntVariable("sq_r"), first * 32768 + second);
  state = 99;
  EXPECT_EQ(nextRandom(), draw());
}

}  // namespace
