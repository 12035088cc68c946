// The text buffer in the engine binary: files loaded from the folder and from a data
// archive, edited, sorted and saved back byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/game_fixture.h"
#include "e2e/script_rows.h"

namespace {

TEST(TextBufferGame, FilesRoundTripAndEdit) {
  TestGame game;
  const std::string crlf = "first line\r\nsecond\r\nno ending";
  const std::string utf16 = std::string("\xFF\xFE" "a\0b\0\r\0\n\0c\0", 12);
  game.addFile("crlf.txt", crlf);
  game.addFile("utf16.txt", utf16);
  ASSERT_TRUE(game.packData({{"words/list.txt", "pear\n  Apple \r\npear\nfig\n"}}));
  game.addScript("script/0.txt",
                 "loadText 'crlf.txt', %1:print %1:print '|'\n"
                 "saveText 'out/crlf.txt'\n"
                 "loadText 'utf16.txt', %2:print %2:print '|'\n"
                 "saveText 'out/utf16.txt'\n"
                 "addText 'x', 0, 1\n"
                 "saveText 'out/utf16x.txt', 1\n"
                 "loadText 'words/list.txt', %3:print %3:print '|'\n"
                 "sortText 0, 0, 3\n"
                 "getText $1, 1:print $1:print '|'\n"
                 "getText $1, 3:print $1:print '|'\n"
                 "insertText 'top', 1, 1\n"
                 "setText 'last', 4, 1\n"
                 "saveText 'out/words.txt', 0, 99, 'w'\n"
                 "getText $1, 5\n"
                 "clearText\n"
                 "saveText 'out/empty.txt'\n"
                 "loadText 'missing.txt', %3:print %3\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  // loadText counts lines, so the file whose last line has no ending gives 3 and the UTF-16 file
  // gives 2. The failed load of missing.txt leaves %3 at the 4 from the archive's list.
  EXPECT_EQ(run.out, "3|2|4|pear|Apple|4");
  // The file comes back byte for byte, with its CR LF endings, its unterminated last line and, for
  // the UTF-16 file, its byte-order mark all kept.
  EXPECT_EQ(game.readFile("out/crlf.txt"), crlf);
  EXPECT_EQ(game.readFile("out/utf16.txt"), utf16);
  EXPECT_EQ(game.readFile("out/utf16x.txt"), std::string("c\0x\n\0", 5));
  EXPECT_EQ(game.readFile("out/words.txt"), "top\r\npear\r\nfig\r\nlast\r\n");
  // saveText after clearText still creates the file, with no bytes in it.
  EXPECT_TRUE(std::filesystem::exists(game.gameFolder() + "/out/empty.txt"));
  EXPECT_EQ(game.readFile("out/empty.txt"), "");
  const std::string log = fromCp932(run.log);
  EXPECT_TRUE(contains(log, "行数の指定が範囲を超えています\r\nscript/0.txt[14] getText")) << log;
}

TEST(TextBufferGame, FileListAndItsEntries) {
  TestGame game;
  for (const char* name : {"save/b.txt", "save/a.txt", "save/c.dat", "save/sub/d.txt"}) game.addFile(name, "");
  game.addScript("script/0.txt",
                 "setFileList 'save', '*.txt', 0, %1:print %1:print '|'\n"
                 "getFileList $1, 0:print $1:print '|'\n"
                 "setFileList 'save', '*.txt', 11, %1:print %1:print '|'\n"
                 "getFileList $1, 2:print $1:print '|'\n"
                 "getFileList $1, 4:print $1\n"
                 "getFileList $1, 5\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  // With flag 0 only the two .txt files directly in save count, and entry 0 is save/a.txt. Flag 11
  // lists 5 entries, among them the file in the subfolder, and entry 5 is past the end.
  EXPECT_EQ(run.out, "2|save/a.txt|5|save/sub/d.txt|save/a.txt");
  EXPECT_TRUE(contains(fromCp932(run.log), "リストの範囲を超えています")) << fromCp932(run.log);
}

// Short calls run: missing flags and line numbers read as 0, a missing count variable is
// dropped. Only the line-range check reports.
TEST(TextBufferGame, ShortCallsRunAndDropMissingResults) {
  const std::vector<ScriptRow> rows = {
      {"addText 'x':addText 'y', 1:addText 'z', 0, 1:saveText 'short.txt':print 'saved'", "saved"},
      {"loadText 'short.txt':getText $1, 2:print $1", "yz"},
      {"insertText 'zz', 1, 1:sortText:getText $1, 1:print $1", "x"},
      {"setFileList '', 'short.*', 0:getFileList $1, 0:print $1", "./short.txt"},
      {"mid $1, 'kept', 0, -1:getText $1:print $1", "kept"},
  };
  TestGame game;
  const GameRun run = runRows(game, rows);
  // Row 1 wrote two lines, x and then y with z joined to it, each ended by CR LF, and the rows
  // after it read this file back.
  EXPECT_EQ(game.readFile("short.txt"), "x\r\nyz\r\n");
  const std::string log = fromCp932(run.log);
  EXPECT_FALSE(contains(log, "引数の数が不正です")) << log;
  // The fifth row's getText has no line number, which reads as 0 and is out of range, so it
  // reports and $1 keeps its text.
  EXPECT_TRUE(contains(log, "行数の指定が範囲を超えています\r\nscript/0.txt[5] getText")) << log;
}

}  // namespace
