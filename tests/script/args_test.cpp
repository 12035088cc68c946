// Own-script argument records and the accessor table.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/paths.h"
#include "script/core/line_loop.h"
#include "script/core/script_host.h"
#include "script/core/variables.h"

namespace {

// Each test starts with %r = 0 and $t = "old" declared, and with g_dataFolder pointing at a
// temporary folder. Reports go to Information.txt there, and the file is deleted before and after
// each test so one test's reports never reach another test's check.
class ArgsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    *declareIntVariable("r") = 0;
    *declareStringVariable("t") = "old";
    // The trailing slash is needed because file names are appended straight onto folder_.
    folder_ = testing::TempDir() + "args_reports/";
    // The path is quoted because it goes through the shell; if mkdir fails, reports() would read
    // nothing and the report checks would prove nothing.
    std::string mk = "mkdir -p '" + folder_ + "'";
    ASSERT_EQ(system(mk.c_str()), 0);
    snprintf(g_dataFolder, sizeof g_dataFolder, "%s", folder_.c_str());
    std::remove((folder_ + "Information.txt").c_str());
  }
  void TearDown() override {
    // switchHostToOwn undoes the slots that SwitchHostToOwnRestoresEverySlot scrambles, and
    // g_quitRequest is reset because endScript sets it.
    clearScriptVariables();
    switchHostToOwn();
    g_quitRequest = 0;
    std::remove((folder_ + "Information.txt").c_str());
    g_dataFolder[0] = 0;
  }
  // A missing file reads as an empty string, so "" means that nothing was reported.
  std::string reports() {
    std::ifstream in(folder_ + "Information.txt", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  ScriptArgs parse(const std::string& text) {
    ScriptArgs args;
    parseScriptArgs(args, text.data(), text.size());
    return args;
  }
  std::string folder_;
};

// Argument positions are 1-based. Empty text gives zero arguments, while "," gives two empty ones,
// and a comma inside quotes does not split. Type 0 is a number and 1 a string (the own host's ids,
// as checked below); an empty argument has type -1.
TEST_F(ArgsTest, SplitAndEvaluate) {
  struct Case {
    const char* text;
    int count;
    int type2;  // type of argument 2 (-1 when absent or empty)
  } cases[] = {
      {"", 0, -1},
      {"1", 1, -1},
      {"1,,2", 3, -1},
      {"1, 'a,b', 3", 3, 1},
      {"'x', 2 + 3", 2, 0},
      {",", 2, -1},
  };
  for (const Case& c : cases) {
    ScriptArgs args = parse(c.text);
    EXPECT_EQ(g_scriptHost.countArgs(&args), c.count) << c.text;
    EXPECT_EQ(args.pieces.size(), args.cells.size());
    EXPECT_EQ(g_scriptHost.getArgType(&args, 2), c.type2) << c.text;
  }
  ScriptArgs args = parse("1, 'a,b' , 2 * 3");
  // The piece keeps its quotes but loses the spaces around it.
  EXPECT_EQ(args.pieces[1], "'a,b'");
  EXPECT_STREQ(g_scriptHost.getArgString(&args, 2), "a,b");
  EXPECT_EQ(g_scriptHost.getArgInt(&args, 3), 6);
  ScriptArgs empty = parse("1,,2");
  // An empty argument reads as 0 and as an empty string.
  EXPECT_EQ(g_scriptHost.getArgInt(&empty, 2), 0);
  EXPECT_STREQ(g_scriptHost.getArgString(&empty, 2), "");
}

// Reading as int truncates toward zero (2.9 gives 2, -2.9 gives -2). A value outside the int32
// range gives INT32_MIN rather than wrapping: 0xFFFFFFFF reads as INT32_MIN, not -1, while int64
// keeps 4294967295. 1 / 0 is infinity as a float and gives the minimum for each integer width. A
// string reads as 0.
TEST_F(ArgsTest, NumberGetters) {
  struct Case {
    const char* text;
    int32_t asInt;
    int64_t asInt64;
    float asFloat;
  } cases[] = {
      {"2.9", 2, 2, 2.9f},
      {"-2.9", -2, -2, -2.9f},
      {"0x7FFFFFFF", 2147483647, 2147483647, 2147483647.0f},
      {"0xFFFFFFFF", INT32_MIN, 4294967295LL, 4294967295.0f},
      {"1 / 0", INT32_MIN, INT64_MIN, INFINITY},
      {"'text'", 0, 0, 0},
  };
  for (const Case& c : cases) {
    ScriptArgs args = parse(c.text);
    EXPECT_EQ(g_scriptHost.getArgInt(&args, 1), c.asInt) << c.text;
    EXPECT_EQ(g_scriptHost.getArgInt64(&args, 1), c.asInt64) << c.text;
    EXPECT_EQ(g_scriptHost.getArgFloat(&args, 1), c.asFloat) << c.text;
  }
}

// Position 0, negative positions and positions past the last cell all read as an empty argument,
// whatever the getter.
TEST_F(ArgsTest, IndexPastTheCellsReadsEmpty) {
  ScriptArgs args = parse("7");
  for (int i : {0, 2, 100, -1}) {
    EXPECT_EQ(g_scriptHost.getArgType(&args, i), -1);
    EXPECT_EQ(g_scriptHost.getArgInt(&args, i), 0);
    EXPECT_EQ(g_scriptHost.getArgDouble(&args, i), 0);
    EXPECT_STREQ(g_scriptHost.getArgString(&args, i), "");
    // The length starts at 99 so the test shows that getArgBytes overwrites it with 0.
    size_t length = 99;
    g_scriptHost.getArgBytes(&args, i, &length);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(g_scriptHost.isIntVariableArg(&args, i), 0);
  }
}

TEST_F(ArgsTest, CountWithResults) {
  // Two inputs and one result: three arguments in the own script.
  ScriptArgs args = parse("1, 2, %r");
  // Both counters count the result position %r as an argument, giving three.
  EXPECT_EQ(g_scriptHost.countArgsWith1(&args), 3);
  EXPECT_EQ(g_scriptHost.countArgsWith7(&args), 3);
}

TEST_F(ArgsTest, VariableArguments) {
  // Only a bare %name of a declared int variable counts as an int variable, and only a bare $name
  // of a declared string variable as a string one. %undeclared, $r (r is an int) and the
  // expression %r + 1 all give 0.
  ScriptArgs args = parse("%r, $t, 5, %undeclared, $r, %r + 1");
  // Parsing may already report %undeclared, so the file is cleared here to make the later check
  // cover the queries alone.
  std::remove((folder_ + "Information.txt").c_str());
  EXPECT_EQ(g_scriptHost.isIntVariableArg(&args, 1), 1);
  EXPECT_EQ(g_scriptHost.isStringVariableArg(&args, 1), 0);
  EXPECT_EQ(g_scriptHost.isStringVariableArg(&args, 2), 1);
  EXPECT_EQ(g_scriptHost.isIntVariableArg(&args, 3), 0);  // a constant
  EXPECT_EQ(g_scriptHost.isIntVariableArg(&args, 4), 0);
  EXPECT_EQ(g_scriptHost.isStringVariableArg(&args, 5), 0);
  EXPECT_EQ(g_scriptHost.isIntVariableArg(&args, 6), 0);
  EXPECT_EQ(reports(), "");  // asking reports nothing
  // acceptAnyVariableArg answers 1 even when args is null.
  EXPECT_EQ(acceptAnyVariableArg(nullptr, 3), 1);
}

TEST_F(ArgsTest, Results) {
  ScriptArgs args = parse("%r, $t, 5");
  // Results are written through the variable named at the position. returnBytes keeps embedded
  // zero bytes, and a length of 0 empties the string whatever the pointer holds.
  g_scriptHost.returnInt(&args, 1, -12);
  EXPECT_EQ(g_intVariables.find("r")->second, -12);
  g_scriptHost.returnString(&args, 2, "new");
  EXPECT_EQ(g_stringVariables.find("t")->second, "new");
  g_scriptHost.returnBytes(&args, 2, "a\0b", 3);
  EXPECT_EQ(g_stringVariables.find("t")->second, std::string("a\0b", 3));
  g_scriptHost.returnBytes(&args, 2, "xyz", 0);
  EXPECT_EQ(g_stringVariables.find("t")->second, "");
  EXPECT_EQ(reports(), "");
  // A position that names no variable of the kind is reported and stores nothing.
  g_scriptHost.returnInt(&args, 3, 1);
  g_scriptHost.returnInt(&args, 2, 1);
  g_scriptHost.returnString(&args, 1, "x");
  g_scriptHost.returnInt(&args, 9, 1);
  EXPECT_EQ(g_intVariables.find("r")->second, -12);
  EXPECT_EQ(g_stringVariables.find("t")->second, "");
  EXPECT_NE(reports(), "");
}

TEST_F(ArgsTest, SwitchHostToOwnRestoresEverySlot) {
  // own is a copy of the own-script table taken before the slots are scrambled. The memcmp below
  // compares every byte, so switchHostToOwn must restore each slot exactly.
  ScriptHostTable own = g_scriptHost;
  g_scriptHost.countArgs = nullptr;
  g_scriptHost.getArgInt = nullptr;
  g_scriptHost.isIntVariableArg = acceptAnyVariableArg;
  g_scriptHost.intTypeId = g_scriptHost.floatTypeId = 3;
  g_scriptHost.stringTypeId = 4;
  g_scriptHost.currentVm = &own;
  g_scriptHost.hostKind = kHostLua;
  switchHostToOwn();
  EXPECT_EQ(memcmp(&own, &g_scriptHost, sizeof own), 0);
  EXPECT_EQ(g_scriptHost.intTypeId, 0);
  EXPECT_EQ(g_scriptHost.stringTypeId, 1);
  EXPECT_EQ(g_scriptHost.hostKind, kHostOwnScript);
  ScriptArgs args = parse("");
  // In the own host, endScript ends the run by setting g_quitRequest to 1.
  g_scriptHost.endScript(&args);
  EXPECT_EQ(g_quitRequest, 1);
}

TEST_F(ArgsTest, EvalWithoutPieces) {
  // evalArgCells evaluates comma-separated text without keeping pieces. 18 is the full length of
  // the text, so the trailing ", " yields a third, empty cell of type -1.
  std::vector<ScriptArgCell> cells = evalArgCells("1 + 1, 'x' + 'y', ", 18);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].number, 2);
  EXPECT_EQ(cells[1].text, "xy");
  EXPECT_EQ(cells[2].type, -1);
  // evalArgPieces evaluates pieces that are already split: "%r" gives a number, "" gives an empty
  // cell, and unquoted abc gives the text abc.
  cells = evalArgPieces({"%r", "", "abc"});
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].type, 0);
  EXPECT_EQ(cells[1].type, -1);
  EXPECT_EQ(cells[2].text, "abc");
  EXPECT_TRUE(evalArgCells("", 0).empty());
}

}  // namespace
