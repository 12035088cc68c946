// The engine binary declaring, testing and erasing script variables.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_fixture.h"

namespace {

TEST(Variables, Declarations) {
  GameRun run = runScript(
      "int a, b = 5\nint b\nprint %a, %b, \" \"\nint b = 7\nprint %b, \" \"\n"
      "string s = 'x'\nstring s = 'y'\nstring t = 5\nprint $s, \"[\", $t, \"] \"\n"
      "string name = 'dyn'\nint $name = 3\nprint %dyn\n");
  EXPECT_EQ(run.exitCode, 0);
  // Redeclaring b without a value keeps its 5, while a value reassigns it. A number gives a string
  // nothing, and int $name declares the variable named by the string's value, dyn.
  EXPECT_EQ(run.out, "05 7 y[] 3");
  EXPECT_EQ(run.log, "");
}

TEST(Variables, ExistAndErase) {
  GameRun run = runScript(
      "int r, a\nstring s\n"
      "variableExist %r, %undeclared\nprint %r\n"
      "variableExist %r, %5\nprint %r\n"
      "variableExist %r, %a\nprint %r\n"
      "variableErase %a\nvariableExist %r, %a\nprint %r\n"
      "variableExist %r, $s\nprint %r\n"
      "variableErase $s\nvariableExist %r, $s\nprint %r\n"
      "cal %5 = 9\nvariableErase %5\nprint %5\n"
      "variableErase abc\n"
      "variableExist %r\n"
      "variableErase\n");
  EXPECT_EQ(run.exitCode, 0);
  // An undeclared name gives 0 and %5 gives 1, so a numbered variable exists without a
  // declaration. Erasing %a and $s turns their 1 into 0, but erasing %5 leaves its 9.
  EXPECT_EQ(run.out, "0110109");
  const std::string log = fromCp932(run.log);
  EXPECT_TRUE(contains(log, "変数が不正です\r\nscript/0.txt[20] variableErase")) << log;
  EXPECT_TRUE(contains(log, "引数の数が不正です\r\nscript/0.txt[21] variableExist")) << log;
  EXPECT_TRUE(contains(log, "変数が不正です\r\nscript/0.txt[22] variableErase")) << log;
  // Asking whether an undeclared variable exists is not reported as an error.
  EXPECT_FALSE(contains(log, "undeclared")) << log;
}

}  // namespace
