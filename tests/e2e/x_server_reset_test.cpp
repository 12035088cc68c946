// Start-up on an X server that resets when its last client leaves (Xvfb, a bare xinit
// session): a connection made during the reset fails. Here the server ends instead of
// resetting, so that an engine that closes its only connection before it opens the next
// one cannot go on, every time rather than now and then.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

#include "game_fixture.h"
#include "x_server.h"

namespace {

TEST(XServerReset, TheEngineStartsOnAServerThatEndsWithItsLastClient) {
  if (shell("command -v Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
  TestGame game;
  const std::string work = game.root() + "/work/";
  shell("mkdir -p '" + work + "'");
  game.addScript("script/0.txt", "screen 160, 120, 160, 2\ndraw\nprint \"drawn\"\nend\n");
  ASSERT_TRUE(game.pack());
  std::string name;
  const pid_t server = startXServer(work, &name, "640x480", true);
  ASSERT_GT(server, 0);
  const pid_t engine = startEngineOnX(TestGame::engineBinary(), name, "ResolutionWindow=0;VSyncWait=0",
                                      game.gameFolder(), work + "engine.log");
  ASSERT_GT(engine, 0);
  // The engine ends by itself (the script's end, or a failed start); a hang is killed by
  // the start guard of startProgram.
  int status = 0;
  waitpid(engine, &status, 0);
  stopProgram(server);
  const std::string log = readWholeFile(work + "engine.log");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << log;
  EXPECT_TRUE(contains(log, "drawn")) << log;
  EXPECT_FALSE(contains(log, "RegisterClass")) << log;
}

}  // namespace
