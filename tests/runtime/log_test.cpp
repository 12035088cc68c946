// The log "Information.txt", headless message boxes and the console switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/log.h"
#include "runtime/messages.h"
#include "runtime/paths.h"

namespace {

// Reads the log as raw bytes so that its CRLF line ends compare exactly.
std::string readLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test points g_dataFolder at its own temporary folder ending in "/". The offscreen video
// driver keeps message boxes headless, so they write to stderr instead.
class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // With no preset answer, the boxes return their default.
    unsetenv("ENGINE_MESSAGEBOX_ANSWER");
    std::string tmpl = testing::TempDir() + "log_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir_ = tmpl + "/";
    std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", dir_.c_str());
  }
  void TearDown() override {
    // g_logLimit and g_dataFolder are globals that other tests read, so both are reset here, the
    // limit to 64 MiB.
    g_logLimit = uint64_t{64} << 20;
    g_dataFolder[0] = 0;
    unsetenv("ENGINE_MESSAGEBOX_ANSWER");
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string dir_;
};

// Existing log content is kept. reportError appends and ends each message with "\r\n", and it also
// writes "Error: " and the message to stderr.
TEST_F(LogTest, ReportsAppendLinesAfterWhatIsThere) {
  std::ofstream(dir_ + "Information.txt", std::ios::binary) << "diagnostics\r\n";
  testing::internal::CaptureStderr();
  reportError("first");
  reportError("second\r\nline");
  std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(readLog(dir_ + "Information.txt"), "diagnostics\r\nfirst\r\nsecond\r\nline\r\n");
  EXPECT_NE(shown.find("Error: first"), std::string::npos);
}

TEST_F(LogTest, TheLogStopsAtItsLimitWithOneClosingLine) {
  const std::string closing = std::string(kLogLimitReached) + "\r\n";
  const std::string log = dir_ + "Information.txt";
  g_logLimit = 40;
  // With a 40-byte limit, three 12-byte lines make 36 bytes. The fourth would pass 40, so the
  // closing line is written once instead, and the fifth line adds nothing.
  for (int i = 0; i < 5; ++i) appendLogLine("0123456789");  // 12 bytes a line: three fit
  const std::string full = "0123456789\r\n0123456789\r\n0123456789\r\n" + closing;
  EXPECT_EQ(readLog(log), full);

  // A later run finds the log closed: another folder's full log, then this one again.
  const std::string other = dir_ + "other/";
  ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
  // A log that already ends in the closing line gets nothing more, even though it is over the
  // limit.
  std::ofstream(other + "Information.txt", std::ios::binary) << std::string(50, 'x') << closing;
  std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", other.c_str());
  appendLogLine("x");
  EXPECT_EQ(readLog(other + "Information.txt"), std::string(50, 'x') + closing);
  std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", dir_.c_str());
  appendLogLine("x");
  EXPECT_EQ(readLog(log), full);

  // A restarted log takes lines again; one over its limit without the closing line gets it once.
  ASSERT_TRUE(restartLog());
  appendLogLine("again");
  EXPECT_EQ(readLog(log), "again\r\n");
  // A 50-byte log that is over its limit but lacks the closing line gets that line on the first
  // append only.
  std::ofstream(log, std::ios::binary) << std::string(50, 'y');
  appendLogLine("y");
  appendLogLine("y");
  EXPECT_EQ(readLog(log), std::string(50, 'y') + closing);
}

// With an empty g_dataFolder the log lands in the current folder. The old folder is restored
// before the check.
TEST_F(LogTest, NoStorageFolderMeansTheCurrentFolder) {
  g_dataFolder[0] = 0;
  char saved[4096];
  ASSERT_TRUE(getcwd(saved, sizeof saved));
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  testing::internal::CaptureStderr();
  reportError("here");
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(readLog(dir_ + "Information.txt"), "here\r\n");
}

// The folder does not exist, so the log cannot be written, yet the message still reaches stderr.
TEST_F(LogTest, UnwritableLogStillShowsTheBox) {
  std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", (dir_ + "missing/").c_str());
  testing::internal::CaptureStderr();
  reportError("lost");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: lost"), std::string::npos);
}

TEST_F(LogTest, HeadlessBoxesGiveTheDefaultOrTheChosenAnswer) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(confirmYesNo("Quit?"), 0);  // no caller takes 0 for Yes
  EXPECT_EQ(confirmYesNoCancel("Save?", "", "No way"), 0);
  // When ENGINE_MESSAGEBOX_ANSWER is set, its value is returned instead of the default.
  setenv("ENGINE_MESSAGEBOX_ANSWER", "6", 1);
  EXPECT_EQ(confirmYesNo("Quit?"), 6);
  setenv("ENGINE_MESSAGEBOX_ANSWER", "2", 1);
  EXPECT_EQ(confirmYesNoCancel("Save?", "Yes!", "No!"), 2);
  showInformation("\x95\x5C");  // Shift-JIS text reaches the reader as UTF-8
  std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("Confirm: Quit?"), std::string::npos);
  EXPECT_NE(shown.find("Information: \xE8\xA1\xA8"), std::string::npos);
}

// Standard output is redirected to a file so the test can check which printf text gets through
// while the console is closed.
TEST(Console, ClosingHidesStandardOutput) {
  std::string path = testing::TempDir() + "console_out.txt";
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  dup2(file, STDOUT_FILENO);
  close(file);
  std::printf("shown1 ");
  closeConsole();
  std::printf("hidden ");
  closeConsole();  // closing twice keeps the real output for the next open
  openConsole();
  std::printf("shown2");
  openConsole();
  // The flush has to come before the descriptor is restored, or buffered text would miss the file.
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(readLog(path), "shown1 shown2");
  unlink(path.c_str());
}

}  // namespace
