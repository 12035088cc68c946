// File and folder commands in a scratch folder: copies, moves, deletes, existence tests
// and path parts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/crc.h"
#include "runtime/messages.h"
#include "script/archive/archive.h"
#include "script/command_fixture.h"
#include "script/host/command_table.h"
#include "script/commands/file_commands.h"
#include "script/core/variables.h"
#include "shell/shell.h"

namespace {

namespace fs = std::filesystem;

// Each test starts with %r at -1 and $s at "old", so a value other than these shows that a command
// stored a result.
class FileCommandTest : public WorkingFolderTest {
 protected:
  FileCommandTest() : WorkingFolderTest("file_commands") {}
  void SetUp() override {
    WorkingFolderTest::SetUp();
    *declareIntVariable("r") = -1;
    *declareStringVariable("s") = "old";
  }
  // Reads the variables back through the same declare calls that SetUp uses, which hand back the
  // stored value by pointer.
  static int32_t result() { return *declareIntVariable("r"); }
  static std::string text() { return *declareStringVariable("s"); }
};

TEST_F(FileCommandTest, CopyCreatesFoldersAndReplaces) {
  writeAll("a.txt", "A");
  // Neither x nor x/y exists yet: the copy has to create both folders before it writes z.txt.
  runCommand("copyFile", "'a.txt', 'x/y/z.txt', %r");
  EXPECT_EQ(result(), 1);
  EXPECT_EQ(readAll("x/y/z.txt"), "A");
  writeAll("b.txt", "BB");
  // Backslashes name the same file as slashes, and the existing target is replaced by the two-byte
  // contents.
  runCommand("copyFile", "'b.txt', 'x\\y\\z.txt', %r");
  EXPECT_EQ(result(), 1);
  EXPECT_EQ(readAll("x/y/z.txt"), "BB");
  runCommand("copyFile", "'b.txt', 'b.txt', %r");  // onto itself: the contents stay
  EXPECT_EQ(result(), 1);
  EXPECT_EQ(readAll("b.txt"), "BB");
  // A missing source gives 0 and leaves the target alone, and it is no reported error: the reports
  // stay empty.
  runCommand("copyFile", "'missing.txt', 'a.txt', %r");
  EXPECT_EQ(result(), 0);
  EXPECT_EQ(readAll("a.txt"), "A");
  EXPECT_EQ(takeReports(), "");

  runCommand("copyFile", "'a.txt', '', %r");
  EXPECT_NE(takeReports().find(kBadPath), std::string::npos);
  runCommand("copyFile", "'a.txt', 'a.txt/inside.txt', %r");  // a file stands where a folder must go
  EXPECT_NE(takeReports().find(kFolderNotCreated), std::string::npos);
  // Because the copy is refused, %r keeps the value that an earlier call left, which is 0.
  runCommand("copyFile", "'a.txt', 'c.txt', $s");  // a result it cannot deliver: nothing is done
  EXPECT_FALSE(fs::exists("c.txt"));
  EXPECT_NE(takeReports(), "");
  EXPECT_EQ(result(), 0);
}

TEST_F(FileCommandTest, FailedCopyKeepsTheTarget) {
  writeAll("big.bin", std::string(100000, 'b'));
  writeAll("target.bin", "old");
  // The 100000-byte copy cannot finish under a 4096-byte file size limit, so it fails partway
  // through the write.
  withFileSizeLimit(4096, [] { runCommand("copyFile", "'big.bin', 'target.bin', %r"); });
  EXPECT_EQ(result(), 0);
  EXPECT_EQ(readAll("target.bin"), "old");
  // Only big.bin and target.bin may remain, so the count must be exactly 2.
  const auto entries = std::distance(fs::directory_iterator("."), fs::directory_iterator());
  EXPECT_EQ(entries, 2);  // no temporary file left behind
}

TEST_F(FileCommandTest, MoveNeverReplaces) {
  writeAll("a.txt", "A");
  writeAll("b.txt", "B");
  runCommand("moveFile", "'a.txt', 'sub/dir/a2.txt', %r");
  EXPECT_EQ(result(), 1);
  EXPECT_FALSE(fs::exists("a.txt"));
  EXPECT_EQ(readAll("sub/dir/a2.txt"), "A");
  // The target already exists, so the move gives 0 and neither file changes.
  runCommand("moveFile", "'b.txt', 'sub/dir/a2.txt', %r");
  EXPECT_EQ(result(), 0);
  EXPECT_EQ(readAll("b.txt"), "B");
  EXPECT_EQ(readAll("sub/dir/a2.txt"), "A");

  runCommand("deleteFile", "'b.txt', %r");
  EXPECT_EQ(result(), 1);
  EXPECT_FALSE(fs::exists("b.txt"));
  runCommand("deleteFile", "'b.txt', %r");
  EXPECT_EQ(result(), 0);
  runCommand("deleteFile", "'sub', %r");  // folders are not deleted
  EXPECT_EQ(result(), 0);
  EXPECT_TRUE(fs::is_directory("sub"));
  EXPECT_EQ(takeReports(), "");
}

TEST_F(FileCommandTest, ExistFile) {
  writeAll("d/f.txt", "");
  // An empty archive entry under the hash of the path is enough for existFile to count the file,
  // whichever separator the name uses.
  g_dataFileIndex[crc64_hash("packed/only.txt")] = ArchiveEntry{};
  const struct {
    const char* name;
    int exists;
  } cases[] = {
      {"d/f.txt", 1}, {"d\\f.txt", 1}, {"D/F.TXT", 1}, {"d", 0}, {"d/g.txt", 0},
      {"packed/only.txt", 1}, {"packed\\only.txt", 1}, {"", 0},
  };
  for (const auto& c : cases) {
    runCommand("existFile", std::string("'") + c.name + "', %r");
    EXPECT_EQ(result(), c.exists) << c.name;
  }
  // The index is cleared so that the packed entry cannot affect the later checks or other tests.
  g_dataFileIndex.clear();
  // Above the game's resolution a high-resolution copy under "z/" counts.
  writeAll("z/hi.png", "");
  runCommand("existFile", "'hi.png', %r");
  EXPECT_EQ(result(), 0);
  // The scale is put back right after the call, so the rest of the run works at scale 1 whatever
  // the check finds.
  g_screenScale = 2.0f;
  runCommand("existFile", "'hi.png', %r");
  g_screenScale = 1.0f;
  EXPECT_EQ(result(), 1);
}

// Only the last dot starts the extension ("c.tar.gz" gives base "c.tar"), and a dot in a folder
// name ("dir.d/") gives none. The parent keeps its trailing separator.
TEST_F(FileCommandTest, PathParts) {
  const struct {
    const char* path;
    const char *base, *extension, *file, *parent;
  } cases[] = {
      {"a/b\\c.txt", "c", ".txt", "c.txt", "a/b/"},
      {"a\\b\\c.tar.gz", "c.tar", ".gz", "c.tar.gz", "a\\b\\"},
      {"name", "name", "", "name", ""},
      {"dir.d/name", "name", "", "name", "dir.d/"},
  };
  for (const auto& c : cases) {
    const std::string arg = std::string("'") + c.path + "', $s";
    runCommand("getBaseName", arg);
    EXPECT_EQ(text(), c.base) << c.path;
    runCommand("getExtensionName", arg);
    EXPECT_EQ(text(), c.extension) << c.path;
    runCommand("getFileName", arg);
    EXPECT_EQ(text(), c.file) << c.path;
    runCommand("getParentFolderName", arg);
    EXPECT_EQ(text(), c.parent) << c.path;
  }
  EXPECT_EQ(takeReports(), "");
  *declareStringVariable("s") = "kept";
  // An empty path is reported as kBadPath, and $s keeps "kept" because nothing is stored.
  runCommand("getBaseName", "'', $s");
  EXPECT_EQ(text(), "kept");
  EXPECT_NE(takeReports().find(kBadPath), std::string::npos);
}

}  // namespace
