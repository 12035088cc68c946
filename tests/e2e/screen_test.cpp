// The engine binary opens its window headless and reports scripted input through the
// input-wait commands (events come from the ENGINE_TEST_EVENTS hook).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace {

std::string ownScriptWaits(int passes) {
  std::string script = "screen 640, 360, 640, 2\n";
  for (int i = 0; i < passes; ++i)
    script += "eventWait %0, %1, %2\nprint %0, \" \", %1, \" \", %2, \"|\"\n";
  return script + "end\n";
}

TEST(ScreenEndToEnd, OwnScriptSeesClickKeyWheelAndClose) {
  TestGame game;
  game.addScript("script/0.txt", ownScriptWaits(24));
  ASSERT_TRUE(game.pack());
  GameRun run = runWithEvents(game, "click 100 50;key 65;wheel -1;wheel 1;close");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> expected = {"-1 1 2", "-1 1 3", "-1 65 2", "-1 65 3",
                                             "-1 0 4", "-1 0 5",  "261 261 0"};
  EXPECT_EQ(printedItems(run.out), expected) << run.out << run.err;
  EXPECT_NE(run.log.find("GetAdapterIdentifier"), std::string::npos) << run.log;
}

TEST(ScreenEndToEnd, LuaWaitsUntilSomethingHappens) {
  TestGame game;
  game.addScript("script/0.txt", "loadLua \"wait.lua\"\nend\n");
  game.addFile("wait.lua",
               "screen(640, 360, 640, 2)\n"
               "for i = 1, 3 do\n"
               "  local id, code, phase\n"
               "  repeat id, code, phase = eventWait() until id ~= 256\n"
               "  print(id, ' ', code, ' ', phase, '\\n')\n"
               "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = runWithEvents(game, "key 13;rclick 5 5;close");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "-1 13 2\n-1 13 3\n-1 2 2\n") << run.err;
}

TEST(ScreenEndToEnd, DroppedFileReachesTheTextVariant) {
  TestGame game;
  std::string script = "screen 640, 360, 640, 2\n";
  for (int i = 0; i < 16; ++i)
    script += "eventWaitDD %0, %1, %2, $0\nprint %0, \" \", %1, \" \", %2, \" \", $0, \"|\"\n";
  game.addScript("script/0.txt", script + "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = runWithEvents(game, "drop /tmp/セーブ data.txt");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The path arrives in the engine's code page; the passes without an event print an
  // empty text after the nothing result.
  std::vector<std::string> events;
  for (const std::string& e : printedItems(fromCp932(run.out)))
    if (e != "256 256 256 ") events.push_back(e);
  EXPECT_EQ(events, std::vector<std::string>{"259 259 259 /tmp/セーブ data.txt"}) << run.out;
}

TEST(ScreenEndToEnd, CtrlSkipsInThePtVariant) {
  TestGame game;
  std::string script = "screen 640, 360, 640, 2\n";
  for (int i = 0; i < 16; ++i) script += "eventWaitPT %0, %1, %2\nprint %0, \" \", %1, \" \", %2, \"|\"\n";
  game.addScript("script/0.txt", script + "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = runWithEvents(game, "key 17");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> expected = {"-1 1 3", "-1 17 3"};  // the skip result, then the release
  EXPECT_EQ(printedItems(run.out), expected) << run.out;
}

TEST(ScreenEndToEnd, QuitEndsTheRunAfterTheCommand) {
  TestGame game;
  std::string script = "screen 320, 240, 320, 2\n";
  for (int i = 0; i < 24; ++i) script += "eventWait %0, %1, %2\nprint \"w|\"\n";
  game.addScript("script/0.txt", script + "print \"done\"\n");
  ASSERT_TRUE(game.pack());
  GameRun run = runWithEvents(game, "quit");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The run ends after the wait that met the quit: nothing after it runs.
  EXPECT_EQ(run.out.find("done"), std::string::npos) << run.out;
}

// A game of a shape the engine shows as 4:3 (flag 8 not given) has a 4:3 window from the
// first frame: the window, the canvas and the clicks agree, and the size the settings keep
// is the same after every run.
TEST(ScreenEndToEnd, AGameShownAs43HasA43WindowFromTheStart) {
  const struct {
    const char* name;
    int width, height;  // the game as the script gives it
    int clickX, clickY;  // window coordinates below the game's own height
  } cases[] = {
      {"banner", 800, 200, 400, 450},
      {"21:9", 840, 360, 420, 500},
      {"3:4", 600, 800, 300, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame game;
    game.addFile("save.dat", "");
    const std::string w = std::to_string(c.width);
    game.addScript("script/0.txt", "loadSetting \"Maker\", \"Game\", 0\nscreen " + w + ", " + std::to_string(c.height) +
                                       ", " + w + ", 2\ndraw\n*wait\neventWait %0, %1, %2\n"
                                       "if (%0 == 256) goto *wait\ngetCursorPos %3, %4\nprint %3, \" \", %4\nend\n");
    ASSERT_TRUE(game.pack());
    const std::string size = w + "x" + std::to_string(c.width * 3 / 4);
    const std::string saved = "\r\nWindowWidth = " + w + "\r\nWindowHeight = " + std::to_string(c.width * 3 / 4) + "\r\n";
    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      std::filesystem::remove(game.gameFolder() + "/Information.txt");
      const GameRun run = runWithSettings(game, "VSyncWait=0",
                                          "click " + std::to_string(c.clickX) + " " + std::to_string(c.clickY));
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.out, std::to_string(c.clickX) + " " + std::to_string(c.clickY));
      // The window's client size as the log records it ("Dest0" is the window's rectangle).
      char dest[64];
      std::snprintf(dest, sizeof dest, "Dest0    0,    0, %4d, %4d", c.width, c.width * 3 / 4);
      EXPECT_TRUE(contains(run.log, dest)) << size << "\n" << run.log.substr(run.log.find("Src0"), 60);
      EXPECT_TRUE(contains(unpack(game.readFile("save/settinC.dat")), saved)) << size;
    }
  }
}

TEST(ScreenEndToEnd, ImpossibleScreenEndsCleanly) {
  GameRun run = runScript("screen 0, 0, 0, 2\nprint \"after\"\n");
  EXPECT_EQ(run.exitCode, 1) << run.err;  // an error ended the run
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.log.find("screen: the game size 0 x 0 cannot be shown"), std::string::npos) << run.log;
}

}  // namespace
