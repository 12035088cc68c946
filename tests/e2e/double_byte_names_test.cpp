// Names whose double-byte characters end in the byte of "\" (表, ソ, 能: 0x5C as their
// second byte) from the engine binary: the images load from the archive and the names
// stay whole, with "/" or "\" between folders; an image switch (sp_st, to the same size)
// loads them as well.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_fixture.h"

namespace {

TEST(DoubleByteNames, ImagesWhoseCharactersEndInTheBackslashByteLoad) {
  TestGame game;
  const std::string wide = game.root() + "/wide.png", flat = game.root() + "/flat.png";
  shell("convert -size 24x16 xc:red PNG32:'" + wide + "' && convert -size 40x8 xc:blue PNG32:'" + flat + "'");
  ASSERT_TRUE(game.packData({{"img/表示.png", readWholeFile(wide)}, {"img/ソ/能.png", readWholeFile(flat)}}));
  auto show = [](int n) {
    const std::string s = std::to_string(n);
    return "sp_exist " + s + ", %1\nsp_gsz " + s + ", %2, %3\nsp_gn " + s + ", $4\n" +
           "print %1, \" \", %2, \"x\", %3, \" \", $4, \"|\"\n";
  };
  game.addScript("script/0.txt", "screen 320, 240, 320, 2\n"
                                 "sp 19, \"img/表示.png\", 0, 0\n" + show(19) +
                                 "sp 20, \"img\\ソ\\能.png\", 0, 0\n" + show(20) +
                                 "sp_st 20, \"img\\表示.png\", 0, 40, 8, 0, 0\ndraw\n" + show(20) + "end\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fromCp932(run.out), "2 24x16 img/表示.png|2 40x8 img/ソ/能.png|2 40x8 img/表示.png|")
      << fromCp932(run.log);
}

}  // namespace
