// The wallpaper around the picture in "Original" full screen, seen in the window itself
// (ENGINE_TEST_WINDOW_SHOT): tiles from the window's top-left corner, the picture in the
// middle, and black when the wallpaper does not load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game_fixture.h"

namespace {

struct WallpaperRun {
  GameRun run;
  std::string window;  // the last frame of the window
};

WallpaperRun runFullScreen(TestGame& game, const std::string& wallpaper) {
  const std::string work = game.root() + "/work/";
  shell("mkdir -p '" + work + "' && convert -size 320x240 gradient:red-blue PNG24:'" + work + "bg.png'");
  // A tile whose corners differ, so a shifted or flipped tiling shows.
  shell("convert -size 24x16 xc:'#204080' -fill '#f0e010' -draw 'rectangle 0,0 5,3' -fill '#10c040' "
        "-draw 'rectangle 18,12 23,15' PNG24:'" + game.gameFolder() + "/wall.png'");
  EXPECT_TRUE(game.packData({{"img/bg.png", readWholeFile(work + "bg.png")}}));
  std::string script = "screen 320, 240, 320, 2\nsetWallPaper \"" + wallpaper +
                       "\"\nsp 0, \"img/bg.png\", 0, 0\ndraw\n";
  for (int i = 0; i < 4; ++i) script += "eventWait %0, %1, %2\n";
  game.addScript("script/0.txt", script + "end\n");
  EXPECT_TRUE(game.pack());
  setenv("ENGINE_TEST_WINDOW_SHOT", (game.root() + "/window.ppm").c_str(), 1);
  WallpaperRun result{runWithSettings(game, "FullScreen=1;FullMode=2;Interpolation=1;VSyncWait=0"),
                      game.root() + "/window.png"};
  unsetenv("ENGINE_TEST_WINDOW_SHOT");
  shell("convert '" + game.root() + "/window.ppm' '" + result.window + "'");
  return result;
}

std::string crop(const std::string& image, const std::string& geometry, const std::string& out) {
  shell("convert '" + image + "' -crop " + geometry + " +repage PNG24:'" + out + "'");
  return out;
}

TEST(WallpaperGame, OriginalFullScreenTilesTheBorderFromTheTopLeft) {
  TestGame game;
  WallpaperRun w = runFullScreen(game, "wall.png");
  EXPECT_EQ(w.run.exitCode, 0) << w.run.err;
  const std::string dims = imageSize(w.window);
  const int mw = std::atoi(dims.c_str()), mh = std::atoi(dims.substr(dims.find('x') + 1).c_str());
  ASSERT_GT(mw, 320);
  ASSERT_GT(mh, 240);
  const std::string tile = game.gameFolder() + "/wall.png", dir = game.root() + "/";
  // Tiles at the corner and one step to the right and down: the image itself each time.
  for (const char* at : {"+0+0", "+24+0", "+0+16", "+48+32"})
    EXPECT_EQ(pixelDifference(crop(w.window, std::string("24x16") + at, dir + "t.png"), tile), 0) << at;
  // The picture (the background image alone) sits unscaled in the middle.
  const int left = (mw - 320) / 2, top = (mh - 240) / 2;
  const std::string middle = "320x240+" + std::to_string(left) + "+" + std::to_string(top);
  EXPECT_EQ(pixelDifference(crop(w.window, middle, dir + "m.png"), game.root() + "/work/bg.png", "1%"), 0);
}

TEST(WallpaperGame, UnloadableWallpaperLeavesTheBorderBlack) {
  TestGame game;
  WallpaperRun w = runFullScreen(game, "missing.png");
  EXPECT_EQ(w.run.exitCode, 0) << w.run.err;
  const std::string dir = game.root() + "/";
  shell("convert -size 24x16 xc:black PNG24:'" + dir + "black.png'");
  EXPECT_EQ(pixelDifference(crop(w.window, "24x16+0+0", dir + "t.png"), dir + "black.png"), 0);
}

}  // namespace
