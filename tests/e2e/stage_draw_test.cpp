// The stage as the engine binary draws it: sprites loaded from a data archive, drawn by
// priority and blend mode, taken with setScreenShot and saved with saveScreenShot, then
// compared with the same picture composed by ImageMagick.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.h"
#include "images/image.h"

namespace {

// An opaque pattern written by the engine's PNG writer with a Mode tag (5 multiply, 7 add).
bool writeTaggedPattern(const std::string& path, int width, int height, int mode) {
  Image* image = createImage(width, height, 32);
  if (!image) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image->pixels[y * width + x] = 0xFF000000u | uint32_t((x * 3 + 40) & 0xFF) << 16 |
                                     uint32_t((y * 5 + 90) & 0xFF) << 8 | uint32_t((x + y + 10) & 0xFF);
  image->mode = mode;
  const int ok = saveImage(path.c_str(), image, 1, 32, 6, 0);
  freeImage(&image);
  return ok == 1;
}

// An opaque one-pixel checkerboard: any sampling between two texels turns it grey.
bool writeChecker(const std::string& path, int width, int height) {
  Image* image = createImage(width, height, 32);
  if (!image) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->pixels[y * width + x] = (x + y) % 2 ? 0xFFFF8000u : 0xFF0040FFu;
  const int ok = saveImage(path.c_str(), image, 1, 32, 6, 0);
  freeImage(&image);
  return ok == 1;
}

class StageGame : public testing::Test {
 protected:
  void SetUp() override {
    work_ = game_.root() + "/work/";
    shell("mkdir -p '" + work_ + "'");
  }
  std::string work(const std::string& name) const { return work_ + name; }
  std::string out(const std::string& name) const { return game_.gameFolder() + "/" + name; }
  bool pack(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& n : names) files.emplace_back("img/" + n, readWholeFile(work(n)));
    return game_.packData(files);
  }
  // The script draws once and saves a shot of shotWidth x shotHeight as "o.png". Flag 8
  // keeps the 4:3 game out of the 16:9 crop of a shot.
  GameRun run(const std::string& body, int flags = 10, const char* shot = "800, 600") {
    game_.addScript("script/0.txt", "screen 800, 600, 800, " + std::to_string(flags) + "\n" + body +
                                        "draw\nsetScreenShot " + shot +
                                        "\nsaveScreenShot \"o.png\", 1, 24, 9, 0\nend\n");
    EXPECT_TRUE(game_.pack());
    return runWithSettings(game_, "VSyncWait=0");
  }
  TestGame game_;
  std::string work_;
};

TEST_F(StageGame, SpritesAreDrawnCentredByPriority) {
  shell("convert -size 300x200 gradient:red-blue PNG24:'" + work("s2.png") + "'");
  shell("convert -size 200x150 gradient:yellow-navy PNG24:'" + work("s1.png") + "'");
  shell("convert -size 100x80 gradient:lime-white PNG24:'" + work("s0.png") + "'");
  ASSERT_TRUE(pack({"s0.png", "s1.png", "s2.png"}));
  GameRun run = this->run("sp 0, \"img/s0.png\", 0, 0\nsp 1, \"img/s1.png\", 0, 0\nsp 2, \"img/s2.png\", 0, 0\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fromCp932(run.log).find("Error"), std::string::npos) << fromCp932(run.log);
  shell("convert -size 800x600 xc:black '" + work("s2.png") + "' -gravity center -composite '" + work("s1.png") +
        "' -gravity center -composite '" + work("s0.png") + "' -gravity center -composite PNG24:'" +
        work("ref.png") + "'");
  EXPECT_EQ(pixelDifference(work("ref.png"), out("o.png"), "1%"), 0);

  // A 4:3 game whose aspect may switch (no flag 8) keeps the top 16:9 part in its shots.
  GameRun cropped =
      this->run("sp 0, \"img/s0.png\", 0, 0\nsp 1, \"img/s1.png\", 0, 0\nsp 2, \"img/s2.png\", 0, 0\n", 2, "800, 450");
  EXPECT_EQ(cropped.exitCode, 0) << cropped.err;
  shell("convert '" + work("ref.png") + "' -crop 800x450+0+0 +repage PNG24:'" + work("top.png") + "'");
  EXPECT_EQ(pixelDifference(work("top.png"), out("o.png"), "1%"), 0);
}

TEST_F(StageGame, AddMultiplyAndHalfTransparentSpritesBlendOverTheBackground) {
  shell("convert -size 800x600 gradient:'#204060'-'#C0A080' PNG24:'" + work("bg.png") + "'");
  ASSERT_TRUE(writeTaggedPattern(work("add.png"), 320, 240, 7));
  ASSERT_TRUE(writeTaggedPattern(work("mul.png"), 240, 320, 5));
  shell("convert -size 160x120 gradient:white-black -alpha set -channel A -evaluate set 50% +channel PNG32:'" +
        work("half.png") + "'");
  ASSERT_TRUE(pack({"bg.png", "add.png", "mul.png", "half.png"}));
  GameRun run = this->run(
      "sp 3, \"img/bg.png\", 0, 0\nsp 2, \"img/add.png\", 0, 0\nsp 1, \"img/mul.png\", 0, 0\n"
      "sp 0, \"img/half.png\", 0, 0\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  shell("convert '" + work("bg.png") + "' '" + work("add.png") + "' -gravity center -compose Plus -composite '" +
        work("mul.png") + "' -gravity center -compose Multiply -composite '" + work("half.png") +
        "' -gravity center -compose Over -composite PNG24:'" + work("ref.png") + "'");
  EXPECT_EQ(pixelDifference(work("ref.png"), out("o.png"), "1%"), 0);
}

// Sprites drawn 1:1 land pixel for pixel, odd sizes about their centre included: no
// column or row of the image is blurred and none is added past its edges.
TEST_F(StageGame, OneToOneSpritesOfOddAndEvenSizesArePixelExact) {
  ASSERT_TRUE(writeChecker(work("odd.png"), 101, 51));
  ASSERT_TRUE(writeChecker(work("even.png"), 100, 50));
  ASSERT_TRUE(writeChecker(work("tall.png"), 20, 33));
  ASSERT_TRUE(pack({"odd.png", "even.png", "tall.png"}));
  GameRun run = this->run("sp 0, \"img/odd.png\", 0, 0\nsp 1, \"img/even.png\", 0, 0\nsp_xy 1, 200, 150\n"
                          "sp 2, \"img/tall.png\", 0, 0\nsp_xy 2, 650, 500\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The image's centre sits half a pixel up and left of the position, so an odd size
  // starts at the position minus its larger half.
  shell("convert -size 800x600 xc:black '" + work("odd.png") + "' -geometry +349+274 -composite '" + work("even.png") +
        "' -geometry +150+125 -composite '" + work("tall.png") + "' -geometry +640+483 -composite PNG24:'" +
        work("ref.png") + "'");
  EXPECT_EQ(pixelDifference(work("ref.png"), out("o.png")), 0);
}

// setMultiSample takes the highest count at or below the request that the device makes
// (4 on the software driver) and getMultiSample reads back the count in effect; with any
// count the picture is the one without samples, pixel for pixel, also along the slanted,
// scaled edges of a sprite turned 30 degrees at a place between pixels.
TEST_F(StageGame, MultiSamplingLeavesEveryPixelAsItIs) {
  shell("convert -size 200x120 gradient:white-navy PNG24:'" + work("w.png") + "'");
  ASSERT_TRUE(pack({"w.png"}));
  const std::string sprite = "sp 0, \"img/w.png\", 0, 0\nsp_wh 0, 150, 150\nsp_xy 0, 400.37, 300.61\nsp_rz 0, 30\n";
  GameRun run = this->run(
      "setMultiSample 64\ngetMultiSample %0\nsetMultiSample 3\ngetMultiSample %1\n"
      "setMultiSample 0\ngetMultiSample %2\nsetMultiSample 4\ngetMultiSample %3\n"
      "print %0, \" \", %1, \" \", %2, \" \", %3\n" + sprite);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(contains(run.log, "script/0.txt[")) << fromCp932(run.log);
  int high = 0, three = 0, off = -1, four = 0;
  ASSERT_EQ(std::sscanf(run.out.c_str(), "%d %d %d %d", &high, &three, &off, &four), 4) << run.out << run.err;
  EXPECT_EQ(four, 4);
  EXPECT_GE(high, 4);  // the most the device offers, up to 16
  EXPECT_LE(high, 16);
  EXPECT_GE(three, 1);  // 3 or a lower count; 1 is always there
  EXPECT_LE(three, 3);
  EXPECT_EQ(off, 0);
  shell("mv '" + out("o.png") + "' '" + work("sampled.png") + "'");

  GameRun plain = this->run(sprite);
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(pixelDifference(work("sampled.png"), out("o.png")), 0);
  // The sprite is drawn: 300 x 180 pixels over the black stage.
  shell("convert -size 800x600 xc:black PNG24:'" + work("black.png") + "'");
  EXPECT_GT(pixelDifference(work("black.png"), out("o.png")), 50000);
}

}  // namespace
