// SIGINT and SIGTERM end the run wherever the script is: in a loop that only draws, a long
// sleep, an effect, a loop waiting on a movie, an input wait, in the own script, Lua or
// Squirrel. The engine tears down as after any quit (its settings file is written) and
// exits with 128 + the signal's number.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "game_fixture.h"
#include "x_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits until the deadline for the child to end; its wait status, or -1 (it is then killed).
int awaitStatus(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (Clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  stopProgram(pid);
  return -1;
}

int awaitStatus(pid_t pid) { return awaitStatus(pid, Clock::now() + std::chrono::seconds(60)); }

// Waits up to 60 s for a file the game writes once it is where the signal is to find it.
bool awaitFile(const std::string& path) {
  for (int i = 0; i < 600 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return std::filesystem::exists(path);
}

TEST(QuitSignal, EndsTheRunInEveryKindOfWait) {
  const struct {
    const char* name;
    const char* wait;  // script lines after the start, never ending by themselves
    int signal;
  } cases[] = {
      {"a draw loop", "*w\ndraw\ngoto *w\n", SIGTERM},
      {"a long sleep", "sleep 600000\n", SIGINT},
      {"a long effect", "effect 1, 600000, 0, \"\", 0, 0\n", SIGTERM},
      {"a loop over a playing movie", "sp_ani 1, \"m.mjpg\", 0, 0, 1, 0, 0\n*w\ndraw2\ngoto *w\n", SIGINT},
      {"an input wait", "*w\neventWait %0, %1, %2\ngoto *w\n", SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(c.signal));
    TestGame game;
    game.addFile("save.dat", "");  // the settings go to the game folder's save/
    ASSERT_TRUE(shell("cd '" + game.gameFolder() + "' && convert -size 64x64 xc:red red.jpg && '" +
                      TestGame::packTool() + "' movie m.mjpg --mjpg --size 64x64 --fps 2 red.jpg red.jpg")
                    .find("pack: movie") != std::string::npos);
    game.addScript("script/0.txt", std::string("loadSetting \"Maker\", \"Game\", 0\nscreen 320, 240, 320, 0\n"
                                               "draw\nsaveText 'ready.txt'\n") +
                                       c.wait + "print 'after'\n");
    ASSERT_TRUE(game.pack());
    const std::string log = game.root() + "/engine.log";
    const pid_t engine = startProgram(TestGame::engineBinary(), {}, {}, game.gameFolder(), log);
    ASSERT_GT(engine, 0);
    ASSERT_TRUE(awaitFile(game.gameFolder() + "/ready.txt")) << readWholeFile(log);
    kill(engine, c.signal);
    const int status = awaitStatus(engine);
    ASSERT_TRUE(status != -1 && WIFEXITED(status)) << "not ended by the signal's request " << readWholeFile(log);
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << readWholeFile(log);
    EXPECT_TRUE(std::filesystem::exists(game.gameFolder() + "/save/settinC.dat"));
    EXPECT_FALSE(contains(readWholeFile(log), "after"));
  }
}

// A Lua or Squirrel loop over a wait ends at its next engine call after the signal: the Lua
// or Squirrel run stops, the own script goes no further, and the engine tears down. A pcall
// or a try around the loop cannot keep it running. The games run side by side.
TEST(QuitSignal, EndsALuaOrSquirrelLoopInEveryKindOfWait) {
  const char* const luaStart = "saveFile('ready.txt', 0, 'x')\n";
  const char* const squirrelStart = "saveFile(\"ready.txt\", 0, \"x\");\n";
  const struct {
    const char* name;
    const char* file;  // a.lua or a.nut
    const char* loop;  // never ending by itself
    int signal;
  } cases[] = {
      {"Lua, eventWait and draw", "a.lua", "while true do eventWait() draw() end\n", SIGTERM},
      {"Lua, draw", "a.lua", "while true do draw() end\n", SIGINT},
      {"Lua, sleep", "a.lua", "while true do sleep(100) end\n", SIGTERM},
      {"Lua, an effect", "a.lua", "while true do effect(1, 600000, 0, '', 0, 0) end\n", SIGINT},
      {"Lua, pcall around the loop", "a.lua",
       "while true do pcall(function() while true do eventWait() draw() end end) end\n", SIGTERM},
      {"Squirrel, eventWait and draw", "a.nut", "while (true) { eventWait(); draw(); }\n", SIGINT},
      {"Squirrel, draw", "a.nut", "while (true) draw();\n", SIGTERM},
      {"Squirrel, sleep", "a.nut", "while (true) sleep(100);\n", SIGINT},
      {"Squirrel, an effect", "a.nut", "while (true) effect(1, 600000, 0, \"\", 0, 0);\n", SIGTERM},
      {"Squirrel, try around the loop", "a.nut",
       "while (true) { try { while (true) { eventWait(); draw(); } } catch (e) {} }\n", SIGINT},
  };
  constexpr size_t kCases = std::size(cases);
  std::unique_ptr<TestGame> games[kCases];
  pid_t engines[kCases] = {};
  for (size_t i = 0; i < kCases; ++i) {
    const auto& c = cases[i];
    games[i] = std::make_unique<TestGame>();
    TestGame& game = *games[i];
    const bool lua = std::string(c.file) == "a.lua";
    game.addFile("save.dat", "");  // the settings go to the game folder's save/
    game.addFile(c.file, std::string(lua ? luaStart : squirrelStart) + c.loop);
    game.addScript("script/0.txt", std::string("loadSetting \"Maker\", \"Game\", 0\nscreen 320, 240, 320, 0\ndraw\n") +
                                       (lua ? "loadLua" : "loadSqu") + " \"" + c.file + "\"\nprint 'after'\n");
    EXPECT_TRUE(game.pack()) << c.name;
    engines[i] = startProgram(TestGame::engineBinary(), {}, {}, game.gameFolder(), game.root() + "/engine.log");
    EXPECT_GT(engines[i], 0) << c.name;
  }
  for (size_t i = 0; i < kCases; ++i) {
    if (engines[i] <= 0) continue;
    EXPECT_TRUE(awaitFile(games[i]->gameFolder() + "/ready.txt"))
        << cases[i].name << ": " << readWholeFile(games[i]->root() + "/engine.log");
    kill(engines[i], cases[i].signal);
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  for (size_t i = 0; i < kCases; ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(c.signal));
    if (engines[i] <= 0) continue;
    const int status = awaitStatus(engines[i], deadline);
    const std::string log = readWholeFile(games[i]->root() + "/engine.log");
    if (status == -1 || !WIFEXITED(status)) {  // the others are still to be awaited
      ADD_FAILURE() << "not ended by the signal's request " << log;
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << log;
    EXPECT_TRUE(std::filesystem::exists(games[i]->gameFolder() + "/save/settinC.dat"));
    EXPECT_FALSE(contains(log, "after")) << log;
    EXPECT_FALSE(contains(log, "Error")) << log;  // the stop is no failure of the script
  }
}

}  // namespace
