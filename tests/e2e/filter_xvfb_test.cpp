// The NearestNeighbor filter on a real X server: the engine's window on Xvfb, 320 x 240
// over a 160 x 120 game, read back from the server with ImageMagick's import, equals the
// game's picture enlarged by `convert -filter point -resize 200%`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "game_fixture.h"
#include "x_server.h"

namespace {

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
                 "screen 160, 120, 160, 2\nsp 0, \"image/pattern.png\", 0, 0\ndraw\n*idle\nsleep 1000\ngoto *idle\n");
  ASSERT_TRUE(game.pack());

  std::string name;
  const pid_t server = startXServer(work, &name);
  ASSERT_GT(server, 0);
  // Boxes are answered at once (their texts go to the log), and the start-up marks in the
  // log tell how far the engine came when the frame never shows.
  const pid_t engine = startEngineOnX(TestGame::engineBinary(), name,
                                      "Interpolation=1;ResolutionWindow=0;WindowWidth=320;WindowHeight=240;VSyncWait=0",
                                      game.gameFolder(), work + "engine.log", true, {{"ENGINE_STARTUP_TIMELINE", "1"}});
  ASSERT_GT(engine, 0);
  // The window is read until it shows the frame or the engine has ended (its guard ends a
  // hang): start-up under the sanitizers on a loaded machine is slow.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildGuardSeconds);
  std::string result;
  bool ended = false;
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    shell("import -display " + name + " -window root PNG24:'" + work + "screen.png'");
    // The window holds the fixed menu bar (20 pixels) above the picture.
    result = shell("(convert '" + work + "screen.png' -trim +repage PNG24:'" + work + "window.png' && identify -format "
                   "'%wx%h ' '" + work + "window.png' && convert '" + work + "window.png' -crop 320x240+0+20 +repage "
                   "PNG24:'" + work + "picture.png' && compare -metric AE '" + work + "picture.png' '" + work +
                   "expected.png' null:)");
    int status = 0;
    ended = waitpid(engine, &status, WNOHANG) == engine;
  } while (result != "320x260 0" && !ended && std::chrono::steady_clock::now() < deadline);
  // What was on the screen when the frame did not come: the windows and the last screen,
  // kept where the removed game folder does not take it along.
  std::string screen;
  if (result != "320x260 0") {
    screen = shell("DISPLAY=" + name + " xwininfo -root -tree");
    const char* build = std::getenv("ENGINE_BUILD_DIR");
    const std::string kept = std::string(build ? build : ".") + "/Testing/filter_xvfb_screen.png";
    screen += shell("cp '" + work + "screen.png' '" + kept + "' && echo 'last screen: " + kept + "'");
  }
  if (!ended) stopProgram(engine);
  stopProgram(server);
  const std::string log = readWholeFile(work + "engine.log");
  EXPECT_EQ(result, "320x260 0") << "engine's output:\n"
                                 << log << "Information.txt:\n"
                                 << game.readFile("Information.txt") << "screen:\n"
                                 << screen;
  // An error box is a failure even when the picture came after it.
  EXPECT_FALSE(contains(log, "Error: ")) << log;
}

}  // namespace
