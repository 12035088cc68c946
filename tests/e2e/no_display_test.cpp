// With no display to reach (no SDL_VIDEODRIVER, DISPLAY or WAYLAND_DISPLAY) no box can be
// answered: reports go to standard error and the run goes on. SDL then starts its offscreen
// driver by itself, where a dialog window would wait for ever; each run here is stopped
// by its guard, so a wait fails the test instead of holding it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "game_fixture.h"
#include "x_server.h"

namespace {

// Runs program in folder with no display and no scripted box answers, its output and errors
// to logPath; its exit status, 128 + the signal's number when it was killed (a run still
// going at its guard), or -1.
int runWithoutDisplay(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                      const std::string& logPath) {
  const pid_t pid = startProgram(program, args,
                                 {{"SDL_VIDEODRIVER", ""},
                                  {"DISPLAY", ""},
                                  {"WAYLAND_DISPLAY", ""},
                                  {"ENGINE_MESSAGEBOX_ANSWER", ""},
                                  {"ENGINE_TEST_DIALOG", ""}},
                                 folder, logPath);
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A value the engine's reader would drop fails the packing tool, named, and no file is
// written: a build script sees that its value did not make it.
TEST(NoDisplay, PackSettingsNamesARefusedValueAndWritesNothing) {
  const struct {
    const char* pair;
    int status;
    const char* named;  // in the errors, or null when the file is written
  } cases[] = {
      {"PointWait=30", 0, nullptr},
      {"PointWait=300", 2, "PointWait = 300"},
      {"BgmVolume=9999999999", 2, "BgmVolume = 9999999999"},
      {"Integer=shipped=7,", 2, "Integer = shipped=7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pair);
    TestGame game;
    const std::string file = game.root() + "/out/settinC.dat", log = game.root() + "/pack.log";
    EXPECT_EQ(runWithoutDisplay(TestGame::packTool(), {"settings", file, c.pair}, game.root(), log), c.status)
        << readWholeFile(log);
    EXPECT_EQ(std::filesystem::exists(file), c.named == nullptr);
    if (c.named) {
      EXPECT_TRUE(contains(readWholeFile(log), c.named)) << readWholeFile(log);
    }
    EXPECT_FALSE(std::filesystem::exists(game.root() + "/Information.txt"));
  }
}

// The engine reports a settings value it cannot use on standard error and plays on to end.
TEST(NoDisplay, TheEngineReportsARefusedSettingAndRunsOn) {
  TestGame game;
  game.addFile("save.dat", "");
  // Written here: the packing tool refuses the value.
  game.addFile("save/settinC.dat", packText("TotalTime = 0\r\nPointWait = 300\r\n"));
  game.addScript("script/0.txt",
                 "loadSetting \"Maker\", \"Game\", 0\nscreen 320, 240, 320, 0\ndraw\nprint \"reached end\"\nend\n");
  ASSERT_TRUE(game.pack());
  const std::string log = game.root() + "/engine.log";
  EXPECT_EQ(runWithoutDisplay(TestGame::engineBinary(), {}, game.gameFolder(), log), 0) << readWholeFile(log);
  EXPECT_TRUE(contains(readWholeFile(log), "PointWait = 300 cannot be used")) << readWholeFile(log);
  EXPECT_TRUE(contains(readWholeFile(log), "reached end")) << readWholeFile(log);
}

}  // namespace
