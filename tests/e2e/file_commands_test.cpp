// File and folder commands in the engine binary: copies, moves, deletes and existence
// tests on the game folder and its data archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/game_fixture.h"
#include "e2e/script_rows.h"

namespace {

namespace fs = std::filesystem;

TEST(FileCommandsGame, CopyMoveDeleteAndExist) {
  TestGame game;
  game.addFile("a.txt", "AAA");
  game.addFile("b.txt", "BBB");
  game.addFile("dir/keep.txt", "keep");
  // packed/only.txt exists only inside the data archive, not as a file in the game folder.
  ASSERT_TRUE(game.packData({{"packed/only.txt", "inside"}}));
  game.addScript("script/0.txt",
                 "copyFile 'a.txt', 'x/y/a.txt', %1:print %1\n"
                 "copyFile 'b.txt', 'x/y/a.txt', %1:print %1\n"
                 "moveFile 'b.txt', 'moved/b.txt', %1:print %1\n"
                 "moveFile 'a.txt', 'x/y/a.txt', %1:print %1\n"
                 "deleteFile 'a.txt', %1:print %1\n"
                 "deleteFile 'a.txt', %1:print %1\n"
                 "print '|'\n"
                 "existFile 'packed/only.txt', %1:print %1\n"
                 "existFile 'packed\\only.txt', %1:print %1\n"
                 "existFile 'dir', %1:print %1\n"
                 "existFile 'dir\\keep.txt', %1:print %1\n"
                 "existFile 'nothing.txt', %1:print %1\n"
                 "print '|'\n"
                 "getParentFolderName 'a/b\\c.txt', $1:print $1:print ','\n"
                 "getBaseName 'a/b\\c.txt', $1:print $1:print ','\n"
                 "getExtensionName 'c.tar.gz', $1:print $1:print ','\n"
                 "getExtensionName 'dir.d/name', $1:print $1:print ','\n"
                 "getFileName 'x\\y\\z.bin', $1:print $1:print ','\n"
                 "getParentFolderName 'bare.txt', $1:print $1:print ','\n"
                 "copyFile 'dir/keep.txt', '', %1\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  // The first copy and the overwriting second copy give "11" and the move gives "1". Moving a.txt
  // onto the existing x/y/a.txt gives "0", so the file there keeps "BBB". The first delete gives
  // "1" and the second "0". The existence checks find the packed file with either slash but not
  // the folder "dir". The parent keeps its trailing slash, turned from a backslash, and only the
  // last extension is taken.
  EXPECT_EQ(run.out, "111010|11010|a/b/,c,.gz,,z.bin,,");
  EXPECT_EQ(game.readFile("x/y/a.txt"), "BBB");
  EXPECT_EQ(game.readFile("moved/b.txt"), "BBB");
  EXPECT_FALSE(fs::exists(game.gameFolder() + "/a.txt"));
  EXPECT_FALSE(fs::exists(game.gameFolder() + "/b.txt"));
  EXPECT_TRUE(fromCp932(run.log).find("正常にパスが読み込めませんでした\r\nscript/0.txt[20] copyFile") !=
              std::string::npos)
      << fromCp932(run.log);
}

// Short calls run and drop a result position that has no argument; a result argument that
// is given but names no variable still stops a copy. Only the path checks report.
TEST(FileCommandsGame, ShortCallsRunAndDropMissingResults) {
  const std::vector<ScriptRow> rows = {
      {"copyFile 'a.txt', 'x/a.txt':moveFile 'b.txt', 'y/b.txt':print 'copied'", "copied"},
      {"deleteFile 'x/a.txt':existFile 'y/b.txt':existFile2 'y/b.txt':print 'deleted'", "deleted"},
      {"getBaseName 'p/q.txt':getExtensionName 'q.txt':getFileName 'q.txt':getParentFolderName 'p/q':print 'parts'",
       "parts"},
      {"copyFile 'y/b.txt', 'z.txt', 5:print 'refused'", "refused"},
      {"mid $1, 'kept', 0, -1:getBaseName:print $1", "kept"},
  };
  TestGame game;
  game.addFile("a.txt", "AAA");
  game.addFile("b.txt", "BBB");
  const GameRun run = runRows(game, rows);
  // a.txt stays because only a copy was made; x/a.txt is gone because row 2 deleted it.
  EXPECT_EQ(game.readFile("a.txt"), "AAA");
  EXPECT_FALSE(fs::exists(game.gameFolder() + "/x/a.txt"));
  EXPECT_EQ(game.readFile("y/b.txt"), "BBB");
  EXPECT_FALSE(fs::exists(game.gameFolder() + "/z.txt"));
  const std::string log = fromCp932(run.log);
  EXPECT_FALSE(contains(log, "引数の数が不正です")) << log;
  EXPECT_TRUE(contains(log, "script/0.txt[4] copyFile")) << log;
  EXPECT_TRUE(contains(log, "正常にパスが読み込めませんでした\r\nscript/0.txt[5] getBaseName")) << log;
}

}  // namespace
