// Draw and screen commands from the engine binary: the screen queries with the settings
// test hook, and screenshot refusals.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "game_fixture.h"

namespace {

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

// SetRenderTarget2 from Lua: a sprite without an object is reported with its number and
// the script goes on; the stage surface (sprite 0) and a render-target sprite switch.
// Lua and Squirrel both get the result of the switch.
TEST(DrawEndToEnd, SetRenderTarget2ReportsASpriteWithoutPictureAndSwitchesToTheStage) {
  TestGame game;
  ASSERT_TRUE(game.packData({{"lua/target.lua",
                               "SetRenderTarget2(0, 5)\n"
                               "local r = SetRenderTarget2(0, 0)\n"
                               "print('after ' .. tostring(r))\n"},
                              {"squ/target.nut", "print(\"|squ \" + SetRenderTarget2(0, 0));\n"}}));
  game.addScript("script/0.txt",
                 "screen 320, 240, 320, 2\n"
                 "loadLua \"lua/target.lua\"\n"
                 "loadSqu \"squ/target.nut\"\n"
                 "draw\n"
                 "print \"|on\"\nend\n");
  ASSERT_TRUE(game.pack());
  GameRun run = runWithSettings(game, "VSyncWait=0");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "after 0|squ 0|on") << run.err << run.log;
  // "5 " and the Shift-JIS text "the picture is not loaded".
  EXPECT_NE(run.log.find("5 \x89\xe6\x91\x9c\x82\xaa\x93\xc7\x82\xdd\x8d\x9e\x82\xdc\x82\xea\x82\xc4\x82\xa2\x82\xdc"
                         "\x82\xb9\x82\xf1"),
            std::string::npos)
      << run.log;
}

}  // namespace
