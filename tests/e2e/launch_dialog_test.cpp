// The launch dialog in its own window, driven through the test hook (ENGINE_TEST_DIALOG=1
// with the clicks and keys of ENGINE_TEST_EVENTS): what the player chooses lands in the
// settings the game starts with; "End" (or Escape) and the close box end the run; without the
// hook a headless run takes "Start" at once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "await.h"
#include "game_fixture.h"

namespace {

constexpr char kLaunchScript[] =
    "screen 640, 360, 640, 0\n"
    "getFullScreen %0\ngetScreenAspect %1\ngetScreenWidth %2\n"
    "print %0, \" \", %1, \" \", %2, \"|\"\nend\n";

GameRun runLaunch(TestGame& game, bool hook, const std::string& events) {
  if (hook) setenv("ENGINE_TEST_DIALOG", "1", 1);
  GameRun run = runWithSettings(game, "VSyncWait=0", events);
  unsetenv("ENGINE_TEST_DIALOG");
  return run;
}

TEST(LaunchDialog, ChoicesLandInTheSettings) {
  const struct {
    const char* name;
    bool hook;
    const char* events;
    std::vector<std::string> printed;
    const char* logged;  // the dialog ended the run: the first of its settings lines
    const char* missing = nullptr;  // a control the dialog does not have
  } cases[] = {
      {"no hook: Start at once", false, "", {"0 0 640"}, nullptr},
      {"full screen, 4:3, Start", true, "clickitem フルスクリーン;clickitem 4:3;clickitem 開始", {"1 1 640"}, nullptr},
      {"a resolution, Start", true, "clickitem 1024x 576;clickitem 開始", {"0 0 1024"}, nullptr},
      {"End", true, "clickitem フルスクリーン;clickitem 終了", {}, "FullScreen1 FullMode3 WindowWidth640"},
      {"the close box", true, "close", {}, "FullScreen0 FullMode3 WindowWidth640"},
      // Enter presses "Start", Escape "End"; other keys do nothing.
      {"full screen, Enter", true, "clickitem フルスクリーン;key 32;key 13", {"1 0 640"}, nullptr},
      {"full screen, Escape", true, "clickitem フルスクリーン;key 27", {}, "FullScreen1 FullMode3 WindowWidth640"},
      // Without a settings tool beside the game there is no "Setting" button.
      {"no tool, no Setting button", true, "clickitem 設定;clickitem 開始", {"0 0 640"}, nullptr, "設定"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame game;
    game.addScript("script/0.txt", kLaunchScript);
    ASSERT_TRUE(game.pack());
    GameRun run = runLaunch(game, c.hook, c.events);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string missing = c.missing ? std::string("no item \"") + c.missing + "\"" : "no item";
    EXPECT_EQ(run.err.find(missing) != std::string::npos, c.missing != nullptr) << run.err;
    EXPECT_EQ(printedItems(run.out), c.printed) << run.out << run.err;
    if (c.logged) {
      EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
    }
  }
}

// With an executable "Setting" beside the game the dialog offers it: the game ends and the
// tool starts with the program's file name.
TEST(LaunchDialog, SettingButtonStartsTheToolInsteadOfTheGame) {
  TestGame game;
  game.addScript("script/0.txt", kLaunchScript);
  ASSERT_TRUE(game.pack());
  const std::string tool = game.gameFolder() + "/Setting";
  game.addFile("Setting", "#!/bin/sh\ncd \"$(dirname \"$0\")\" && echo \"$@\" > tool_args.tmp && mv tool_args.tmp tool_args.txt\n");
  ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
  GameRun run = runLaunch(game, true, "clickitem 設定");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("no item"), std::string::npos) << run.err;
  EXPECT_TRUE(printedItems(run.out).empty()) << run.out;
  const std::string args = game.gameFolder() + "/tool_args.txt";
  // The tool runs on after the game.
  awaitReady([&] { return std::filesystem::exists(args); }, kRunHangGuardSeconds);
  EXPECT_EQ(game.readFile("tool_args.txt"), "engine\n") << run.err << run.log;
}

}  // namespace
