// Crash-safe writes: the target is replaced whole or not at all, and no temporary file
// is left behind either way.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/safe_write.h"

namespace {

namespace fs = std::filesystem;

std::string readBack(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SafeWriteTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = testing::TempDir() + "safe_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir_ = tmpl + "/";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string at(const std::string& rel) const { return dir_ + rel; }
  // Entries in the folder: a leftover temporary file shows up here.
  size_t entries() const { return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }
  std::string dir_;
};

TEST_F(SafeWriteTest, ModesReplaceAppendAndUpdate) {
  struct Case {
    const char* mode;
    std::string before;  // "" for no file
    std::string data, after;
    int result;
  };
  const Case cases[] = {
      {"wb", "", "a\nb", "a\nb", 1},
      {"wb", "old contents", "new", "new", 1},
      {"w", "old", "x\ny\r\n", "x\r\ny\r\n", 1},
      {"ab", "head|", "tail", "head|tail", 1},
      {"a", "", "one\n", "one\r\n", 1},
      {"r+b", "abcdef", "XY", "XYcdef", 1},
      {"r+b", "", "XY", "", 0},
  };
  for (const Case& c : cases) {
    const std::string path = at("file.dat");
    fs::remove(path);
    if (!c.before.empty()) std::ofstream(path, std::ios::binary) << c.before;
    EXPECT_EQ(writeStringFileSafely(path.c_str(), c.data, c.mode), c.result) << c.mode << " " << c.before;
    EXPECT_EQ(readBack(path), c.after) << c.mode << " " << c.before;
    EXPECT_EQ(entries(), c.after.empty() && !c.result ? 0u : 1u) << c.mode;
  }
  EXPECT_EQ(writeFileSafely(at("bin.dat").c_str(), "\0\1\2", 3), 1);
  EXPECT_EQ(readBack(at("bin.dat")), std::string("\0\1\2", 3));
  EXPECT_EQ(copyFileSafely(at("bin.dat").c_str(), at("file.dat").c_str()), 1);
  EXPECT_EQ(readBack(at("file.dat")), std::string("\0\1\2", 3));
  // A missing folder, a folder as target and a missing source fail and change nothing.
  EXPECT_EQ(writeFileSafely(at("no/such/x.dat").c_str(), "x", 1), 0);
  fs::create_directory(at("folder"));
  EXPECT_EQ(writeFileSafely(at("folder").c_str(), "x", 1), 0);
  EXPECT_EQ(writeStringFileSafely(at("folder").c_str(), "x", "ab"), 0);
  EXPECT_EQ(copyFileSafely(at("missing").c_str(), at("file.dat").c_str()), 0);
  EXPECT_EQ(readBack(at("file.dat")), std::string("\0\1\2", 3));
  EXPECT_EQ(entries(), 3u);
}

// A file that must not replace another: made whole when nothing is there, refused with
// EEXIST (the file there unchanged, no temporary file left) when something is.
TEST_F(SafeWriteTest, NewFileNeverReplacesOne) {
  const std::string path = at("font.ttf");
  EXPECT_EQ(writeNewFileSafely(path.c_str(), "first", 5), 1);
  errno = 0;
  EXPECT_EQ(writeNewFileSafely(path.c_str(), "second", 6), 0);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(readBack(path), "first");
  fs::create_directory(at("folder"));
  EXPECT_EQ(writeNewFileSafely(at("folder").c_str(), "x", 1), 0);
  EXPECT_EQ(entries(), 2u);
}

// A write that fails part-way (the disk fills up: here a file-size limit) keeps the old
// file whole and removes the partial temporary file.
TEST_F(SafeWriteTest, FailurePartWayKeepsTheOldFile) {
  const std::string path = at("save.dat");
  std::ofstream(path, std::ios::binary) << "the previous save";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(1 << 20, 'x');
    const int a = writeFileSafely(path.c_str(), big.data(), big.size());
    const int b = writeStringFileSafely(path.c_str(), big, "ab");
    _exit(a == 0 && b == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readBack(path), "the previous save");
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
