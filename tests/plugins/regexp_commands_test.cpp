// The regular-expression commands run in-process through the command table, as the
// line loop calls them: an own-script argument text and the variables it names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/crc.h"
#include "runtime/regexp.h"
#include "script/command_fixture.h"
#include "script/host/command_table.h"
#include "script/commands/regexp_commands.h"
#include "script/core/script_host.h"
#include "script/core/variables.h"

namespace {

namespace fs = std::filesystem;

// Runs in a game folder whose plugin/ holds the built library, as a game does.
class RegexpCommandTest : public testing::Test {
 protected:
  // Creates a game folder under the test temp folder with plugin/bregexp.so linked to the built
  // library, then makes it the working directory for the whole suite so regexp_create finds the
  // library there, as a game does; TearDownTestSuite restores the old directory before removing
  // the folder.
  static void SetUpTestSuite() {
    const char* dir = std::getenv("ENGINE_BUILD_DIR");
    game_ = fs::path(testing::TempDir()) / ("regexp_commands_" + std::to_string(getpid()));
    fs::create_directories(game_ / "plugin");
    fs::create_symlink(fs::path(dir ? dir : ".") / "plugin" / "bregexp.so", game_ / "plugin" / "bregexp.so");
    before_ = fs::current_path();
    fs::current_path(game_);
  }
  static void TearDownTestSuite() {
    fs::current_path(before_);
    fs::remove_all(game_);
  }
  // Gives every target variable a marker value, -1 or "old", so each test can see which variables
  // a command actually wrote.
  void SetUp() override {
    for (const char* n : {"pos", "len", "count"})
      *declareIntVariable(n) = -1;
    for (const char* n : {"m", "out", "a", "b", "c"})
      *declareStringVariable(n) = "old";
    runCommand("regexp_create", "");
    ASSERT_TRUE(isRegexpLoaded());
  }
  static fs::path game_, before_;
};
fs::path RegexpCommandTest::game_, RegexpCommandTest::before_;

// Reads a variable's current value back through the same declare call SetUp used to set it.
int32_t intVar(const char* name) { return *declareIntVariable(name); }
std::string strVar(const char* name) { return *declareStringVariable(name); }

// A second regexp_create keeps the module it already holds, and currentCommandName names the
// latest command run.
TEST_F(RegexpCommandTest, CreateTwiceKeepsTheLibrary) {
  void* module = g_regexpDll.module;
  runCommand("regexp_create", "");
  EXPECT_EQ(g_regexpDll.module, module);
  EXPECT_STREQ(currentCommandName, "regexp_create");
}

// A target left out is never written: with only %pos given, len keeps its marker.
TEST_F(RegexpCommandTest, MatchSetsOnlyTheVariablesGiven) {
  runCommand("regexp_match", "\"abcd\", \"/bc/\", %pos");
  EXPECT_EQ(intVar("pos"), 1);
  EXPECT_EQ(intVar("len"), -1);
  runCommand("regexp_match", "\"abcd\", \"/c+d/\", %pos, %len, $m");
  EXPECT_EQ(intVar("pos"), 2);
  EXPECT_EQ(intVar("len"), 2);
  EXPECT_EQ(strVar("m"), "cd");
  // No match: position and text keep their values, the length becomes 0.
  runCommand("regexp_match", "\"abcd\", \"/x/\", %pos, %len, $m");
  EXPECT_EQ(intVar("pos"), 2);
  EXPECT_EQ(intVar("len"), 0);
  EXPECT_EQ(strVar("m"), "cd");
  EXPECT_STREQ(currentCommandName, "regexp_match");
}

// Too few targets, a string where the length belongs, and an unknown variable are all refused
// before any target is written.
TEST_F(RegexpCommandTest, MatchWithBadArgumentsChangesNothing) {
  runCommand("regexp_match", "\"abcd\", \"/b/\"");
  runCommand("regexp_match", "\"abcd\", \"/b/\", %pos, $m");
  runCommand("regexp_match", "\"abcd\", \"/b/\", %nosuch");
  EXPECT_EQ(intVar("pos"), -1);
  EXPECT_EQ(strVar("m"), "old");
}

// regexp_count reports the number of replacements; an empty expression leaves the text as the
// output.
TEST_F(RegexpCommandTest, CountReplaceTranslate) {
  runCommand("regexp_count", "\"a-b-c\", \"s/-/+/g\", %count");
  EXPECT_EQ(intVar("count"), 2);
  runCommand("regexp_replace", "\"a-b-c\", \"s/(\\w)-/<$1>/g\", $out");
  EXPECT_EQ(strVar("out"), "<a><b>c");
  runCommand("regexp_replace", "\"\", \"s/a/b/\", $out");
  EXPECT_EQ(strVar("out"), "");
  runCommand("regexp_replace", "\"abc\", \"\", $out");
  EXPECT_EQ(strVar("out"), "abc");
  runCommand("regexp_trans", "\"hello\", \"tr/a-y/b-z/\", $out");
  EXPECT_EQ(strVar("out"), "ifmmp");
}

// "x1,,y" splits into "x1", "" and "y": b's empty piece takes its default "none", count, which
// gets no piece, takes 7, and integer targets parse hexadecimal, so "0x1F" gives 31.
TEST_F(RegexpCommandTest, SplitAssignsTargetsWithDefaults) {
  runCommand("regexp_split", "\"x1,,y\", \"/,/\", $a, $b=\"none\", $c=z, %count=7");
  EXPECT_EQ(strVar("a"), "x1");
  EXPECT_EQ(strVar("b"), "none");
  EXPECT_EQ(strVar("c"), "y");
  EXPECT_EQ(intVar("count"), 7);
  runCommand("regexp_split", "\"12;0x1F\", \"/;/\", %pos, %len");
  EXPECT_EQ(intVar("pos"), 12);
  EXPECT_EQ(intVar("len"), 31);
}

// "ー" is two bytes, so the real "[" after it is at 2; under k only the real "[" is replaced, never
// the second byte of a character.
TEST_F(RegexpCommandTest, DoubleByteTextKeepsItsCharacters) {
  // "表" and "ソ" end in the byte "\\", "ー" in "[".
  const std::string hyo = "\x95\x5C", so = "\x83\x5C", bar = "\x81\x5B";
  runCommand("regexp_replace", "\"" + hyo + "n" + so + "[\", \"s/\\[/]/kg\", $out");
  EXPECT_EQ(strVar("out"), hyo + "n" + so + "]");
  runCommand("regexp_match", "\"" + bar + "[" + hyo + "\", \"/\\[/k\", %pos, %len");
  EXPECT_EQ(intVar("pos"), 2);
  EXPECT_EQ(intVar("len"), 1);
  runCommand("regexp_split", "\"" + hyo + "," + so + "\", \"/,/k\", $a, $b");
  EXPECT_EQ(strVar("a"), hyo);
  EXPECT_EQ(strVar("b"), so);
}

// The first backslash-n becomes a line feed, while the "\\" that ends "表" and the "n" after it
// stay as they are.
TEST_F(RegexpCommandTest, PrintTurnsBackslashNIntoALineFeedOnceLoaded) {
  const std::string hyo = "\x95\x5C";
  testing::internal::CaptureStdout();
  runCommand("print", "\"a\\nb" + hyo + "n\"");
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\nb" + hyo + "n");
}

// The Lua and Squirrel side of the bodies, through a recording accessor table: inputs
// come from a list, results are recorded in the order the body delivers them.
std::vector<std::string> g_fakeArgs;
std::vector<std::string> g_delivered;

// Copies the real accessor table and replaces only argument reading and result delivery; argument
// indexes are 1-based, hence i - 1.
ScriptHostTable recordingHost() {
  ScriptHostTable h = g_scriptHost;
  h.countArgs = [](void*) { return static_cast<int>(g_fakeArgs.size()); };
  h.getArgString = [](void*, int i) { return g_fakeArgs[i - 1].c_str(); };
  h.getArgBytes = [](void*, int i, size_t* n) -> const char* {
    *n = g_fakeArgs[i - 1].size();
    return g_fakeArgs[i - 1].data();
  };
  h.returnInt = [](void*, int, int32_t v) { g_delivered.push_back("int " + std::to_string(v)); };
  h.returnBytes = [](void*, int, const char* b, size_t n) { g_delivered.push_back("bytes " + std::string(b, n)); };
  h.returnNil = [](void*) { g_delivered.push_back("nil"); };
  h.newResultList = [](void*) { g_delivered.push_back("list"); };
  h.setListItem = [](void*, int i) { g_delivered.push_back("item " + std::to_string(i)); };
  h.hostKind = kHostLua;
  return h;
}

// Swaps the recording table in for a single body call and restores the real one afterwards; the
// body gets a null state because the fakes ignore it.
std::vector<std::string> callBody(CommandBody body, std::vector<std::string> args) {
  g_fakeArgs = std::move(args);
  g_delivered.clear();
  ScriptHostTable saved = g_scriptHost;
  g_scriptHost = recordingHost();
  body(nullptr);
  g_scriptHost = saved;
  return g_delivered;
}

// regexp_match delivers position, length and matched text as list items 1 to 3, or nil without a
// match; splitting an empty text gives one empty piece, while ",," gives an empty list because
// trailing empty pieces are dropped.
TEST_F(RegexpCommandTest, ScriptLanguageEntriesReturnListsOrNil) {
  using V = std::vector<std::string>;
  EXPECT_EQ(callBody(cmd_regexp_match, {"abcd", "/bc/"}),
            (V{"list", "int 1", "item 1", "int 2", "item 2", "bytes bc", "item 3"}));
  EXPECT_EQ(callBody(cmd_regexp_match, {"abcd", "/x/"}), V{"nil"});
  EXPECT_EQ(callBody(cmd_regexp_split, {"a,b", "/,/"}), (V{"list", "bytes a", "item 1", "bytes b", "item 2"}));
  EXPECT_EQ(callBody(cmd_regexp_split, {"", "/,/"}), (V{"list", "bytes ", "item 1"}));
  EXPECT_EQ(callBody(cmd_regexp_split, {",,", "/,/"}), V{"list"});
  EXPECT_EQ(callBody(cmd_regexp_count, {"aaa", "s/a/b/g"}), V{"int 3"});
  EXPECT_EQ(callBody(cmd_regexp_replace, {"aaa", "s/a/b/"}), V{"bytes baa"});
  EXPECT_EQ(callBody(cmd_regexp_trans, {"abc", "tr/abc/xyz/"}), V{"bytes xyz"});
}

}  // namespace
