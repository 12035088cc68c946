// Buttons through the engine binary: hovering an alpha-shaped sprite button, clicks on its
// transparent and opaque pixels, arrow-key navigation between rectangle buttons with the
// cursor glide, and the button queries and removals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "images/image.h"

namespace {

std::string waits(int passes) {
  std::string script;
  for (int i = 0; i < passes; ++i) script += "eventWait %0, %1, %2\nprint %0, \" \", %1, \" \", %2, \"|\"\n";
  return script;
}

// A 40 x 40 button image: the left half transparent, the right half opaque.
std::string halfOpaquePng(const TestGame& game) {
  Image* image = createImage(40, 40, 32);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) image->pixels[y * 40 + x] = x < 20 ? 0x00FFFFFFu : 0xFF2040C0u;
  const std::string path = game.root() + "/button.png";
  EXPECT_EQ(saveImage(path.c_str(), image, 1, 32, 6, 0), 1);
  freeImage(&image);
  return readWholeFile(path);
}

// A game whose sprite 10 (the half-opaque image) is button 5, centred on (100, 100): its
// rectangle is 80..120 both ways. `rest` follows in the start script.
bool addButtonGame(TestGame& game, const std::string& rest) {
  if (!game.packData({{"img/button.png", halfOpaquePng(game)}})) return false;
  game.addScript("script/0.txt",
                 "screen 640, 360, 640, 2\n"
                 "sp 10, \"img/button.png\", 0, 0\n"
                 "sp_axy 10, 100, 100, 0, 0, 0, 0\n"
                 "draw\n"
                 "setBtn 5, 10, 128\n" +
                     rest);
  return game.pack();
}

TEST(ButtonsEndToEnd, AlphaShapedButtonHoverAndClicks) {
  TestGame game;
  ASSERT_TRUE(addButtonGame(game, "setBtnTool 5, \"press\"\n" + waits(30) +
                     "getBtn 5, %3\nprint \"btn \", %3, \"|\"\n"
                     "getBtnNow %4\nprint \"now \", %4, \"|\"\n"
                     "eraseBtn 10\ngetBtn 5, %3\nprint \"erased \", %3, \"|\"\n"
                     "setBtn 999, 10, 0\n"
                     "setBtn 6, 11, 0\n"
                     "setBtnTool 7, \"x\"\n"
                     "end\n"));
  GameRun run = runWithEvents(game, "click 90 100;click 110 100");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> expected = {"-1 1 2", "-1 1 3", "5 0 1", "5 1 2", "5 1 3",
                                             "5 0 1",  "btn 10", "now 5", "erased -1"};
  EXPECT_EQ(printedItems(run.out), expected) << run.out << run.err;
  const std::string log = fromCp932(run.log);
  EXPECT_TRUE(contains(log, "ボタン番号が不正です\r\nscript/0.txt")) << log;   // id 999 and the unknown tool
  EXPECT_TRUE(contains(log, "11 画像が読み込まれていません")) << log;          // sprite 11 has no image
}

TEST(ButtonsEndToEnd, AMovedSpriteTakesItsButtonAlong) {
  TestGame game;
  ASSERT_TRUE(addButtonGame(game, "sp_ax 10, 200, 0, 0, 0, 0\nsp_x 10, 300\ndraw\n" + waits(20) + "end\n"));
  GameRun run = runWithEvents(game, "click 110 100;click 310 100");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The old place is empty space; the button went with the sprite.
  const std::vector<std::string> expected = {"-1 1 2", "-1 1 3", "5 0 1", "5 1 2", "5 1 3", "5 0 1"};
  EXPECT_EQ(printedItems(run.out), expected) << run.out << run.err;
}

TEST(ButtonsEndToEnd, DeletingTheSpriteErasesItsButton) {
  TestGame game;
  // Sprite 10 is deleted and loaded anew at the same place: neither a click on it nor
  // the Down key finds button 5 any more.
  ASSERT_TRUE(addButtonGame(game, "sp_d 10\ndraw\nsp 10, \"img/button.png\", 0, 0\nsp_axy 10, 100, 100, 0, 0, 0, 0\n"
                                  "draw\n" + waits(20) + "end\n"));
  GameRun run = runWithEvents(game, "click 110 100;key 40");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> items = printedItems(run.out);
  EXPECT_EQ(items, (std::vector<std::string>{"-1 1 2", "-1 1 3", "-1 40 3"})) << run.out;
}

TEST(ButtonsEndToEnd, ArrowKeyGlidesToTheLastRectangleButton) {
  TestGame game;
  game.addScript("script/0.txt",
                 "screen 640, 360, 640, 2\n"
                 "setBtnRect 3, 10, 50, 200, 240\n"
                 "setBtnRect 4, 300, 340, 250, 290\n"
                 "getBtn 4, %3\nprint \"rect \", %3, \"|\"\n" +
                     waits(12) +
                     // The glide's own thread ends it; a loaded machine may take a while.
                     "for %7, 1, " + passesUntilGuard(10) +
                     "\ngetCursorPos %5, %6\nif (%5 == 320 && %6 == 270) break\nsleep 10\nnext\n" +
                     waits(2) +
                     "getCursorPos %5, %6\nprint \"at \", %5, \" \", %6, \"|\"\n"
                     "clearBtn\ngetBtnNow %4\nprint \"now \", %4, \"|\"\n"
                     "setCursorPos 100, 50, 0\ngetCursorPos %5, %6\nprint \"set \", %5, \" \", %6, \"|\"\n"
                     "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = runWithEvents(game, "key 40");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Down picks button 4 (the rectangle entered last) and glides to its centre; the next
  // pass reports that the cursor is not on it (a rectangle is never hit by the cursor).
  const std::vector<std::string> expected = {"rect -1", "4 0 0", "-1 40 3", "at 320 270", "now -1",
                                             "set 100 50"};
  EXPECT_EQ(printedItems(run.out), expected) << run.out << run.err;
}

}  // namespace
