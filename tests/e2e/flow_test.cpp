// The engine binary running assignments, conditionals and loops of small packed games.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_fixture.h"

namespace {

// Each case below expects the run to exit 0 with an empty log, so none of these forms is reported.
TEST(Flow, AssignmentOperators) {
  GameRun run = runScript(
      "int a, b\nstring s, buf = 'abcd'\n"
      "cal %a = 7, %a \\= 2\nprint %a, \" \"\n"
      "cal %a = -7, %a %= 2\nprint %a, \" \"\n"
      "cal %a = 1, %a <<= 33\nprint %a, \" \"\n"
      "cal %a = 2147483648\nprint %a, \" \"\n"
      "cal %a = 65536 * 65536 - 1, %b = -16, %b >>= 2\nprint %a, \" \", %b, \" \"\n"
      "cal %a =+ 1\nprint %a, \" \"\n"
      "cal $s = 'a', $s += 'b'\nprint $s, \" \"\n"
      "cal $s = 5, %a = 'x'\nprint $s, %a, \" \"\n"
      "cal *($buf + 1)2 = 0x4142\nprint $buf, \" \"\n"
      "cal *$buf = 90\nprint $buf, \"|\"\n");
  EXPECT_EQ(run.exitCode, 0);
  // Traced values: 7 \= 2 gives 3; -7 %= 2 gives -1; 1 <<= 33 gives 2; -16 >>= 2 gives -4; "=+ 1"
  // sets 1. "ab1" shows that $s = 5 and %a = 'x' leave both values unchanged. Writing the two-byte
  // value 0x4142 at $buf + 1 stores 0x42 then 0x41, so "abcd" becomes "aBAd", and 90 at offset 0
  // then gives "ZBAd".
  EXPECT_EQ(run.out, "3 -1 2 -2147483648 -2147483648 -4 1 ab ab1 aBAd ZBAd|");
  EXPECT_EQ(run.log, "");
}

TEST(Flow, AssignmentReports) {
  GameRun run = runScript(
      "int a\nstring s\n"
      "cal %a =\n"
      "cal $s -= 'a'\n"
      "cal a = 1\n"
      "cal %a ? 1\n"
      "cal %nosuch = 1\n"
      "cal %a = 5, %a /= 0\n"
      "print %a\n");
  EXPECT_EQ(run.exitCode, 0);
  // "5" shows that %a /= 0 is reported and leaves %a at 5, and that the run goes on after every
  // bad line.
  EXPECT_EQ(run.out, "5");
  const std::string log = fromCp932(run.log);
  // The log is matched by parts, because each report also carries the file name and line number
  // around these texts.
  for (const char* part : {"[2] %a = ※変数に代入する型が合いません", "$s -= 'a' ※文字変数に -= 複合代入演算子は使えません",
                           "a = 1 ※変数に代入する式ではありません", "%a ? 1 ※代入演算子が不正です",
                           "%nosuch = 1 ※変数が不正です", "%a /= 0 ※0 で除算しました"})
    EXPECT_TRUE(contains(log, part)) << part << "\n" << log;
}

TEST(Flow, Conditionals) {
  GameRun run = runScript(
      "int a\n"
      "for %a, 1, 3\n"
      "if (%a == 1) : print \"one\"\n"
      "elseif (%a == 2) : print \"two\"\n"
      "else : print \"other\"\n"
      "if (0) print \"no\" : print \"no\"\n"
      "if ('text') print \"no\"\n"
      "if (1) print \"-\"\n"
      "next\n");
  EXPECT_EQ(run.exitCode, 0);
  // A false if skips the rest of its line, including commands after ':'. A string condition also
  // counts as false and is not reported.
  EXPECT_EQ(run.out, "one-two-other-");
  EXPECT_EQ(run.log, "");
}

TEST(Flow, ConditionalInsideARoutineLeavesTheCallersChainAlone) {
  GameRun run = runScript(
      "int a\ncal %a = 2\n"
      "if (%a == 1) print \"one\"\n"
      "elseif (%a == 2) gosub *r\n"
      "else print \"other\"\n"
      "print \"|\"\nend\n"
      "*r\nif (0) print \"x\"\nprint \"r\"\nreturn\n");
  // An if inside the routine must not close the caller's elseif chain, so after return the else
  // line is still skipped.
  EXPECT_EQ(run.out, "r|");
  EXPECT_EQ(run.log, "");
}

TEST(Flow, EmptyConditionIsReportedAndSkipsTheLine) {
  GameRun run = runScript("if print \"a\"\nprint \"b\"\n");
  EXPECT_EQ(run.out, "b");
  // The report gives the line number twice: before the message, and in brackets after the script
  // path.
  EXPECT_TRUE(contains(fromCp932(run.log), "1：式が不正です\r\nscript/0.txt[1] if")) << fromCp932(run.log);
}

TEST(Flow, ForLoops) {
  const struct {
    const char* script;
    const char* out;
  } cases[] = {
      {"for %i, 1, 3 : print %i : next : print \"/\", %i", "123/4"},
      {"for %i, 3, 1 : print %i : next : print \"/\", %i", "/3"},
      {"for %i, 3, 1, -1 : print %i : next : print \"/\", %i", "321/0"},
      {"for %i, 1, 3, 0 : print %i : if (%i == 0) break\ncal %i -= 1\nnext\nprint \"/\", %i", "10/0"},
      // A loop skipped at its start skips nested loops whole.
      {"for %i, 2, 1\nfor %j, 1, 2 : print \"x\" : next\nprint \"y\"\nnext : print \"/\", %i", "/2"},
      // break in the first pass skips to the next; later breaks jump past it.
      {"for %i, 1, 5\nif (%i == 1) print \"a\" : continue\nif (%i == 3) break\nprint %i\nnext\nprint \"/\", %i",
       "a2/3"},
      {"for %i, 1, 5 : if (%i == 1) break\nprint \"x\"\nnext\nprint \"/\", %i", "/1"},
      {"for %i, 1, 2\nfor %j, 1, 2\nprint %i, %j, \" \"\nnext\nnext : print \"/\"", "11 12 21 22 /"},
      {"for %i, 1, 3 : next : print \"after\", %i", "after4"},
      {"for %i, 1, 4 : if (%i \\ 2 * 2 == %i) continue\nprint %i\nnext", "13"},
  };
  for (const auto& c : cases) {
    // Every case declares the i and j variables first.
    GameRun run = runScript(std::string("int i, j\n") + c.script + "\n");
    EXPECT_EQ(run.out, c.out) << c.script;
    EXPECT_EQ(run.log, "") << c.script << "\n" << fromCp932(run.log);
  }
}

TEST(Flow, LoopCommandsWithoutALoopAreReported) {
  // The for with too few arguments, and the one with an unknown variable, each skip their body
  // through its next.
  GameRun run = runScript(
      "int i\nnext\nbreak\ncontinue\n"
      "for %i, 1\nprint \"skipped\"\nnext\n"
      "for %nosuch, 1, 2\nprint \"skipped\"\nnext\nprint \"end\"\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "end");
  const std::string log = fromCp932(run.log);
  for (const char* part : {"[2] next", "[3] break", "[4] continue"})
    EXPECT_TRUE(contains(log, std::string("for が一度も実行されていません\r\nscript/0.txt") + part)) << log;
  EXPECT_TRUE(contains(log, "引数の数が不正です\r\nscript/0.txt[5] for")) << log;
  EXPECT_TRUE(contains(log, "数値変数が不正です\r\nscript/0.txt[8] for")) << log;
}

TEST(Flow, LoopVariableErasedInsideTheLoopEndsIt) {
  GameRun run = runScript("int i\nfor %i, 1, 3\nprint \"x\"\nvariableErase %i\nnext\nprint \"done\"\n");
  EXPECT_EQ(run.exitCode, 0);
  // Erasing the loop variable ends the loop after the first pass, and the run still exits 0.
  EXPECT_EQ(run.out, "xdone");
}

}  // namespace
