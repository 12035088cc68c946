// Draw and screen commands from the engine binary: the screen queries with the settings
// test hook, and screenshot refusals.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "game_fixture.h"

namespace {

GameRun runWithSettings(const TestGame& game, const std::string& settings) {
  setenv("ENGINE_TEST_SETTINGS", settings.c_str(), 1);
  GameRun run = game.run();
  unsetenv("ENGINE_TEST_SETTINGS");
  return run;
}

TEST(DrawEndToEnd, ScreenQueriesFollowTheGameSizeAndTheDisplayWidth) {
  TestGame game;
  game.addScript("script/0.txt",
                 "screen 1280, 960, 1280, 2\n"
                 "getScreenWidth %0\ngetScreenHeight %1\ngetScreenRate %2\nexistStretch \"Fade\", %3\n"
                 "print %0, \" \", %1, \" \", %2, \" \", %3\nend\n");
  ASSERT_TRUE(game.pack());
  GameRun run = runWithSettings(game, "Resolution=1920;ResolutionWindow=0;VSyncWait=0");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "1920 1440 150 0") << run.err << run.log;
}

TEST(DrawEndToEnd, SaveScreenShotWithoutAPictureReportsAndWritesNothing) {
  TestGame game;
  game.addScript("script/0.txt",
                 "screen 320, 240, 320, 2\n"
                 "saveScreenShot \"o.png\", 1, 16, 12, 0\n"
                 "print \"on\"\nend\n");
  ASSERT_TRUE(game.pack());
  GameRun run = runWithSettings(game, "VSyncWait=0");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "on");
  EXPECT_NE(run.log.find("saveScreenShot: no picture has been taken with setScreenShot"), std::string::npos)
      << run.log;
  EXPECT_FALSE(std::filesystem::exists(game.gameFolder() + "/o.png"));
}

}  // namespace
