// Message lines in the engine binary: a line typed out by the game's after-message routine
// with two waits answered by scripted clicks, the backlog entry it leaves, where its ink
// lands on screen, and a message of many joined lines longer than a backlog entry.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <sstream>
#include <string>

#include "game_fixture.h"

namespace {

// Scripted input without waiting for the display between frames.
GameRun runUnpaced(const TestGame& game, const std::string& events) {
  return runWithSettings(game, "VSyncWait=0", events);
}

// The bounding box of a screenshot's ink (ImageMagick trim).
struct InkBox {
  int w = 0, h = 0, x = -1, y = -1;
};
InkBox inkBox(const std::string& image) {
  std::istringstream in(commandOutput("convert '" + image + "' -trim -format '%w %h %X %Y' info: 2>/dev/null"));
  InkBox b;
  in >> b.w >> b.h >> b.x >> b.y;
  return b;
}

// Window origin (100, 400); 20 columns of 26-pixel glyphs, 3 lines of 28 pixels.
const char* const kSetUp =
    "screen 800, 600, 800, 10\n"
    "setMessCreate 256, 64\n"
    "setMessXY 100, 400\n"
    "setMessWH 20, 3, 26, 26, 0, 2\n"
    "setWindowVisible 3\n"
    "setMessSpeed 1000\n"
    "sufMessGosub \"*after\"\n";

// A message block runs up to the next empty line, so each message line is followed by one.

// The after-message routine: type out, wait for a click, show everything.
const char* const kAfterRoutine =
    "*after\n"
    "formatMessDraw\n"
    "setMessDraw %5\n"
    "print \"draw \", %5, \"|\"\n"
    "*wait\n"
    "draw\n"
    "eventWait %0, %1, %2\n"
    "if (%0 == 256) goto *wait\n"
    "endMessDraw\n"
    "getPage %6\n"
    "print \"page \", %6, \"|\"\n"
    "return\n";

// Runs the set-up, then `lines`, then a screenshot "o.png", with the after routine and the
// scripted clicks.
GameRun runMessage(TestGame& game, const std::string& setUp, const std::string& lines, const std::string& clicks) {
  game.addScript("script/0.txt", setUp + lines +
                                     "draw\nsetScreenShot 800, 600\nsaveScreenShot \"o.png\", 1, 24, 9, 0\n"
                                     "end\n" +
                                     kAfterRoutine);
  EXPECT_TRUE(game.pack());
  return runUnpaced(game, clicks);
}

TEST(MessageEndToEnd, TwoWaitsTypedOutByTheAfterRoutine) {
  TestGame game;
  GameRun run = runMessage(game, kSetUp,
                           "一行目の文章@続きの文章\\\n"
                           "\n"
                           "getLog 0, $0\n"
                           "print \"log \", $0, \"|\"\n",
                           "click 10 10;click 10 10");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fromCp932(run.out), "draw 1|page 0|draw 1|page 1|log 一行目の文章続きの文章|") << fromCp932(run.log);
  // The ink's bounding box lies inside the window: origin plus 20 columns by 3 lines.
  const InkBox ink = inkBox(game.gameFolder() + "/o.png");
  ASSERT_GT(ink.w, 0);
  EXPECT_GE(ink.x, 100);
  EXPECT_GE(ink.y, 400);
  EXPECT_LE(ink.x + ink.w, 100 + 20 * 26);
  EXPECT_LE(ink.y + ink.h, 400 + 3 * 28);
}

TEST(MessageEndToEnd, TheOriginStaysAtZeroUntilSetMessXY) {
  // Without setMessXY the message is laid out from (0, 0): its ink starts above and left of
  // any other origin a game could be given by default.
  std::string setUp = kSetUp;
  setUp.erase(setUp.find("setMessXY 100, 400\n"), std::strlen("setMessXY 100, 400\n"));
  TestGame game;
  GameRun run = runMessage(game, setUp, "一行目の文章\\\n\n", "click 10 10");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const InkBox ink = inkBox(game.gameFolder() + "/o.png");
  ASSERT_GT(ink.w, 0);
  EXPECT_LT(ink.x, 8);
  EXPECT_LT(ink.y, 16);
}

}  // namespace
