// The overlay over the game window, seen in the window itself (ENGINE_TEST_WINDOW_SHOT):
// the Screen-menu strip near the top edge and a size chosen from it, the find dialog's
// notifications.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace {

std::string eventWaits(int passes) {
  std::string script;
  for (int i = 0; i < passes; ++i) script += "eventWait %0, %1, %2\n";
  return script;
}

GameRun runWindowed(TestGame& game, const std::string& events, const std::string& settings) {
  setenv("ENGINE_TEST_WINDOW_SHOT", (game.root() + "/window%d.ppm").c_str(), 1);
  GameRun run = runWithSettings(game, settings, events);
  unsetenv("ENGINE_TEST_WINDOW_SHOT");
  return run;
}

// The window's frames in the order they were shown.
std::vector<std::string> windowShots(const TestGame& game) {
  std::vector<std::string> shots;
  for (int n = 1; std::filesystem::exists(game.root() + "/window" + std::to_string(n) + ".ppm"); ++n)
    shots.push_back(game.root() + "/window" + std::to_string(n) + ".ppm");
  return shots;
}

// Pixels differing between a band of one image and a band of another.
long cropDifference(const std::string& a, const std::string& geometryA, const std::string& b,
                    const std::string& geometryB) {
  const std::string dir = std::filesystem::path(a).parent_path().string();
  shell("convert '" + a + "' -crop " + geometryA + " +repage '" + dir + "/band_a.png'");
  shell("convert '" + b + "' -crop " + geometryB + " +repage '" + dir + "/band_b.png'");
  return pixelDifference(dir + "/band_a.png", dir + "/band_b.png", "2%");
}

// Pixels differing between the same band of two images.
long bandDifference(const std::string& a, const std::string& b, const std::string& geometry) {
  return cropDifference(a, geometry, b, geometry);
}

class OverlayGame : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string work = game.root() + "/work/";
    shell("mkdir -p '" + work + "' && convert -size 800x450 gradient:red-blue PNG24:'" + work + "bg.png'");
    ASSERT_TRUE(game.packData({{"img/bg.png", readWholeFile(work + "bg.png")}}));
  }
  void script(const std::string& body) {
    game.addScript("script/0.txt", "screen 800, 450, 800, 2\nsp 0, \"img/bg.png\", 0, 0\ndraw\n"
                                   "setScreenShot 800, 450\nsaveScreenShot \"canvas.png\", 1, 24, 9, 0\n" +
                                       body + "end\n");
    ASSERT_TRUE(game.pack());
  }
  std::string canvas() const { return game.gameFolder() + "/canvas.png"; }
  TestGame game;
};

TEST_F(OverlayGame, StripShowsNearTheTopEdgeOnlyInTheWindow) {
  script(eventWaits(12));
  GameRun run = runWindowed(game, "move 300 8", "MenuLock1=0;VSyncWait=0");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> shots = windowShots(game);
  ASSERT_FALSE(shots.empty()) << run.err;
  const std::string& last = shots.back();
  ASSERT_EQ(imageSize(last), "800x450");
  // The strip covers the top rows of the window; below it the window shows the canvas.
  // (Bands stay left of x 640: the headless window's surface keeps its first width.)
  EXPECT_GT(bandDifference(last, canvas(), "600x18+0+0"), 600 * 10);
  EXPECT_EQ(bandDifference(last, canvas(), "600x380+0+40"), 0);
  // The frames drawn before the cursor came showed the picture alone.
  int plain = 0;
  for (size_t k = 0; k + 1 < shots.size(); ++k) plain += bandDifference(shots[k], canvas(), "600x18+0+0") == 0;
  EXPECT_GT(plain, 0);
}

TEST_F(OverlayGame, StripStaysAwayWhileTheBarIsFixed) {
  script(eventWaits(12));
  GameRun run = runWindowed(game, "move 300 8", "MenuLock1=1;WindowMenu=0;VSyncWait=0");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> shots = windowShots(game);
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(bandDifference(shots.back(), canvas(), "600x18+0+0"), 0);
}

// The size is chosen with a click on it, or with Return while the pointer rests on it (the
// item under the pointer is the one highlighted, as in a desktop menu).
TEST_F(OverlayGame, ChoosingAWindowSizeFromTheStripResizesTheWindow) {
  script(eventWaits(40));
  for (const char* choose : {"clickitem 640x 360", "key 13"}) {
    SCOPED_TRACE(choose);
    for (const std::string& shot : windowShots(game)) std::filesystem::remove(shot);
    GameRun run = runWindowed(game,
                              std::string("move 300 8;clickitem 画面;moveitem ウィンドウサイズ;moveitem 640x 360;") +
                                  choose + ";move 300 300",
                              "MenuLock1=0;VSyncWait=0");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> shots = windowShots(game);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(imageSize(shots.front()), "800x450");
    EXPECT_EQ(imageSize(shots.back()), "640x360") << run.err;
    EXPECT_EQ(run.err.find("no item"), std::string::npos) << run.err;
  }
}

// Alt+Space opens the two system items; turning "Menu bar display" off keeps the strip
// away from the top edge afterwards.
TEST_F(OverlayGame, SystemItemTurnsTheMenuBarOff) {
  script(eventWaits(30));
  GameRun run = runWindowed(game, "altkey 32;clickitem メニューバーを表示;move 300 300;move 300 8",
                            "MenuLock1=0;VSyncWait=0");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("no item"), std::string::npos) << run.err;
  const std::vector<std::string> shots = windowShots(game);
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(bandDifference(shots.back(), canvas(), "600x18+0+0"), 0);
}

// The system items' popup (Alt+Space) takes the keys while it is open: Escape closes it
// without reaching the script, and the click after it is the game's.
TEST_F(OverlayGame, EscapeClosesTheSystemPopupWithoutReachingTheScript) {
  script("*wait\neventWait %0, %1, %2\nif (%0 != 256) print %0, \" \", %1, \" \", %2, \"|\"\n"
         "cal %3 = %3 + 1\nif (%3 < 40) goto *wait\n");
  GameRun run = runWithSettings(game, "MenuLock1=0;VSyncWait=0", "altkey 32;key 27;click 300 300");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(printedItems(run.out), (std::vector<std::string>{"-1 1 2", "-1 1 3"})) << run.out << run.err;
}

// A key held since before a menu opened is the game's: its repeats do not choose the item
// under the pointer, and its release reaches the script.
TEST_F(OverlayGame, AKeyHeldFromTheGameStaysTheGamesWhileAMenuIsOpen) {
  script("*wait\neventWait %0, %1, %2\nif (%0 != 256) print %0, \" \", %1, \" \", %2, \"|\"\n"
         "cal %3 = %3 + 1\nif (%3 < 40) goto *wait\n");
  GameRun run = runWithSettings(game, "MenuLock1=0;VSyncWait=0",
                                "keydown 13;altkey 32;moveitem メニューバーを表示;keydown 13;key 27;keyup 13");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("no item"), std::string::npos) << run.err;
  EXPECT_EQ(printedItems(run.out), (std::vector<std::string>{"-1 13 2", "-1 13 2", "-1 13 3"})) << run.out << run.err;
}

// A button's tooltip shows next to the cursor while it is over the button, in the window
// only: the canvas never holds it. (The window holds the fixed bar above the picture.)
TEST_F(OverlayGame, TooltipShowsOverTheButton) {
  script("setBtn 3, 0, 0\nsetBtnTool 3, \"tip text\"\n" + eventWaits(12));
  GameRun run = runWindowed(game, "move 300 200", "VSyncWait=0");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> shots = windowShots(game);
  ASSERT_FALSE(shots.empty());
  EXPECT_GT(cropDifference(shots.back(), "200x60+290+210", canvas(), "200x60+290+190"), 200);
  EXPECT_EQ(cropDifference(shots.back(), "600x150+0+20", canvas(), "600x150+0+0"), 0);
}

// With the bar fixed (the default in window mode) the Screen menu is the window's own bar:
// the window is one bar taller than the picture, the bar is always there, and the picture
// lies whole below it.
TEST_F(OverlayGame, FixedBarMakesTheWindowTallerAboveThePicture) {
  script(eventWaits(12));
  GameRun run = runWindowed(game, "move 300 200", "VSyncWait=0");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> shots = windowShots(game);
  ASSERT_FALSE(shots.empty()) << run.err;
  // The first frame is the black window alone (shown as soon as a bare window's first
  // clear); the bar comes with the next one and stays to the last.
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(imageSize(shots.front()), "800x470");
  EXPECT_EQ(cropDifference(shots.front(), "600x18+0+0", shots.front(), "600x18+0+200"), 0);
  for (const std::string& shot : {shots[1], shots.back()}) {
    EXPECT_EQ(imageSize(shot), "800x470");
    EXPECT_GT(cropDifference(shot, "600x18+0+0", canvas(), "600x18+0+0"), 600 * 10) << shot;
  }
  EXPECT_EQ(cropDifference(shots.back(), "600x420+0+20", canvas(), "600x420+0+0"), 0);
}

// The first frame is the black window alone; the fixed bar comes with the frame after it,
// which the overlay asks for, though the script draws nothing more and no message comes.
// With the frame limiter on, the overlay readies that paint in the limiter's wait (with a
// draw of its own under the picture): the frame is the same as without it.
TEST(FixedBarStart, BarComesWithTheFrameAfterTheFirst) {
  TestGame game;
  game.addScript("script/0.txt", "screen 800, 450, 800, 2\n" + eventWaits(3) + "end\n");
  ASSERT_TRUE(game.pack());
  std::string second[2];
  for (int limiter = 0; limiter < 2; ++limiter) {
    GameRun run = runWindowed(game, "", limiter ? "VSyncWait=2" : "VSyncWait=0");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> shots = windowShots(game);
    ASSERT_GE(shots.size(), 2u) << run.err;
    EXPECT_EQ(imageSize(shots[0]), "800x470");
    EXPECT_EQ(cropDifference(shots[0], "600x18+0+0", shots[0], "600x18+0+200"), 0) << limiter;
    EXPECT_GT(cropDifference(shots[1], "600x18+0+0", shots[0], "600x18+0+0"), 600 * 10) << limiter;
    second[limiter] = game.root() + "/second" + std::to_string(limiter) + ".ppm";
    std::filesystem::rename(shots[1], second[limiter]);
    for (const std::string& shot : shots) std::filesystem::remove(shot);  // the next run's start anew
  }
  EXPECT_EQ(bandDifference(second[0], second[1], "800x470+0+0"), 0);
}

// Releasing the bar from its own item ("x" at the right end) gives the picture the whole
// window again; the strip then comes only near the top edge.
TEST_F(OverlayGame, ReleasingTheFixedBarShrinksTheWindow) {
  script(eventWaits(30));
  GameRun run = runWindowed(game, "clickitem \xC3\x97;move 300 300", "VSyncWait=0");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("no item"), std::string::npos) << run.err;
  const std::vector<std::string> shots = windowShots(game);
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(imageSize(shots.front()), "800x470");
  EXPECT_EQ(imageSize(shots.back()), "800x450");
  EXPECT_EQ(bandDifference(shots.back(), canvas(), "600x420+0+0"), 0);
}

// The pointer at window (x, y + bar) is the picture's (x, y) for the script; a click on the
// bar itself is the menu's and never reaches the script.
TEST(FixedBarInput, ClicksArriveInPictureCoordinates) {
  TestGame game;
  game.addScript("script/0.txt",
                 "screen 640, 360, 640, 2\n*w\neventWait %0, %1, %2\ngetCursorPos %5, %6\n"
                 "if (%0 == -1) print %1, \" \", %2, \" \", %5, \" \", %6, \"|\"\n"
                 "cal %3 = %3 + 1\nif (%3 < 40) goto *w\nend\n");
  ASSERT_TRUE(game.pack());
  GameRun run = runWithSettings(game, "VSyncWait=0", "wclick 100 70;wclick 300 10;click 200 150");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> expected = {"1 2 100 50", "1 3 100 50", "1 2 200 150", "1 3 200 150"};
  EXPECT_EQ(printedItems(run.out), expected) << run.out << run.err;
}

}  // namespace

namespace {

// findText opens the dialog; typed text and Enter come back as id 263 with "Find Next",
// "Down" and the kept 0x10000 in the flags word, and Cancel as the closing notice.
TEST(FindDialogGame, TypingAndEnterGiveTheFindNotification) {
  TestGame game;
  // Waits for three notices; the third comes from a dialog opened after the first closed.
  const std::string script =
      "screen 640, 360, 640, 2\nfindText\n"
      "*wait\neventWaitDD %0, %1, %2, $0\nif (%0 != 263) goto *wait\n"
      "print %0, \" \", %1, \" \", %2, \" \", $0, \"|\"\ncal %3 = %3 + 1\n"
      "if (%3 == 2) findText\nif (%3 < 3) goto *wait\n";
  game.addScript("script/0.txt", script + "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = runWithSettings(game, "VSyncWait=0", "type abc;key 13;clickitem Cancel;key 13");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> expected = {"263 65545 0 abc", "263 65601 0 abc", "263 65545 0 abc"};
  EXPECT_EQ(printedItems(run.out), expected) << run.out << run.err;
}

}  // namespace
