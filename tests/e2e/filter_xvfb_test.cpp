// The NearestNeighbor filter on a real X server: the engine's window on Xvfb, 320 x 240
// over a 160 x 120 game, read back from the server with ImageMagick's import, equals the
// game's picture enlarged by `convert -filter point -resize 200%`.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "game_fixture.h"

namespace {

std::string shell(const std::string& command) { return commandOutput(command + " 2>&1"); }

// Starts program with args and the environment changes (an empty value unsets) in
// folder, its output to logPath; the child's id, or -1. A child left running is killed
// after 120 s.
pid_t startProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& env, const std::string& folder,
                   const std::string& logPath) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (log < 0 || chdir(folder.c_str()) != 0) _exit(127);
  dup2(log, 1);
  dup2(log, 2);
  for (const auto& [name, value] : env) {
    if (value.empty()) unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  alarm(120);
  execvp(program.c_str(), argv.data());
  _exit(127);
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(FilterOnXServer, NearestNeighborAtTwiceTheSizeEqualsPointResize) {
  if (shell("command -v Xvfb").empty() || shell("command -v import").empty())
    GTEST_SKIP() << "Xvfb or ImageMagick's import is not installed";
  TestGame game;
  const std::string work = game.root() + "/work/";
  shell("mkdir -p '" + work + "'");
  // A pattern without black, so that the window stands out of the black screen.
  shell("convert -size 160x120 xc: -channel R -fx '0.1+0.8*((i%8)/8)' -channel G -fx '0.1+0.8*((j%6)/6)'"
        " -channel B -fx '0.1+0.8*(((i+j)%5)/5)' +channel PNG24:'" + work + "pattern.png'");
  shell("convert '" + work + "pattern.png' -filter point -resize 200% PNG24:'" + work + "expected.png'");
  ASSERT_TRUE(game.packData({{"image/pattern.png", readWholeFile(work + "pattern.png")}}));
  game.addScript("script/0.txt",
                 "screen 160, 120, 160, 2\nsp 0, \"image/pattern.png\", 0, 0\ndraw\nsleep 60000\nend\n");
  ASSERT_TRUE(game.pack());

  int display = 100 + static_cast<int>(getpid() % 800);
  while (exists("/tmp/.X11-unix/X" + std::to_string(display))) ++display;
  const std::string name = ":" + std::to_string(display);
  const pid_t server = startProgram("Xvfb", {name, "-screen", "0", "640x480x24", "-nolisten", "tcp"},
                                    {{"LD_PRELOAD", ""}}, work, work + "xvfb.log");
  ASSERT_GT(server, 0);
  for (int i = 0; i < 100 && !exists("/tmp/.X11-unix/X" + std::to_string(display)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const pid_t engine = startProgram(
      TestGame::engineBinary(), {},
      {{"DISPLAY", name},
       {"SDL_VIDEODRIVER", "x11"},
       {"ENGINE_TEST_SETTINGS", "Interpolation=1;ResolutionWindow=0;WindowWidth=320;WindowHeight=240;VSyncWait=0"}},
      game.gameFolder(), work + "engine.log");
  // The window is read until it shows the frame (start-up under the sanitizers is slow).
  std::string result;
  for (int i = 0; i < 120; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    shell("import -display " + name + " -window root PNG24:'" + work + "screen.png'");
    // The window holds the fixed menu bar (20 pixels) above the picture.
    result = shell("(convert '" + work + "screen.png' -trim +repage PNG24:'" + work + "window.png' && identify -format "
                   "'%wx%h ' '" + work + "window.png' && convert '" + work + "window.png' -crop 320x240+0+20 +repage "
                   "PNG24:'" + work + "picture.png' && compare -metric AE '" + work + "picture.png' '" + work +
                   "expected.png' null:)");
    if (result == "320x260 0") break;
  }
  stop(engine);
  stop(server);
  EXPECT_EQ(result, "320x260 0") << readWholeFile(work + "engine.log");
}

}  // namespace
