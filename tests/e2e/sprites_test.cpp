// Images from a data archive into sprites: what sp, sp_cut and layered specs load,
// checked by saving the sprite with sp_sv and comparing with ImageMagick; sp_exist,
// img_gixy and the reports of missing, broken and untagged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.h"
#include "images/image.h"

namespace {

// A 32-bit pattern image written by the engine's own writer (format 1 PNG, 3 TLG, 4 TGA);
// holes: every fifth diagonal transparent.
bool writePattern(const std::string& path, int format, int width, int height, const char* base = "", int left = 0,
                  int top = 0, int mode = 0, bool holes = false) {
  // A failed allocation returns false, so each caller's ASSERT_TRUE stops the test before anything
  // is packed.
  Image* image = createImage(width, height, 32);
  if (!image) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Pixels with (x + y) % 5 == 0 become 0, which is fully transparent. For example (0,0),
      // (1,4) and (2,3) are holes.
      const bool hole = holes && (x + y) % 5 == 0;
      // The alpha byte is FF, red is x*7 and green is y*11, both masked to a byte, and blue is
      // x^y. For x=3, y=2 the pixel is 0xFF151601.
      image->pixels[y * width + x] =
          hole ? 0u : 0xFF000000u | uint32_t(x * 7 & 0xFF) << 16 | uint32_t(y * 11 & 0xFF) << 8 | uint32_t(x ^ y);
    }
  // The name field carries the base image's name for difference images. snprintf truncates to the
  // buffer and always terminates it.
  std::snprintf(image->name, sizeof image->name, "%s", base);
  image->left = left;
  image->top = top;
  image->mode = mode;
  // Only a return of exactly 1 counts as success. The image is freed whatever the result.
  const int ok = saveImage(path.c_str(), image, format, 32, format == 1 ? 6 : 1, 0);
  freeImage(&image);
  return ok == 1;
}

class SpriteGame : public testing::Test {
 protected:
  // Every test writes its sources and references into this folder under the game root, so it must
  // exist first.
  void SetUp() override { work_ = game_.root() + "/work/"; shell("mkdir -p '" + work_ + "'"); }
  std::string work(const std::string& name) const { return work_ + name; }
  // Packs the files of the work folder named in `names` under "img/".
  bool pack(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> files;
    // Each file is read into memory and stored under "img/", which is how the scripts address it.
    for (const std::string& n : names) files.emplace_back("img/" + n, readWholeFile(work(n)));
    return game_.packData(files);
  }
  GameRun run(const std::string& body) {
    // Every run replaces script/0.txt with the body framed by screen and end. A failed pack is
    // reported, but the run still goes ahead.
    game_.addScript("script/0.txt", "screen 640, 360, 640, 2\n" + body + "end\n");
    EXPECT_TRUE(game_.pack());
    return game_.run();
  }
  std::string out(const std::string& name) const { return game_.gameFolder() + "/" + name; }
  TestGame game_;
  std::string work_;
};

TEST_F(SpriteGame, EveryFormatLoadsAsItsDecodedSource) {
  // The 60% overall alpha and the half-transparent rectangle test that alpha survives loading and
  // saving.
  shell("convert -size 64x48 gradient:red-blue -alpha set -channel A -evaluate set 60% +channel "
        "-fill '#00FF0080' -draw 'rectangle 10,10 30,20' PNG32:'" + work("a.png") + "'");
  shell("convert -size 40x30 gradient:yellow-navy -quality 90 '" + work("c.jpg") + "'");
  shell("convert -size 33x17 plasma:fractal -seed 4 BMP3:'" + work("d.bmp") + "'");
  ASSERT_TRUE(writePattern(work("b.tlg"), 3, 50, 40));
  // The PNG copy of the same pattern is the reference for the TLG copy. The same holds for e.png
  // and the TGA below.
  ASSERT_TRUE(writePattern(work("b.png"), 1, 50, 40));
  ASSERT_TRUE(writePattern(work("e.tga"), 4, 21, 13));
  ASSERT_TRUE(writePattern(work("e.png"), 1, 21, 13));
  // Only the sources are packed. The PNG copies stay in the work folder as references.
  ASSERT_TRUE(pack({"a.png", "b.tlg", "c.jpg", "d.bmp", "e.tga"}));
  // d.bmp is named with a backslash. In sp_cut 7 the -1 x gives a centred cut: (64 - 20) / 2 = 22,
  // matching the +22 crop of the reference.
  GameRun run = this->run(
      "sp 1, \"img/a.png\", 0, 0\nsp_sv 1, \"a.png\", 1, 32, 9, 0\n"
      "sp 2, \"img/b.tlg\", 0, 0\nsp_sv 2, \"b.png\", 1, 32, 9, 0\n"
      "sp 3, \"img/c.jpg\", 0, 0\nsp_sv 3, \"c.png\", 1, 32, 9, 0\n"
      "sp 4, \"img\\d.bmp\", 0, 0\nsp_sv 4, \"d.png\", 1, 32, 9, 0\n"
      "sp 5, \"img/e.tga\", 0, 0\nsp_sv 5, \"e.png\", 1, 32, 9, 0\n"
      "sp_cut 6, \"img/a.png\", 0, 0, 5, 7, 20, 10\nsp_sv 6, \"cut.png\", 1, 32, 9, 0\n"
      "sp_cut 7, \"img/a.png\", 0, 0, -1, 7, 20, 10\nsp_sv 7, \"centred.png\", 1, 32, 9, 0\n"
      "sp 7, \"img/a.png\", 0, 0\nsp_sv 7, \"uncut.png\", 1, 32, 9, 0\n"
      "sp_exist 1, %0\nprint %0\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // sp_exist reports 2 for a loaded sprite, which is the only output expected.
  EXPECT_EQ(run.out, "2") << run.err << fromCp932(run.log);
  EXPECT_EQ(pixelDifference(work("a.png"), out("a.png")), 0);
  EXPECT_EQ(pixelDifference(work("b.png"), out("b.png")), 0);
  // The engine decodes with the floating-point inverse DCT.
  shell("convert -define jpeg:dct-method=float '" + work("c.jpg") + "' PNG24:'" + work("c-ref.png") + "'");
  EXPECT_EQ(pixelDifference(work("c-ref.png"), out("c.png")), 0);
  EXPECT_EQ(pixelDifference(work("d.bmp"), out("d.png")), 0);
  EXPECT_EQ(pixelDifference(work("e.png"), out("e.png")), 0);
  shell("convert '" + work("a.png") + "' -crop 20x10+5+7 +repage PNG32:'" + work("cut-ref.png") + "'");
  shell("convert '" + work("a.png") + "' -crop 20x10+22+7 +repage PNG32:'" + work("centred-ref.png") + "'");
  EXPECT_EQ(pixelDifference(work("cut-ref.png"), out("cut.png")), 0);
  EXPECT_EQ(pixelDifference(work("centred-ref.png"), out("centred.png")), 0);
  EXPECT_EQ(pixelDifference(work("a.png"), out("uncut.png")), 0);  // sp clears the clip
}

TEST_F(SpriteGame, DifferenceImageIsLaidOnItsBaseAndOverlaysStopAtTheFirstMissing) {
  shell("convert -size 80x60 gradient:orange-teal PNG32:'" + work("base.png") + "'");
  // diff.png names base.png and sits at 11,9. Its holes let the base show through, as the
  // composite at +11+9 in the reference does.
  ASSERT_TRUE(writePattern(work("diff.png"), 1, 30, 20, "base.png", 11, 9, 1, true));
  ASSERT_TRUE(writePattern(work("over.png"), 1, 10, 10, "", 50, 30, 1, true));
  // never.png follows missing.png in the chain, so the reference leaves it out. This shows that
  // overlays stop at the first missing file.
  ASSERT_TRUE(writePattern(work("never.png"), 1, 10, 10, "", 0, 0, 0));
  ASSERT_TRUE(pack({"base.png", "diff.png", "over.png", "never.png"}));
  GameRun run = this->run(
      "sp 1, \"img/diff.png\", 0, 0\nsp_sv 1, \"one.png\", 1, 32, 9, 0\n"
      "sp 2, \"img/diff.png?base.png?over.png?missing.png?never.png\", 0, 0\nsp_sv 2, \"two.png\", 1, 32, 9, 0\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  shell("convert '" + work("base.png") + "' '" + work("diff.png") + "' -geometry +11+9 -composite PNG32:'" +
        work("one-ref.png") + "'");
  shell("convert '" + work("one-ref.png") + "' '" + work("over.png") + "' -geometry +50+30 -composite PNG32:'" +
        work("two-ref.png") + "'");
  EXPECT_EQ(pixelDifference(work("one-ref.png"), out("one.png")), 0) << fromCp932(run.log);
  EXPECT_EQ(pixelDifference(work("two-ref.png"), out("two.png")), 0) << fromCp932(run.log);
}

TEST_F(SpriteGame, TagsExistenceAndBadFiles) {
  // The base name, the 12,34 offset and mode 4 make tags that img_gixy reads back as 12,34.
  ASSERT_TRUE(writePattern(work("tagged.tlg"), 3, 16, 16, "base.tlg", 12, 34, 4));
  ASSERT_TRUE(writePattern(work("plain.tlg"), 3, 16, 16));
  ASSERT_TRUE(writePattern(work("placed.tlg"), 3, 16, 16, "", 56, 78, 1));  // a whole picture with tags
  ASSERT_TRUE(writePattern(work("whole.png"), 1, 64, 64));
  const std::string whole = readWholeFile(work("whole.png"));
  // Half of a valid PNG makes a file that exists but cannot be decoded.
  writeWholeFile(work("cut.png"), whole.substr(0, whole.size() / 2));
  ASSERT_TRUE(pack({"tagged.tlg", "plain.tlg", "placed.tlg", "whole.png", "cut.png"}));
  // sp_exist gives 0 before any load and after each failed load, and 2 after whole.png. Sprite
  // 1000 is reported as invalid and also gives 0.
  GameRun run = this->run(
      "img_gixy \"img/tagged.tlg\", %1, %2\nprint %1, \",\", %2, \"|\"\n"
      "img_gixy \"img/plain.tlg\", %1, %2\nprint \"plain|\"\n"
      "sp_exist 3, %0\nprint %0, \"|\"\n"
      "sp 3, \"img/none.png\", 0, 0\nsp_exist 3, %0\nprint %0, \"|\"\n"
      "sp 3, \"img/cut.png\", 0, 0\nsp_exist 3, %0\nprint %0, \"|\"\n"
      "sp 3, \"img/whole.png\", 0, 0\nsp_exist 3, %0\nprint %0, \"|\"\n"
      "sp 1000, \"img/whole.png\", 0, 0\nsp_exist 1000, %0\nprint %0\n"
      "sp_sv 3, \"level.png\", 1, 32, 12, 0\n"
      "sp 4, \"img/placed.tlg\", 0, 0\nsp_gixy 4, %1, %2\nprint \"|\", %1, \",\", %2\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "12,34|plain|0|0|0|2|0|56,78");
  const std::string log = fromCp932(run.log);
  EXPECT_TRUE(contains(log, "img/plain.tlg タグの読み込みに失敗しました")) << log;
  // The missing file must be reported exactly once.
  EXPECT_EQ(occurrences(log, "img/none.png No such file or directory"), 1u) << log;
  EXPECT_TRUE(contains(log, "img/cut.png を読み込めませんでした")) << log;
  EXPECT_TRUE(contains(log, "1000 スプライト番号が不正です")) << log;
  EXPECT_TRUE(contains(log, "対応していない圧縮値です")) << log;
  EXPECT_EQ(pixelDifference(work("whole.png"), out("level.png")), 0);
}

}  // namespace
