// The engine binary running goto, gosub, return, user commands and labelExist.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_fixture.h"

namespace {

TEST(Subroutines, GosubReturnsAfterTheCallingStatement) {
  GameRun run = runScript(
      "gosub *sub : print \"b\"\n"
      "print \"c\"\n"
      "gosub *sub\n"
      "print \"d\"\n"
      "goto *done\n"
      "*sub\nprint \"s\"\nreturn\n"
      "*done\nprint \"e\"\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "sbcsde");
  EXPECT_EQ(run.log, "");
}

// Each return leaves the routine's for %j loop open after one j, yet the outer loop still counts
// %i to 2. return *after drops the frame of gosub *other and jumps, so not reached never prints.
TEST(Subroutines, ReturnToALabelAndLoopsLeftOpen) {
  GameRun run = runScript(
      "int i, j\n"
      "for %i, 1, 2\n"
      "gosub *sub\n"
      "print %i\n"
      "next\n"
      "gosub *other\n"
      "print \"not reached\"\n"
      "*sub\nfor %j, 1, 5\nprint \"j\"\nreturn\nnext\n"
      "*other\nreturn *after\n"
      "*after\nprint \"after\"\nreturn\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "j1j2after");
  // The last return finds no frame: return *after dropped it.
  EXPECT_TRUE(contains(fromCp932(run.log), "gosub が一度も実行されていません")) << fromCp932(run.log);
}

// The first script reaches labels in the second by gosub, goto and the user command shout, whose
// routine reads its argument with getParam. The empty log shows every label was found across
// scripts.
TEST(Subroutines, AcrossScripts) {
  GameRun run = runScript("int i\ndefsub shout\nfor %i, 1, 2 : gosub *far : next\nshout 'x'\nprint \"back\"\ngoto *far2\n",
                           "*far\nprint \"far \"\nreturn\n*far2\nprint \" far2\"\nend\n"
                           "*shout\nstring s\ngetParam $s\nprint $s, \" \"\nreturn\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "far far x back far2");
  EXPECT_EQ(run.log, "");
}

TEST(Subroutines, UserCommandsAndParameters) {
  GameRun run = runScript(
      "int n, a, b, x\nstring t, c, s\n"
      "defsub show\n"
      "show 1, 'a b'\n"
      "show 2 : print \"|\"\n"
      "defsub pick\n"
      "pick 7\n"
      "pick 12, %x\n"
      "undefsub show\n"
      "show 3\n"
      "end\n"
      "*show\ngetParam %n, $t\nprint %n, \"[\", $t, \"]\"\nreturn\n"
      "*pick\ngetParam %a, %b=5, $c=none\nprint %a, %b, $c, \" \"\nreturn\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "1[a b]2[]|75none 120none ");
  const std::string log = fromCp932(run.log);
  EXPECT_TRUE(contains(log, "未対応の命令です\r\nscript/0.txt[10] show")) << log;
}

TEST(Subroutines, StringParametersAreVerbatimOrEvaluated) {
  GameRun run = runScript(
      "int x\nstring s\ndefsub p\n"
      "p 12\np %x\np 'q' + 'r'\np abc def\n"
      "end\n"
      "*p\ngetParam $s\nprint \"[\", $s, \"]\"\nreturn\n");
  EXPECT_EQ(run.exitCode, 0);
  // A number given to the string parameter arrives as its text 12, the variable %x as the empty
  // text, the expression as its value qr, and bare words verbatim with their space.
  EXPECT_EQ(run.out, "[12][][qr][abc def]");
  EXPECT_EQ(run.log, "");
}

TEST(Subroutines, LabelExist) {
  // labelExist finds *here even though it comes after the call, giving 0 and then 1.
  GameRun run = runScript("int r\nlabelExist %r, *missing\nprint %r\nlabelExist %r, *here\nprint %r\n*here\n");
  EXPECT_EQ(run.out, "01");
  EXPECT_EQ(run.log, "");
}

TEST(Subroutines, BadJumpsAreReported) {
  GameRun run = runScript(
      "goto *nowhere\n"
      "gosub *nowhere\n"
      "return\n"
      "defsub nolabel\n"
      "undefsub never\n"
      "goto 5\n"
      "nolabel 1\n"
      "labelExist %missing\n"
      "print \"survived\"\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "survived");
  const std::string log = fromCp932(run.log);
  // Each bad jump is reported with its line and skipped, so execution reaches survived. goto 5
  // names no label, and labelExist with only a result has too few arguments.
  for (const char* part : {"*nowhereラベルが存在しません\r\nscript/0.txt[1] goto",
                           "*nowhereラベルが存在しません\r\nscript/0.txt[2] gosub",
                           "gosub が一度も実行されていません\r\nscript/0.txt[3] return",
                           "nolabelラベルが存在しません\r\nscript/0.txt[4] defsub",
                           "never登録されていません\r\nscript/0.txt[5] undefsub",
                           "ラベルが存在しません\r\nscript/0.txt[6] goto",
                           "nolabelラベルが存在しません\r\nscript/0.txt[7] nolabel",
                           "引数の数が不正です\r\nscript/0.txt[8] labelExist"})
    EXPECT_TRUE(contains(log, part)) << part << "\n" << log;
}

TEST(Subroutines, ReportsInsideARoutineShowTheCallingLines) {
  GameRun run = runScript("print \"a\" : gosub *r\ngosub *r\nend\n*r\nnoSuchCommand\nreturn\n");
  EXPECT_EQ(run.out, "a");
  const std::string log = fromCp932(run.log);
  EXPECT_TRUE(contains(log, "[1]\r\nscript/0.txt[5] noSuchCommand")) << log;
  EXPECT_TRUE(contains(log, "[2]\r\nscript/0.txt[5] noSuchCommand")) << log;
}

TEST(Subroutines, RunawayRecursionIsStopped) {
  GameRun run = runScript("int n\n*again\ncal %n += 1\ngosub *again\nprint %n\n");
  EXPECT_EQ(run.exitCode, 0);
  // n is raised before each gosub, so 65536 nested calls are taken and the call made with n at
  // 65537 is refused. The script then goes on to print n once.
  EXPECT_EQ(run.out, "65537");
  const std::string log = fromCp932(run.log);
  EXPECT_TRUE(contains(log, "gosub の入れ子が深すぎます")) << log.substr(0, 500);
  // The report names the first and last 20 frames and counts the rest.
  EXPECT_TRUE(contains(log, " calls left out\r\n")) << log.substr(0, 2000);
  EXPECT_LT(log.size(), 4000u) << log.substr(0, 2000);
}

}  // namespace
