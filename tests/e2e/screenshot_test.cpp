// F6 in the engine binary: one PNG under "image/" equal to the drawn canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file_size_limit.h"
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

// A shot that cannot be written is reported once per run, with its file and the system's
// error, and leaves no file behind: a file standing where the folder should be, and a write
// cut short (a full disk, here a file size limit that the picture of noise exceeds; tests run
// as the superuser, whom a read-only folder does not stop).
TEST(ScreenshotGame, AShotThatCannotBeWrittenIsReportedOnce) {
  struct Case {
    const char* name;
    bool fileForFolder;
    const char* error;
  } cases[] = {{"file in the folder's place", true, "Not a directory"},
               {"write cut short", false, "File too large"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame game;
    ASSERT_TRUE(game.packNoisePicture());
    std::string script = "screen 160, 120, 160, 10\nsp 0, \"img/noise.png\", 0, 0\ndraw\n";
    for (int k = 0; k < 6; ++k) script += "eventWait %0, %1, %2\n";
    game.addScript("script/0.txt", script + "end\n");
    ASSERT_TRUE(game.pack());
    if (c.fileForFolder) shell("touch '" + game.gameFolder() + "/image'");
    setenv("ENGINE_TEST_EVENTS_AT_WAIT", "1", 1);
    GameRun run;
    auto twoShots = [&] { run = runWithSettings(game, "VSyncWait=0", "key 117;key 117"); };
    if (c.fileForFolder) {
      twoShots();
    } else {
      withFileSizeLimit(16384, twoShots);
    }
    unsetenv("ENGINE_TEST_EVENTS_AT_WAIT");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string report = "Screenshot\nimage/image";
    const size_t at = run.err.find(report);
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(report, at + 1), std::string::npos) << "one report per run\n" << run.err;
    const std::string line = run.err.substr(at + report.size(), run.err.find('\n', at + report.size()) - at - report.size());
    EXPECT_EQ(line.substr(14), std::string(".png ") + c.error) << line;
    if (!c.fileForFolder) {
      EXPECT_TRUE(std::filesystem::is_empty(game.gameFolder() + "/image")) << "no cut picture is left";
    }
  }
}

}  // namespace
