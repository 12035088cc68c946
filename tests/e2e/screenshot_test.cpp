// F6 in the engine binary: one PNG under "image/" equal to the drawn canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace {

TEST(ScreenshotGame, F6SavesTheCanvasUnderImage) {
  TestGame game;
  const std::string work = game.root() + "/work/";
  shell("mkdir -p '" + work + "' && convert -size 200x150 gradient:red-blue PNG24:'" + work + "s0.png'");
  ASSERT_TRUE(game.packData({{"img/s0.png", readWholeFile(work + "s0.png")}}));
  std::string script =
      "screen 320, 240, 320, 10\nsp 0, \"img/s0.png\", 0, 0\ndraw\n"
      "setScreenShot 320, 240\nsaveScreenShot \"canvas.png\", 1, 24, 9, 0\n";
  for (int k = 0; k < 6; ++k) script += "eventWait %0, %1, %2\n";
  game.addScript("script/0.txt", script + "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = runWithSettings(game, "VSyncWait=0", "key 117");
  EXPECT_EQ(run.exitCode, 0) << run.err;

  std::vector<std::string> shots;
  for (const auto& entry : std::filesystem::directory_iterator(game.gameFolder() + "/image"))
    shots.push_back(entry.path().filename().string());
  ASSERT_EQ(shots.size(), 1u);
  const std::string& name = shots[0];
  EXPECT_EQ(name.size(), 5u + 14 + 4) << name;
  EXPECT_EQ(name.rfind("image", 0), 0u);
  EXPECT_EQ(name.find_first_not_of("0123456789", 5), 19u) << name;
  EXPECT_EQ(name.substr(19), ".png");
  const std::string shot = game.gameFolder() + "/image/" + name;
  EXPECT_EQ(shell("identify -format '%wx%h %[channels] %z' '" + shot + "'"), "320x240 srgb 8");
  EXPECT_EQ(shell("compare -metric AE '" + shot + "' '" + game.gameFolder() + "/canvas.png' null:"), "0");
}

// Pictures are named by the second: three presses within one second keep three pictures, the
// later ones with a suffix, and none replaces another.
TEST(ScreenshotGame, ThreePressesInOneSecondKeepThreePictures) {
  TestGame game;
  std::string script = "screen 160, 120, 160, 10\ndraw\n";
  for (int k = 0; k < 6; ++k) script += "eventWait %0, %1, %2\n";  // a press and a release each
  game.addScript("script/0.txt", script + "end\n");
  ASSERT_TRUE(game.pack());
  setenv("ENGINE_TEST_EVENTS_AT_WAIT", "1", 1);
  GameRun run = runWithSettings(game, "VSyncWait=0", "key 117;key 117;key 117");
  unsetenv("ENGINE_TEST_EVENTS_AT_WAIT");
  EXPECT_EQ(run.exitCode, 0) << run.err;

  std::vector<std::string> shots;
  for (const auto& entry : std::filesystem::directory_iterator(game.gameFolder() + "/image"))
    shots.push_back(entry.path().filename().string());
  std::sort(shots.begin(), shots.end());
  ASSERT_EQ(shots.size(), 3u);
  for (const std::string& name : shots)
    EXPECT_EQ(imageSize(game.gameFolder() + "/image/" + name), "160x120") << name;
  // Within one second: "image<time>.png", "image<time>_2.png", "image<time>_3.png".
  const std::string first = shots[0].substr(0, shots[0].size() - 4);
  if (shots[2].rfind(first, 0) == 0) {
    EXPECT_EQ(shots[1], first + "_2.png");
    EXPECT_EQ(shots[2], first + "_3.png");
  }
}

}  // namespace
