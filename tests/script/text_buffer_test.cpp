// The text buffer: line splitting per encoding, the line commands and saving.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/crc.h"
#include "script/command_fixture.h"
#include "script/host/command_table.h"
#include "script/commands/commands_cp932.h"
#include "script/commands/text_buffer.h"
#include "script/core/variables.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// No byte-order mark gives encoding 0, FF FE gives 1 and FE FF gives 2. The mark stays at the
// front of the first line, and each line keeps its own ending bytes.
TEST(TextLines, SplitKeepsEndingsPerEncoding) {
  const struct {
    std::string bytes;
    uint16_t encoding;
    Lines lines;
  } cases[] = {
      {"", 0, {}},
      {"a\nb\r\nc", 0, {"a\n", "b\r\n", "c"}},
      {"a\n\n", 0, {"a\n", "\n"}},
      // "\x95\x5C" is one character; a line feed after a lead byte still ends the line.
      {"\x95\\\n\xB1\nz", 0, {"\x95\\\n", "\xB1\n", "z"}},
      {std::string("\xFF\xFE" "a\0\n\0b\0", 8), 1, {std::string("\xFF\xFE" "a\0\n\0", 6), std::string("b\0", 2)}},
      {std::string("\xFE\xFF\0a\0\n\0\n", 8), 2, {std::string("\xFE\xFF\0a\0\n", 6), std::string("\0\n", 2)}},
      // Only whole units at even offsets end a UTF-16 line.
      {std::string("\xFF\xFE\0\n\0x", 6), 1, {std::string("\xFF\xFE\0\n\0x", 6)}},
  };
  for (const auto& c : cases) {
    // The stale line and encoding 9 show that both outputs are overwritten, even for empty input.
    Lines lines{"stale"};
    uint16_t encoding = 9;
    splitTextLines(c.bytes, lines, encoding);
    EXPECT_EQ(encoding, c.encoding) << c.bytes;
    EXPECT_EQ(lines, c.lines) << c.bytes;
  }
}

// g_textBuffer and g_textBufferEncoding are globals shared by every text command, so each test
// empties them and resets the encoding to 0 before and after it runs.
class TextBufferTest : public WorkingFolderTest {
 protected:
  TextBufferTest() : WorkingFolderTest("text_buffer") {}
  void SetUp() override {
    WorkingFolderTest::SetUp();
    clearTextBuffers();
    g_textBufferEncoding = 0;
    *declareIntVariable("n") = -1;
    *declareStringVariable("s") = "old";
  }
  void TearDown() override {
    clearTextBuffers();
    g_textBufferEncoding = 0;
    WorkingFolderTest::TearDown();
  }
  static std::string strVar() { return *declareStringVariable("s"); }
};

// Each file is loaded and then saved unchanged into out/, which saveText has to create. Equal
// bytes show that line endings and byte-order marks survive the round trip.
TEST_F(TextBufferTest, LoadAndSaveRoundTrip) {
  const std::string files[] = {
      "",
      "one\r\ntwo\r\nthree",
      std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10),
      std::string("\xFE\xFF\0a\0\n", 6),
  };
  for (const std::string& bytes : files) {
    writeAll("in.txt", bytes);
    runCommand("loadText", "'in.txt', %n");
    runCommand("saveText", "'out/copy.txt'");
    EXPECT_EQ(readAll("out/copy.txt"), bytes);
  }
  EXPECT_EQ(takeReports(), "");

  // A missing file changes nothing, the count variable included.
  *declareIntVariable("n") = -5;
  // After the loop the buffer holds the last file, "\0a\0\n" after an FE FF mark, as one line with
  // encoding 2. The failed load leaves that state and %n as they were.
  runCommand("loadText", "'missing.txt', %n");
  EXPECT_EQ(*declareIntVariable("n"), -5);
  EXPECT_EQ(g_textBufferEncoding, 2);
  EXPECT_EQ(g_textBuffer.size(), 1u);
  takeReports();
}

TEST_F(TextBufferTest, SaveRangeAndModes) {
  // The range is a start index and an end index that is not included, so 1, 2 writes only "b\n".
  g_textBuffer = {"a\n", "b\n", "c\n"};
  runCommand("saveText", "'r.txt', 1, 2");
  EXPECT_EQ(readAll("r.txt"), "b\n");
  // Mode 'ab' appends bytes as they are: the earlier "b\n" stays, and "c\n" follows it because an
  // end of 99 is cut to the buffer's three lines.
  runCommand("saveText", "'r.txt', 2, 99, 'ab'");
  EXPECT_EQ(readAll("r.txt"), "b\nc\n");
  runCommand("saveText", "'t.txt', 0, 3, 'w'");  // text mode: line feeds become CR LF
  EXPECT_EQ(readAll("t.txt"), "a\r\nb\r\nc\r\n");
  // Mode 'a' appends in text mode, so "a\n" arrives as "a\r\n" after the earlier contents.
  runCommand("saveText", "'t.txt', 0, 1, 'a'");
  EXPECT_EQ(readAll("t.txt"), "a\r\nb\r\nc\r\na\r\n");
  runCommand("saveText", "'r.txt', 3, 1");  // an empty range writes an empty file
  EXPECT_EQ(readAll("r.txt"), "");
  const std::string longName(250, 'n');  // the temporary name must not outgrow it
  runCommand("saveText", "'" + longName + "', 0, 1");
  EXPECT_EQ(readAll(longName), "a\n");
  EXPECT_EQ(takeReports(), "");

  // Saving onto a folder, saving with an empty name, and saving where a plain file blocks the
  // needed folder all fail with a report. The report names the path, and the entry already there
  // is left as it was.
  fs::create_directory("folder");
  runCommand("saveText", "'folder'");
  EXPECT_NE(takeReports().find("folder "), std::string::npos);
  EXPECT_TRUE(fs::is_directory("folder"));
  runCommand("saveText", "''");
  EXPECT_NE(takeReports(), "");
  writeAll("blocker", "x");
  runCommand("saveText", "'blocker/inside.txt'");  // the folder cannot be made
  EXPECT_NE(takeReports().find("blocker/"), std::string::npos);
  EXPECT_EQ(readAll("blocker"), "x");
}

// A save that fails half-way (here: the file-size limit) leaves the previous file whole
// and no temporary file behind.
TEST_F(TextBufferTest, FailedSaveKeepsThePreviousFile) {
  // 2000 lines of 64 bytes make 128000 bytes, far past the 4096-byte limit, so both the overwrite
  // and the append fail part-way.
  writeAll("keep.txt", "previous contents\n");
  g_textBuffer.assign(2000, std::string(63, 'x') + "\n");
  withFileSizeLimit(4096, [] {
    runCommand("saveText", "'keep.txt'");
    runCommand("saveText", "'keep.txt', 0, 2000, 'ab'");
  });
  EXPECT_NE(takeReports().find("keep.txt "), std::string::npos);
  EXPECT_EQ(readAll("keep.txt"), "previous contents\n");
  int entries = 0;
  // Any entry other than keep.txt would be a leftover temporary file, whatever its name.
  for (const auto& e : fs::directory_iterator(".")) entries += e.path().filename() != "keep.txt";
  EXPECT_EQ(entries, 0);
}

TEST_F(TextBufferTest, LineCommands) {
  // Line numbers count from 1. getText with only an index gives "abc" from "  abc\r\n", and a
  // third argument of 1 returns the line whole.
  g_textBuffer = {"  abc\r\n", "b\r\n"};
  runCommand("getText", "$s, 1");
  EXPECT_EQ(strVar(), "abc");
  runCommand("getText", "$s, 1, 1");
  EXPECT_EQ(strVar(), "  abc\r\n");
  // After the text comes the line, then a flag. A 1 in insertText's flag, or in addText's third
  // argument, adds an ending after the text; addText's second argument adds one before it. So
  // addText 'c', 1, 0 gives "\r\nc", with the ending "\r\n" at encoding 0.
  runCommand("insertText", "'a', 1, 1");
  runCommand("setText", "'B', 3, 0");
  runCommand("addText", "'c', 1, 0");
  EXPECT_EQ(g_textBuffer, (Lines{"a\r\n", "  abc\r\n", "B", "\r\nc"}));
  EXPECT_EQ(takeReports(), "");

  for (const char* bad : {"$s, 0", "$s, 5"}) {
    runCommand("getText", bad);
    EXPECT_NE(takeReports().find(kLineOutOfRange), std::string::npos) << bad;
  }
  runCommand("insertText", "'x', 5, 1");  // appending is addText's
  // Both bad edits are refused: the size stays 4, and $s keeps what the last good getText gave it.
  runCommand("setText", "'x', 0, 1");
  EXPECT_EQ(g_textBuffer.size(), 4u);
  EXPECT_EQ(strVar(), "  abc\r\n");
  EXPECT_NE(takeReports(), "");
  runCommand("addText", "'x', 1");  // a missing flag reads as 0: no ending after
  EXPECT_EQ(g_textBuffer.back(), "\r\nx");
  EXPECT_EQ(takeReports(), "");
  g_textBuffer.pop_back();

  // The ending follows the loaded file's encoding.
  g_textBufferEncoding = 1;
  runCommand("addText", "'x', 0, 1");
  // At encoding 1 the ending is a UTF-16LE line feed, "\n\0", not CR LF.
  EXPECT_EQ(g_textBuffer.back(), std::string("x\n\0", 3));
  runCommand("clearText", "");
  EXPECT_TRUE(g_textBuffer.empty());
  // clearText empties the lines but keeps the encoding.
  EXPECT_EQ(g_textBufferEncoding, 1);
}

TEST_F(TextBufferTest, Sorting) {
  // The arguments are start, an end that is not included (0 meaning the end of the buffer) and a
  // mode. Mode 0 sorts ascending by byte, so "B" comes before "a"; 1 also drops duplicates; 2
  // sorts descending; 3 sorts descending and drops duplicates. In "2, 4, 2" only "B" and "b" are
  // swapped.
  const Lines start = {"d\n", "b\n", "B\n", "b\n", "a\n"};
  const struct {
    const char* args;
    Lines expected;
  } cases[] = {
      {"0, 0, 0", {"B\n", "a\n", "b\n", "b\n", "d\n"}},
      {"0, 0, 3", {"d\n", "b\n", "a\n", "B\n"}},
      {"2, 4, 2", {"d\n", "b\n", "b\n", "B\n", "a\n"}},
      {"0, 0, 1", {"B\n", "a\n", "b\n", "d\n"}},
      {"4, 2, 0", start},  // a reversed range sorts nothing
  };
  for (const auto& c : cases) {
    g_textBuffer = start;
    runCommand("sortText", c.args);
    EXPECT_EQ(g_textBuffer, c.expected) << c.args;
  }
  // Mode 4 ignores case, so "C" sorts last while "A" and "a" tie and either may come first.
  g_textBuffer = {"b\n", "A\n", "a\n", "C\n"};
  runCommand("sortText", "0, 0, 4");
  EXPECT_EQ(g_textBuffer[3], "C\n");
  EXPECT_EQ(g_textBuffer[0] == "A\n" || g_textBuffer[0] == "a\n", true);
  EXPECT_EQ(takeReports(), "");
  // End 5 is past the four lines, so it is reported rather than cut to the size.
  runCommand("sortText", "0, 5, 0");
  EXPECT_NE(takeReports().find(kLineOutOfRange), std::string::npos);
}

TEST_F(TextBufferTest, FileListFillsAndAppends) {
  // The arguments are a folder ('' meaning the current one), a pattern, a flag and a count
  // variable. Flag 0 replaces the list, whose entries carry the "./" prefix. Flag 8 appends, so
  // the count goes from 2 to 3.
  for (const char* name : {"b.txt", "a.txt", "c.dat"}) writeAll(name, "");
  runCommand("setFileList", "'', '*.txt', 0, %n");
  EXPECT_EQ(*declareIntVariable("n"), 2);
  EXPECT_EQ(g_fileList, (Lines{"./a.txt", "./b.txt"}));
  runCommand("setFileList", "'./', '*.dat', 8, %n");
  EXPECT_EQ(*declareIntVariable("n"), 3);
  runCommand("getFileList", "$s, 2");
  EXPECT_EQ(strVar(), "./c.dat");
  runCommand("getFileList", "$s, 3");  // index equal to the size
  EXPECT_NE(takeReports().find(kListOutOfRange), std::string::npos);
  // A pattern that matches nothing, under flag 0, leaves the count at 0.
  runCommand("setFileList", "'', '*.none', 0, %n");
  EXPECT_EQ(*declareIntVariable("n"), 0);
}

}  // namespace
