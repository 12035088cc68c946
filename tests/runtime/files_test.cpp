// File-system helpers over code-page paths, in a temporary folder of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "runtime/files.h"
#include "runtime/paths.h"

namespace {

// "表" in Shift-JIS (second byte "\\") and in UTF-8.
const std::string kHyouSjis = "\x95\x5C";
// The UTF-8 spelling is the name that lands on disk when a path holds the Shift-JIS bytes.
const std::string kHyouUtf8 = "\xE8\xA1\xA8";

// Reads a whole host file as raw bytes. A missing file gives an empty string, because the stream
// fails and the two iterators meet at once.
std::string slurp(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes data in binary and truncates any earlier content, so tests see exactly the bytes given,
// with no line-end change.
void spit(const std::string& hostPath, const std::string& data) {
  std::ofstream(hostPath, std::ios::binary) << data;
}

// Each test gets a fresh folder from mkdtemp. dir_ always ends in "/", so at() can join relative
// names by plain concatenation.
class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = testing::TempDir() + "files_XXXXXX";
    // mkdtemp rewrites the six X characters in place, which is why the template string's own
    // buffer is passed.
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir_ = tmpl + "/";
  }
  // After each test the shell removes the whole folder, including any links and subfolders the
  // test made.
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string at(const std::string& rel) const { return dir_ + rel; }
  std::string dir_;
};

// getPathKind returns 1 for a folder, 0 for a file and -1 when nothing is there. A trailing slash
// or backslash is dropped before the check, but "/" alone is kept, and "" counts as missing.
TEST_F(FilesTest, PathKind) {
  mkdir(at("sub").c_str(), 0777);
  spit(at("f.txt"), "x");
  EXPECT_EQ(getPathKind(at("sub").c_str()), 1);
  EXPECT_EQ(getPathKind(at("sub/").c_str()), 1);
  EXPECT_EQ(getPathKind(at("sub\\").c_str()), 1);
  EXPECT_EQ(getPathKind(at("f.txt").c_str()), 0);
  EXPECT_EQ(getPathKind(at("missing").c_str()), -1);
  EXPECT_EQ(getPathKind("/"), 1);  // a single slash is tested unchanged
  EXPECT_EQ(getPathKind(""), -1);
}

// ensureFolder creates every folder above the last separator and nothing for the final component,
// so "data.bin" stays absent. It returns 0 when an existing file blocks a folder on the way.
TEST_F(FilesTest, EnsureFolderStopsAtTheFileName) {
  EXPECT_EQ(ensureFolder(at("save/one/data.bin").c_str()), 1);
  EXPECT_EQ(getPathKind(at("save/one").c_str()), 1);
  EXPECT_EQ(getPathKind(at("save/one/data.bin").c_str()), -1);
  EXPECT_EQ(ensureFolder(at("a\\b\\").c_str()), 1);  // backslashes separate too
  EXPECT_EQ(getPathKind(at("a/b").c_str()), 1);
  EXPECT_EQ(ensureFolder(""), 1);
  spit(at("plain"), "x");
  EXPECT_EQ(ensureFolder(at("plain/below/x").c_str()), 0);  // a file in the way
}

// toHostPath matches each component against what is on disk without regard to case and turns
// backslashes into slashes. This lets openHostFile and getPathKind find files however the caller
// spells them.
TEST_F(FilesTest, CaseInsensitiveFallbackPerComponent) {
  mkdir(at("Image").c_str(), 0777);
  mkdir(at("Image/BG").c_str(), 0777);
  spit(at("Image/BG/Sky.PNG"), "sky");
  EXPECT_EQ(toHostPath(at("image/bg/sky.png").c_str()), at("Image/BG/Sky.PNG"));
  EXPECT_EQ(toHostPath(at("IMAGE\\bg\\SKY.png").c_str()), at("Image/BG/Sky.PNG"));
  // A missing final component keeps its spelling below the resolved folders.
  EXPECT_EQ(toHostPath(at("image/bg/new.png").c_str()), at("Image/BG/new.png"));
  FILE* f = openHostFile(at("image/BG/sky.png").c_str(), "rb");
  ASSERT_TRUE(f);
  std::fclose(f);
  EXPECT_EQ(getPathKind(at("IMAGE/bg").c_str()), 1);
}

// writeStringFile is given a Shift-JIS name and creates the UTF-8 name on disk. listFiles converts
// back, so the listed name equals the name written.
TEST_F(FilesTest, CodePageNamesBecomeUtf8OnDisk) {
  std::string sjisName = at(kHyouSjis + ".txt");
  ASSERT_EQ(writeStringFile(sjisName.c_str(), "data", "wb"), 1);
  EXPECT_EQ(slurp(at(kHyouUtf8 + ".txt")), "data");
  std::vector<std::string> names = listFiles(dir_, "*.txt", 0, "/");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], sjisName);
}

// When the target exists, renameFile returns 0 and leaves both files as they were. Otherwise it
// returns 1 and moves the content, and the source is gone.
TEST_F(FilesTest, RenameNeverReplaces) {
  spit(at("a"), "A");
  spit(at("b"), "B");
  EXPECT_EQ(renameFile(at("a").c_str(), at("b").c_str()), 0);
  EXPECT_EQ(slurp(at("b")), "B");
  EXPECT_EQ(renameFile(at("a").c_str(), at("c").c_str()), 1);
  EXPECT_EQ(slurp(at("c")), "A");
  EXPECT_EQ(getPathKind(at("a").c_str()), -1);
}

// copyFileOverwrite replaces a longer target in full, so no tail of the old content survives, and
// a missing source gives 0. removeFile returns 1 once, then 0, and refuses folders.
TEST_F(FilesTest, CopyReplacesAndRemove) {
  spit(at("a"), "new");
  spit(at("b"), "old and longer");
  EXPECT_NE(copyFileOverwrite(at("a").c_str(), at("b").c_str()), 0);
  EXPECT_EQ(slurp(at("b")), "new");
  EXPECT_EQ(copyFileOverwrite(at("missing").c_str(), at("c").c_str()), 0);
  EXPECT_EQ(removeFile(at("b").c_str()), 1);
  EXPECT_EQ(removeFile(at("b").c_str()), 0);
  mkdir(at("d").c_str(), 0777);
  EXPECT_EQ(removeFile(at("d").c_str()), 0);  // folders are not files
}

// The second timespec is the modification time: 1700000000 s plus 123000000 ns gives 1700000000123
// ms, and the seconds form drops the fraction. A missing file reads as 0.
TEST_F(FilesTest, LastWriteTime) {
  spit(at("t"), "x");
  struct timespec times[2] = {{1000, 0}, {1700000000, 123000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, at("t").c_str(), times, 0), 0);
  EXPECT_EQ(getLastWriteMs(at("t").c_str()), 1700000000123ull);
  EXPECT_EQ(getLastWriteSec(at("t").c_str()), 1700000000ull);
  EXPECT_EQ(getLastWriteMs(at("missing").c_str()), 0u);
}

// Text modes "w" and "a" turn each lone "\n" into "\r\n" but leave an existing "\r\n" alone. "wb"
// writes bytes unchanged. A missing folder is not created, so that write fails with 0.
TEST_F(FilesTest, TextModeWritesCarriageReturns) {
  ASSERT_EQ(writeStringFile(at("t.txt").c_str(), "a\nb\r\nc", "w"), 1);
  ASSERT_EQ(writeStringFile(at("t.txt").c_str(), "\nd\n", "a"), 1);
  EXPECT_EQ(slurp(at("t.txt")), "a\r\nb\r\nc\r\nd\r\n");
  ASSERT_EQ(writeStringFile(at("b.bin").c_str(), "a\nb", "wb"), 1);
  EXPECT_EQ(slurp(at("b.bin")), "a\nb");
  EXPECT_EQ(writeStringFile(at("no/such/folder/x").c_str(), "a", "wb"), 0);
}

// The thirteen bytes split as one for readU8, four for readU32 in little-endian order and eight
// for readU64, leaving none. The last readU32 hits the end, returns 0 and sets the end-of-file
// flag.
TEST_F(FilesTest, LittleEndianReadersStopAtTheEnd) {
  spit(at("le"), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D", 13));
  FILE* f = openHostFile(at("le").c_str(), "rb");
  ASSERT_TRUE(f);
  EXPECT_EQ(readU8(f), 0x01u);
  EXPECT_EQ(readU32(f), 0x05040302u);
  EXPECT_EQ(readU64(f), 0x0D0C0B0A09080706ull);
  EXPECT_EQ(readU32(f), 0u);
  EXPECT_TRUE(std::feof(f));
  std::fclose(f);
}

// Adds a fixed tree with names that differ only in case, a nested folder, a hidden folder and a
// file whose name starts with a dot.
class ListingTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    for (const char* d : {"sub", "sub/deep", ".hidden", "Other"}) mkdir(at(d).c_str(), 0777);
    for (const char* f : {"B.png", "a.png", "c.txt", "sub/a.png", "sub/deep/z.png", ".hidden/h.png", ".dot.png"})
      spit(at(f), "x");
  }
};

// Plain results come in byte order, so "B.png" sorts before "a.png". Files in ".hidden" and
// ".dot.png" never appear, even with recursion.
TEST_F(ListingTest, FilesFlatRecursiveAndSorted) {
  const std::string A = at("B.png"), a = at("a.png");
  EXPECT_EQ(listFiles(dir_, "*.png", 0, "/"), (std::vector<std::string>{A, a}));  // byte order
  EXPECT_EQ(listFiles(dir_, "*.png", 1, "/"), (std::vector<std::string>{A, a, at("sub/a.png"), at("sub/deep/z.png")}));
  // Without a wildcard the recursion bit is ignored.
  EXPECT_EQ(listFiles(dir_, "a.png", 1, "/"), (std::vector<std::string>{a}));
  // Patterns match without regard to case, as game files are named.
  EXPECT_EQ(listFiles(dir_, "A.PNG", 0, "/"), (std::vector<std::string>{a}));
  // Flags 2 and 4 each put a.png ahead of B.png, and 6, which holds both, gives byte order back.
  EXPECT_EQ(listFiles(dir_, "*.png", 2, "/"), (std::vector<std::string>{a, A}));
  EXPECT_EQ(listFiles(dir_, "*.png", 4, "/"), (std::vector<std::string>{a, A}));
  EXPECT_EQ(listFiles(dir_, "*.png", 6, "/"), (std::vector<std::string>{A, a}));
  // "?" matches exactly one character, and "*.*" finds the three visible top-level files and
  // nothing with a leading dot.
  EXPECT_EQ(listFiles(dir_, "?.txt", 0, "/"), (std::vector<std::string>{at("c.txt")}));
  EXPECT_EQ(listFiles(dir_, "*.*", 0, "/").size(), 3u);
}

TEST_F(ListingTest, FolderArgumentForms) {
  // A folder without final separator gets one, chosen from the folder's own separators.
  std::string noSlash = dir_.substr(0, dir_.size() - 1);
  EXPECT_EQ(listFiles(noSlash, "c.txt", 0, ""), (std::vector<std::string>{at("c.txt")}));
  // A file passed as the folder is returned itself, whatever the pattern. listFolders on a file or
  // on a missing path gives an empty list.
  EXPECT_EQ(listFiles(at("c.txt"), "*.png", 1, "/"), (std::vector<std::string>{at("c.txt")}));
  EXPECT_TRUE(listFiles(at("missing"), "*", 0, "/").empty());
  EXPECT_TRUE(listFolders(at("c.txt"), "*", 0, "/").empty());
  EXPECT_TRUE(listFolders(at("missing"), "*", 0, "/").empty());
}

TEST_F(ListingTest, Folders) {
  EXPECT_EQ(listFolders(dir_, "*", 0, "/"), (std::vector<std::string>{at("Other"), at("sub")}));
  EXPECT_EQ(listFolders(dir_, "*", 1, "/"), (std::vector<std::string>{at("Other"), at("sub"), at("sub/deep")}));
}

// Links to folders still show up in listFolders, but recursion never enters them, so ".." and "."
// cannot make the walk loop or repeat files.
TEST_F(ListingTest, LinksToFoldersAreNotFollowed) {
  ASSERT_EQ(symlink("..", at("sub/up").c_str()), 0);
  ASSERT_EQ(symlink(".", at("sub/deep/self").c_str()), 0);
  EXPECT_EQ(listFiles(dir_, "*.png", 1, "/"), (std::vector<std::string>{at("B.png"), at("a.png"), at("sub/a.png"), at("sub/deep/z.png")}));
  EXPECT_EQ(listFolders(dir_, "*", 1, "/"),
            (std::vector<std::string>{at("Other"), at("sub"), at("sub/deep"), at("sub/deep/self"), at("sub/up")}));
}

TEST_F(ListingTest, NamesInRealCodePageOrLeftOut) {
  // A half-width katakana is one byte; a name CP932 cannot hold is left out of the list
  // (and a path that does not convert names nothing) instead of standing for another file.
  spit(at("\xEF\xBD\xB1.png"), "x");          // "ｱ.png"
  // The emoji name is left out of the list, and the katakana name comes back as the single byte
  // 0xB1.
  spit(at("smile\xF0\x9F\x98\x80.png"), "x");  // outside CP932
  EXPECT_EQ(listFiles(dir_, "*.png", 0, "/"), (std::vector<std::string>{at("B.png"), at("a.png"), at("\xB1.png")}));
  // A path whose bytes do not convert must name nothing: every call below fails, and the existing
  // file "bad" keeps its content.
  spit(at("bad"), "keep");
  EXPECT_EQ(getPathKind(at("bad\xFD.x").c_str()), -1);
  EXPECT_EQ(removeFile(at("bad\xFD.x").c_str()), 0);
  EXPECT_EQ(writeStringFile(at("bad\xFD.x").c_str(), "lost", "wb"), 0);
  EXPECT_EQ(ensureFolder(at("bad\xFD/x").c_str()), 0);
  EXPECT_EQ(slurp(at("bad")), "keep");
}

// Relative folders stay relative in the results. The current folder is restored before any check,
// so a failing expectation cannot leave the process elsewhere.
TEST_F(ListingTest, RelativeToTheCurrentFolder) {
  char saved[4096];
  ASSERT_TRUE(getcwd(saved, sizeof saved));
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  std::vector<std::string> names = listFiles("./", "*.png", 0, "/");
  char program[256];
  // getProgramFolder fills the caller's buffer, and the result is expected to be an existing
  // folder ending in "/".
  char* folder = getProgramFolder(program);
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"./B.png", "./a.png"}));
  ASSERT_TRUE(folder);
  EXPECT_EQ(std::string(folder).back(), '/');
  EXPECT_EQ(getPathKind(folder), 1);
}

}  // namespace
