// The backlog in the engine binary: an entry's scene drawn again by getImgLog (against the
// picture ImageMagick composes), the report for too many sprites on a page, backlog text
// with ruby on two lines in a logsp sprite, and a message of many joined lines that
// overflows its backlog entry.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.h"

namespace {

GameRun runGame(TestGame& game, const std::string& script, const std::string& events = "") {
  game.addScript("script/0.txt", script);
  EXPECT_TRUE(game.pack());
  GameRun run = runWithSettings(game, "VSyncWait=0;TestClock=1000", events);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(contains(run.err, "AddressSanitizer") || contains(run.err, "runtime error")) << run.err;
  return run;
}

std::string shot(const std::string& name) {
  return "draw\nsetScreenShot 800, 600\nsaveScreenShot \"" + name + "\", 1, 24, 9, 0\n";
}

// Width, height and top-left corner of the ink in a crop of an image (ImageMagick trim).
struct Box {
  int w = 0, h = 0, x = -1, y = -1;
};
Box inkBox(const std::string& image, const std::string& crop) {
  std::istringstream in(shell("convert '" + image + "' -crop " + crop + " +repage -threshold 30% -trim -format '%w %h %X %Y' info:"));
  Box b;
  in >> b.w >> b.h >> b.x >> b.y;
  return b;
}

TEST(BacklogEndToEnd, ImageLogDrawsTheClosedSceneAgain) {
  TestGame game;
  const std::string work = game.root() + "/work/";
  shell("mkdir -p '" + work + "'");
  shell("convert -size 800x600 gradient:'#203040'-'#A0C0E0' PNG24:'" + work + "bg.png'");
  shell("convert -size 100x80 xc:'#E02020' PNG24:'" + work + "r.png'");
  shell("convert -size 60x40 xc:'#20C020' PNG24:'" + work + "g.png'");
  shell("convert -size 800x600 xc:'#102080' PNG24:'" + work + "bg2.png'");
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* n : {"bg.png", "bg2.png", "r.png", "g.png"}) files.emplace_back(std::string("img/") + n, readWholeFile(work + n));
  ASSERT_TRUE(game.packData(files));
  // The page closes over the background, r at (300, 300) and g at (500, 200); then the scene
  // changes (another background, r and g gone) and sprite 1 shows the entry's picture
  // (800 x 450, centred on the screen).
  std::string script =
      "screen 800, 600, 800, 10\n"
      "sp 999, \"img/bg.png\", 0, 0\n"
      "sp 5, \"img/r.png\", 0, 0\nsp_xy 5, 300, 300\n"
      "sp 6, \"img/g.png\", 0, 0\nsp_xy 6, 500, 200\n"
      "draw\nclearMess 0\n"
      "sp_d 5\nsp_d 6\nsp 999, \"img/bg2.png\", 0, 0\n"
      "getImgLog 1, 1\n" +
      shot("o.png");
  // Sixteen sprites on one page (the background and fifteen more) are one too many.
  for (int n = 100; n < 115; ++n) script += "sp " + std::to_string(n) + ", \"img/g.png\", 0, 0\n";
  script += "draw\nclearMess 0\nend\n";
  GameRun run = runGame(game, script);
  EXPECT_TRUE(contains(fromCp932(run.log), "バックログイメージの画像数が16です")) << fromCp932(run.log);
  EXPECT_FALSE(contains(fromCp932(run.log), "画像が読み込まれていません")) << fromCp932(run.log);
  // The scene in a 800 x 450 picture, on the new background at (0, 75).
  const std::string ref = work + "ref.png";
  shell("convert '" + work + "bg.png' -crop 800x450+0+0 +repage '" + work + "r.png' -geometry +250+260 -composite '" +
        work + "g.png' -geometry +470+180 -composite PNG24:'" + work + "log.png'");
  shell("convert '" + work + "bg2.png' '" + work + "log.png' -geometry +0+75 -composite PNG24:'" + ref + "'");
  const std::string got = game.gameFolder() + "/o.png";
  EXPECT_EQ(pixelDifference(ref, got, "1%"), 0)
      << shell("convert '" + got + "' -format '%[pixel:p{10,10}] %[pixel:p{10,300}] %[pixel:p{300,300}] %[pixel:p{10,590}]' info:");
}

TEST(BacklogEndToEnd, LogSpriteDrawsTwoLinesWithRuby) {
  TestGame game;
  // One message of two window lines (a "/" breaks the line) with a ruby group; closed, read
  // back and drawn at the backlog's spacing, beside the same text without the group.
  const GameRun run = runGame(
      game,
      "screen 800, 600, 800, 10\n"
      "setMessCreate 256, 64\n"
      "setMessXY 100, 480\nsetMessWH 20, 3, 26, 26, 0, 2\n"
      "setMessLog 10, 6, 26, 26, 0, 20\n"
      "ssp_set \"ＭＳ ゴシック\", 26, 0, 0xFFFFFF, 0xFFFFFF, 0\n"
      "setMessLine 0, 0\n"
      "{漢字/かんじ}の一行目/二行目の文\n"
      "\n"
      "clearMess 0\n"
      "漢字の一行目/二行目の文\n"
      "\n"
      "clearMess 0\n"
      "getLog 2, $0\nprint $0, \"|\"\n"
      "logsp 30, $0, 0, 0\nsp_xy 30, 200, 300\n"
      "getLog 1, $1\n"
      "logsp 31, $1, 0, 0\nsp_xy 31, 600, 300\n"
      "logsp_reset 30\n" +
          shot("o.png") + "end\n");
  EXPECT_TRUE(contains(fromCp932(run.out), "{漢字/かんじ}の一行目\f二行目の文")) << fromCp932(run.out);
  const std::string shotPath = game.gameFolder() + "/o.png";
  const Box ruby = inkBox(shotPath, "400x600+0+0"), plain = inkBox(shotPath, "400x600+400+0");
  ASSERT_GT(ruby.h, 0);
  ASSERT_GT(plain.h, 0);
  // Two lines 46 pixels apart (26 + 20): the ink spans more than one line and a half.
  EXPECT_GT(plain.h, 26 + 20 + 13);
  // The reading stands above the first line: the ink starts higher by about half a glyph.
  EXPECT_GE(plain.y - ruby.y, 8);
  EXPECT_LE(plain.y - ruby.y, 14);
  EXPECT_EQ(plain.y + plain.h, ruby.y + ruby.h);
}

TEST(BacklogEndToEnd, LongJoinedMessageIsCutInTheBacklog) {
  TestGame game;
  // Eighteen joined lines of 30 full-width characters: 1080 bytes of text and the breaks.
  std::string line;
  for (int i = 0; i < 30; ++i) line += "文";
  std::string lines;
  for (int i = 0; i < 18; ++i) lines += line + "\n";
  const GameRun run = runGame(game,
                              "screen 800, 600, 800, 10\n"
                              "setMessCreate 256, 64\n"
                              "setMessXY 20, 20\nsetMessWH 30, 20, 24, 24, 0, 2\n"
                              "setMessLine 0, 0\n" +
                                  lines.substr(0, lines.size() - 1) + "\\\n\n"
                                  "getLog 0, $0\nlen %1, $0\nprint \"length \", %1, \"|\"\n"
                                  "getLogLine 0, %2\nprint \"lines \", %2, \"|\"\n"
                                  "end\n");
  const std::string out = fromCp932(run.out);
  // The entry keeps 1023 bytes at most and ends on a whole character.
  std::istringstream in(out.substr(out.find("length ") + 7));
  int length = 0;
  in >> length;
  EXPECT_GT(length, 1000) << out;
  EXPECT_LE(length, 1023) << out;
}

}  // namespace
