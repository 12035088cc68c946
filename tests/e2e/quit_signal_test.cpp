// SIGINT and SIGTERM end the run wherever the script is: in a loop that only draws, a long
// sleep, an effect, a loop waiting on a movie, an input wait. The engine tears down as after
// any quit (its settings file is written) and exits with 128 + the signal's number.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "game_fixture.h"
#include "x_server.h"

namespace {

// Waits up to 60 s for the child to end; its wait status, or -1 (it is then killed).
int awaitStatus(pid_t pid) {
  for (int i = 0; i < 600; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  stopProgram(pid);
  return -1;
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
    const std::string ready = game.gameFolder() + "/ready.txt";
    for (int i = 0; i < 600 && !std::filesystem::exists(ready); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(std::filesystem::exists(ready)) << readWholeFile(log);
    kill(engine, c.signal);
    const int status = awaitStatus(engine);
    ASSERT_TRUE(status != -1 && WIFEXITED(status)) << "not ended by the signal's request " << readWholeFile(log);
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << readWholeFile(log);
    EXPECT_TRUE(std::filesystem::exists(game.gameFolder() + "/save/settinC.dat"));
    EXPECT_FALSE(contains(readWholeFile(log), "after"));
  }
}

}  // namespace
