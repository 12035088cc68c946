// Reading modes through the engine binary: fast-forwards over text already read and to a
// target line, their ends (at unread text, at the target, by stopMode into "load_lb"), and
// a table of mode switches with the notices the input wait reports for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"

namespace {

// A 20-column window shown at once.
const char* const kWindow =
    "screen 640, 480, 640, 2\n"
    "setMessCreate 256, 64\n"
    "setMessXY 40, 360\n"
    "setMessWH 20, 3, 26, 26, 0, 2\n"
    "setWindowVisible 3\n";

// No report at all: a reported error names the script line.
// A report names the script file it stopped in; the log's "Cwd:" line names the build folder,
// which may itself hold "script/", so it is left out.
bool noReports(const GameRun& run) {
  std::string log = fromCp932(run.log);
  for (size_t at = log.find("Cwd: "); at != std::string::npos; at = log.find("Cwd: ", at))
    log.erase(at, log.find('\n', at) == std::string::npos ? std::string::npos : log.find('\n', at) - at);
  return !contains(log, "script/");
}

// The after-message routine prints the mode bits and the already-read flag of each message,
// then closes the page. Once %9 is set it also prints one input-wait result: the skip result
// while a jump runs, the notice of its end after it.
const char* const kModeAfterRoutine =
    "*after\n"
    "getMode %0\ngetAlreadyRead %1\n"
    "print %0, \" \", %1\n"
    "if (%9 == 1) eventWait %2, %3, %4 : print \" \", %2, \" \", %3, \" \", %4\n"
    "print \"|\"\n"
    "clearMess\n"
    "return\n";

TEST(ReadingModesEndToEnd, JumpOverReadTextEndsAtTheFirstUnreadMessage) {
  // Three messages are read, then the script goes back and fast-forwards over them: each
  // shows the jump bit and passes its wait; the fourth, not read yet, ends the jump, which
  // goes to "load_lb" and comes back to show that message.
  GameRun run = runScript(std::string(kWindow) +
                          "sufMessGosub \"*after\"\n"
                          "*story\n"
                          "一つ目\\\n\n"
                          "二つ目\\\n\n"
                          "三つ目\\\n\n"
                          "if (%9 == 0) goto *back\n"
                          "四つ目\\\n\n"
                          "getAlreadyReadFlag %5, %6\nprint \"read \", %5, \" of \", %6, \"|\"\n"
                          "end\n"
                          "*back\n"
                          "cal %9 = 1\n"
                          "setJump\n"
                          "goto *story\n"
                          "*load_lb\n"
                          "print \"load_lb|\"\n"
                          "return\n" +
                          kModeAfterRoutine);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The skip result of the jump's first wait adds the skipping bit (4) to the jump bit.
  const std::vector<std::string> expected = {"0 0",         "0 0",         "0 0",         "16 1 -1 1 3",
                                             "20 1 -1 1 3", "20 1 -1 1 3", "load_lb",     "0 0 257 4 0",
                                             "read 4 of 4"};
  EXPECT_EQ(printedItems(run.out), expected) << run.out << fromCp932(run.log);
  EXPECT_TRUE(noReports(run)) << fromCp932(run.log);
}

TEST(ReadingModesEndToEnd, FileJumpRunsToItsTargetLine) {
  // The target is line 8 of the story script (its fourth message); the blocks passed on
  // the way are neither marked read nor judged, so the jump runs over unread text.
  TestGame game;
  game.addScript("script/0.txt", std::string(kWindow) +
                                     "sufMessGosub \"*after\"\n"
                                     "cal %9 = 1\n"
                                     "fileJump \"script/story.txt\", 8\n"
                                     "getMode %0\nprint \"set \", %0, \"|\"\n"
                                     "goto *story\n" +
                                     kModeAfterRoutine);
  game.addScript("script/story.txt",
                 "*story\n"         // 1
                 "一つ目\\\n\n"     // 2
                 "二つ目\\\n\n"     // 4
                 "三つ目\\\n\n"     // 6
                 "四つ目\\\n\n"     // 8
                 "getAlreadyReadFlag %5, %6\nprint \"read \", %5, \" of \", %6, \"|\"\n"
                 "print \"end|\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> expected = {"set 72",      "72 0 -1 1 3", "76 0 -1 1 3", "76 0 -1 1 3",
                                             "0 0 257 4 0", "read 0 of 4", "end"};
  EXPECT_EQ(printedItems(run.out), expected) << run.out << fromCp932(run.log);
  EXPECT_TRUE(noReports(run)) << fromCp932(run.log);
}

TEST(ReadingModesEndToEnd, AJumpEndingInAnotherScriptGoesOnThere) {
  // Without "load_lb" the run goes on after the message or the stopMode that ended the
  // jump, in the story script, not at that line number of the start script.
  TestGame game;
  std::string start = std::string(kWindow) + "fileJump \"script/story.txt\", 5\ngoto *story\n";
  for (int i = 0; i < 20; ++i) start += "print \"start script|\"\n";
  game.addScript("script/0.txt", start + "end\n");
  game.addScript("script/story.txt",
                 "*story\n"
                 "一つ目\\\n\n"
                 "clearMess\n"
                 "二つ目\\\n\n"  // line 5: the target
                 "getMode %0\nprint \"story \", %0, \"|\"\n"
                 "setJump\nstopMode\n"
                 "getMode %0\nprint \"stopped \", %0, \"|\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "story 0|stopped 0|") << fromCp932(run.log);
  EXPECT_TRUE(noReports(run)) << fromCp932(run.log);
}

TEST(ReadingModesEndToEnd, StopModeEndsAJumpInLoadLabel) {
  // Once directly, and once from the after-message routine of a fast-forward over read text.
  GameRun run = runScript(std::string(kWindow) +
                          "setJump\n"
                          "getMode %0\nprint \"jump \", %0, \"|\"\n"
                          "stopMode\n"
                          "print \"not reached|\"\n"
                          "end\n"
                          "*load_lb\n"
                          "getMode %0\nprint \"load_lb \", %0, \"|\"\n"
                          "eventWait %1, %2, %3\nprint %1, \" \", %2, \" \", %3, \"|\"\n"
                          "cal %8 = %8 + 1\n"
                          "if (%8 == 2) goto *done\n"
                          "sufMessGosub \"*stop\"\n"
                          "setWindowVisible 3\n"
                          "gosub *message\n"
                          "setJump\n"
                          "gosub *message\n"
                          "print \"not reached either|\"\n"
                          "*done\n"
                          "fileJump \"script/1.txt\", 7\n"
                          "getMode %0\nprint \"file \", %0, \"|\"\n"
                          "fileJump \"\", 7\n"
                          "end\n"
                          "*message\n"
                          "一つ目\\\n\n"
                          "return\n"
                          "*stop\n"
                          "getMode %0\nprint \"message \", %0, \"|\"\n"
                          "clearMess\n"
                          "if (%0 == 16) stopMode\n"
                          "return\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "jump 16|load_lb 0|257 4 0|message 0|message 16|load_lb 0|257 4 0|file 72|") << run.err;
  EXPECT_TRUE(contains(fromCp932(run.log), "ファイルか行数が不正です")) << fromCp932(run.log);
}

// One game runs the rows in order; each row's script sets its conditions and makes one
// switch (or waits for a right click), then the row prints the next input-wait result (the
// first notice for a right click) and the mode bits. The notices come before any message
// is read, so the right clicks reach the passes of their own rows.
struct SwitchRow {
  const char* what;
  const char* script;  // "" for a right click
  const char* result;  // id code phase, then getMode
};

const SwitchRow kSwitchRows[] = {
    {"auto on", "setAuto 1", "257 0 1 mode 1"},
    {"a right click stops auto", "", "257 1 0 mode 0"},
    {"skip over unread text the setting allows", "setAlreadyReadSkip 1\nsetSkip 1", "257 0 2 mode 6"},
    {"auto while skipping", "setAuto 1", "257 2 1 mode 1"},
    {"skip in place of auto", "setSkip 1", "257 1 2 mode 6"},
    {"a right click stops skip", "", "257 2 0 mode 0"},
    // The scripted input has run out: from here on a pass that finds nothing gives 256.
    {"skip on unread text does nothing", "setAlreadyReadSkip 0\nsetSkip 1", "256 256 256 mode 0"},
    {"skip on read text", "gosub *message\nsetSkip 1", "257 0 2 mode 6"},
    {"stopMode keeps skip without SelectSkipMode", "setSelectSkipMode 0\nstopMode", "-1 1 3 mode 6"},
    {"stopMode with SelectSkipMode", "setSelectSkipMode 1\nstopMode", "257 2 0 mode 0"},
    {"auto with the window hidden does nothing", "setWindowVisible 0\nsetAuto 1\nsetWindowVisible 3",
     "256 256 256 mode 0"},
    {"auto off while its start is still pending", "setAuto 1\nsetAuto 0", "257 0 1 mode 1"},
    {"auto off once reported", "setAuto 0", "257 1 0 mode 0"},
    {"auto toggled", "setAuto 2", "257 0 1 mode 1"},
    {"skip toggled on in place of auto", "setSkip 2", "257 0 2 mode 6"},
    {"skip toggled off", "setSkip 2", "257 2 0 mode 0"},
};

TEST(ReadingModesEndToEnd, ModeSwitchesGiveTheirNotices) {
  std::string script = std::string(kWindow) +
                       "sufMessGosub \"*close\"\n"
                       "gosub *message\n";  // the message is not read yet
  std::vector<std::string> expected;
  for (const SwitchRow& row : kSwitchRows) {
    if (*row.script) {
      script += std::string(row.script) + "\neventWait %0, %1, %2\n";
    } else {
      script +=
          "cal %3 = 0\n"
          "*click" + std::to_string(expected.size()) + "\n"
          "eventWait %0, %1, %2\ncal %3 = %3 + 1\n"
          "if (%0 != 257 && %3 < 1000) goto *click" + std::to_string(expected.size()) + "\n";
    }
    script += "getMode %4\nprint %0, \" \", %1, \" \", %2, \" mode \", %4, \"|\"\n";
    expected.push_back(row.result);
  }
  script += "end\n*message\n一つ目\\\n\nreturn\n*close\nclearMess\nreturn\n";
  TestGame game;
  game.addScript("script/0.txt", script);
  ASSERT_TRUE(game.pack());
  GameRun run = runWithEvents(game, "rclick 100 100;rclick 100 100");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> items = printedItems(run.out);
  ASSERT_EQ(items.size(), expected.size()) << run.out << fromCp932(run.log);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(items[i], expected[i]) << kSwitchRows[i].what;
  EXPECT_TRUE(noReports(run)) << fromCp932(run.log);
}

TEST(ReadingModesEndToEnd, AMessageWrittenByTheScriptEndsTheSearchForTheTarget) {
  // During a fileJump (64 the jump, 8 its target) setLog with flag 2 keeps the target;
  // without it the target is dropped and the jump runs on without one.
  GameRun run = runScript(std::string(kWindow) +
                          "fileJump \"script/other.txt\", 7\n"
                          "getMode %0\nprint %0, \" \"\n"
                          "setLog \"kept\", 1, 2\ngetMode %0\nprint %0, \" \"\n"
                          "setLog \"dropped\", 1, 0\ngetMode %0\nprint %0\n"
                          "end\n",
                          "end\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "72 72 64") << run.err;
}

TEST(ReadingModesEndToEnd, TheAlreadyReadFileCarriesReadTextIntoTheNextRun) {
  // The first run reads one message and saves the already-read file; the second run finds
  // that message read (so skip mode may start there) and the next one unread (which ends
  // the skip). A slot file tells the runs apart; the script is the same in both.
  TestGame game;
  game.addFile("save.dat", "");  // settings of their own: no take-over question
  game.addScript("script/0.txt", std::string("loadSetting \"Maker\", \"Game\", 0\n") + kWindow +
                                     "sufMessGosub \"*after\"\n"
                                     "existSave 9, 0, %7\n"
                                     "一つ目\\\n\n"
                                     "if (%7 == 0) goto *first\n"
                                     "二つ目\\\n\n"
                                     "end\n"
                                     "*first\n"
                                     "saveSave 9, 0\nsaveAlready\n"
                                     "end\n"
                                     "*after\n"
                                     "getAlreadyRead %1\ngetMode %2\nsetSkip 1\ngetMode %3\n"
                                     "print %1, \" \", %2, \" \", %3, \"|\"\n"
                                     "clearMess\n"
                                     "return\n");
  ASSERT_TRUE(game.pack());
  GameRun first = game.run();
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, "0 0 0|") << fromCp932(first.log) << first.err;
  GameRun second = game.run();
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(printedItems(second.out), (std::vector<std::string>{"1 0 6", "0 0 0"})) << fromCp932(second.log);
}

}  // namespace
