// Sprite motions as the engine binary plays them on the test clock (only `sleep` moves
// it): the picture after a motion, a fade-out, an endless chain ended by sp_ae, and the
// image switch's cross-fade with and without pixel shaders, each compared with the
// picture ImageMagick composes; a delayed cross-fade whose delay passed between two draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.h"

namespace {

// Draws and sleeps `step` ms until nothing in the sprites `from` to `to` moves (at most 200
// frames); prints the frame count.
std::string untilStill(int step = 20, int from = 0, int to = 999) {
  return "for %1, 1, 200\ndraw\nsleep " + std::to_string(step) + "\nsp_alv " + std::to_string(from) + ", " +
         std::to_string(to) + ", %2\nif (%2 == 0) break\nnext\nprint \"frames \", %1, \" \"\n";
}

class MotionGame : public testing::Test {
 protected:
  void SetUp() override {
    work_ = game_.root() + "/work/";
    shell("mkdir -p '" + work_ + "'");
    shell("convert -size 800x600 gradient:'#203040'-'#A0C0E0' PNG24:'" + work("bg.png") + "'");
    shell("convert -size 100x80 gradient:yellow-red PNG24:'" + work("a.png") + "'");
    shell("convert -size 100x80 gradient:lime-navy PNG24:'" + work("b.png") + "'");
    shell("convert -size 100x80 xc:white -fill black -draw 'rectangle 10,10 60,50' PNG24:'" + work("c.png") + "'");
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* n : {"bg.png", "a.png", "b.png", "c.png"})
      files.emplace_back(std::string("img/") + n, readWholeFile(work(n)));
    ASSERT_TRUE(game_.packData(files));
  }
  std::string work(const std::string& name) const { return work_ + name; }
  std::string shot() const { return game_.gameFolder() + "/o.png"; }
  // Background as sprite 9, the body, one last draw and a full shot as "o.png".
  GameRun run(const std::string& body, const std::string& settings = "") {
    game_.addScript("script/0.txt", "screen 800, 600, 800, 10\nsp 9, \"img/bg.png\", 0, 0\n" + body +
                                        "draw\nsetScreenShot 800, 600\nsaveScreenShot \"o.png\", 1, 24, 9, 0\nend\n");
    EXPECT_TRUE(game_.pack());
    GameRun result = runWithSettings(game_, "VSyncWait=0;TestClock=1000" + settings);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(fromCp932(result.log).find("Error"), std::string::npos) << fromCp932(result.log);
    return result;
  }
  // The background with a 100 x 80 image centred on (x, 300).
  std::string reference(const std::string& image, int x) {
    const std::string ref = work("ref_" + image + std::to_string(x) + ".png");
    shell("convert '" + work("bg.png") + "' '" + work(image) + "' -geometry +" + std::to_string(x - 50) +
          "+260 -composite PNG24:'" + ref + "'");
    return ref;
  }
  TestGame game_;
  std::string work_;
};

TEST_F(MotionGame, SpriteEndsExactlyWhereTheMotionEnds) {
  GameRun run = this->run("sp 1, \"img/a.png\", 0, 0\ndraw\nsp_ax 1, 300, 500, 0, 3, 256\n" + untilStill());
  EXPECT_TRUE(contains(run.out, "frames 26 ")) << run.out;  // 500 ms in 20 ms sleeps
  EXPECT_EQ(differingPixels(reference("a.png", 300), shot()), 0);
}

TEST_F(MotionGame, FadeOutLeavesTheBackground) {
  this->run("sp 1, \"img/a.png\", 0, 0\ndraw\nsp_aa 1, 0, 300, 0, 0, 256\n" + untilStill());
  EXPECT_EQ(differingPixels(work("bg.png"), shot()), 0);
}

TEST_F(MotionGame, EndlessChainRunsUntilEndedAtOnce) {
  GameRun run = this->run(
      "sp 1, \"img/a.png\", 0, 0\ndraw\nsp_ax 1, 300, 200, 0, 0, 0\nsp_ax 1, 500, 200, 0, 0, 1\n"
      "for %1, 1, 20\ndraw\nsleep 100\nnext\nsp_alv 0, 999, %2\nprint \"after2s \", %2, \" \"\n"
      "sp_ae 1\nsp_alv 1, 1, %2\nprint \"ended \", %2, \" \"\n");
  EXPECT_TRUE(contains(run.out, "after2s 1 ")) << run.out;
  EXPECT_TRUE(contains(run.out, "ended 0 ")) << run.out;
  EXPECT_EQ(differingPixels(reference("a.png", 500), shot()), 0);
}

TEST_F(MotionGame, CrossFadeEndsOnTheNewImageWithAndWithoutShaders) {
  const std::string body =
      "sp 1, \"img/a.png\", 0, 0\ndraw\nsp_st 1, \"img/b.png\", 0, 100, 80, 500, 0\n" + untilStill();
  for (const char* caps : {"", ";PixelShader=0"}) {
    this->run(body, caps);
    EXPECT_EQ(differingPixels(reference("b.png", 400), shot()), 0) << "settings " << caps;
  }
  // A second sp_st without a duration cuts the fade short and shows the newest image.
  GameRun cut = this->run(
      "sp 1, \"img/a.png\", 0, 0\ndraw\nsp_st 1, \"img/b.png\", 0, 100, 80, 500, 0\ndraw\nsleep 100\ndraw\n"
      "sp_st 1, \"img/c.png\", 0, 100, 80, 0, 0\nsp_alv 1, 1, %2\nprint \"cut \", %2, \" \"\n");
  EXPECT_TRUE(contains(cut.out, "cut 0 ")) << cut.out;
  EXPECT_EQ(differingPixels(reference("c.png", 400), shot()), 0);
}

TEST_F(MotionGame, DelayedSwitchWaitsThenFades) {
  GameRun run = this->run(
      "sp 1, \"img/a.png\", 0, 0\ndraw\nsp_st 1, \"img/b.png\", 0, 100, 80, 200, 300\ndraw\nsleep 100\ndraw\n"
      "sp_exist 1, %3\nprint \"exist \", %3, \" \"\n" + untilStill());
  EXPECT_TRUE(contains(run.out, "exist 2 ")) << run.out;
  EXPECT_EQ(differingPixels(reference("b.png", 400), shot()), 0);
  // Without a cross-fade the delayed switch is over before its first step (10 ms after its
  // start on this clock): it still switches.
  this->run("sp 1, \"img/a.png\", 0, 0\ndraw\nsp_st 1, \"img/b.png\", 0, 100, 80, 0, 310\ndraw\n" + untilStill());
  EXPECT_EQ(differingPixels(reference("b.png", 400), shot()), 0);
}

// A delayed cross-faded switch whose delay passed before the next draw plays from where the
// clock says at that draw: over (an image sprite and a movie sprite, delay 300) or half-way
// through its fade (delay 1300: 200 of its 402 ms, weight 127 of 256); drawn during its
// delay, it plays as before.
TEST_F(MotionGame, DelayedCrossFadePassedBeforeADrawIsWhereTheClockSays) {
  shell("convert -size 100x80 xc:'#E0E020' '" + work("y.jpg") + "'");
  shell(TestGame::packTool() + " movie '" + game_.gameFolder() + "/y.mjpg' --mjpg --size 100x80 --fps 1 '" +
        work("y.jpg") + "'");
  this->run(
      "sp 1, \"img/a.png\", 0, 0\nsp_xy 1, 200, 300\nsp_ani 2, \"y.mjpg\", 0, 0, 3, 0, 0\nsp_xy 2, 600, 300\n"
      "sp 3, \"img/a.png\", 0, 0\nsp_xy 3, 400, 300\ndraw\n"
      "sp_st 1, \"img/b.png\", 0, 100, 80, 400, 300\nsp_st 2, \"img/b.png\", 0, 100, 80, 400, 300\n"
      "sp_st 3, \"img/b.png\", 0, 100, 80, 400, 1300\ndraw\nsleep 1500\n");
  shell("convert '" + work("a.png") + "' '" + work("b.png") +
        "' -compose blend -define compose:args=49.6 -composite PNG24:'" + work("half.png") + "'");
  shell("convert '" + work("bg.png") + "' '" + work("b.png") + "' -geometry +150+260 -composite '" + work("b.png") +
        "' -geometry +550+260 -composite '" + work("half.png") + "' -geometry +350+260 -composite PNG24:'" +
        work("ref_delayed.png") + "'");
  EXPECT_EQ(pixelDifference(work("ref_delayed.png"), shot(), "2%"), 0);
  // With draws during the delay the fade starts at its time and plays: 200 ms in, half-way.
  this->run(
      "sp 3, \"img/a.png\", 0, 0\nsp_xy 3, 400, 300\ndraw\nsp_st 3, \"img/b.png\", 0, 100, 80, 400, 300\n"
      "for %1, 1, 3\ndraw\nsleep 100\nnext\ndraw\nsleep 200\n");
  EXPECT_EQ(pixelDifference(reference("half.png", 400), shot(), "2%"), 0);
}

// Movies playing beside a motion and a fade leave the test clock to the script: their
// workers' waits (a kind 0 movie waiting for its start, kinds 1 and 2 for their next frames)
// do not move it, so both take their 26 frames of 20 ms and end where they should, and the
// clock moved by the script's sleeps alone.
TEST_F(MotionGame, MoviesBesideAMotionAndAFadeLeaveTheClockToTheScript) {
  shell("convert -size 64x64 xc:red '" + work("r.jpg") + "' && convert -size 64x64 xc:blue '" + work("u.jpg") + "'");
  shell(TestGame::packTool() + " movie '" + game_.gameFolder() + "/m.mjpg' --mjpg --size 64x64 --fps 10 '" +
        work("r.jpg") + "' '" + work("u.jpg") + "'");
  std::string movies;
  for (const int kind : {0, 1, 2}) {
    const std::string n = std::to_string(kind + 2);
    // Off the screen: the picture is the motion's alone.
    movies += "sp_ani " + n + ", \"m.mjpg\", 0, 0, " + std::to_string(kind) + ", 0, " + (kind == 0 ? "400" : "0") +
              "\nsp_xy " + n + ", -500, -500\n";
  }
  GameRun run = this->run("sp 5, \"img/a.png\", 0, 0\nsp 6, \"img/b.png\", 0, 0\n" + movies +
                          "draw\ntimeGetTime %5\nsp_ax 5, 300, 500, 0, 3, 256\nsp_aa 6, 0, 500, 0, 3, 256\n" +
                          untilStill(20, 5, 6) + "timeGetTime %6\ncal %6 = %6 - %5\nprint \"clock \", %6\n");
  EXPECT_TRUE(contains(run.out, "frames 26 clock 520")) << run.out;
  EXPECT_EQ(differingPixels(reference("a.png", 300), shot()), 0);
}

}  // namespace
