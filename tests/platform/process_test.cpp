// Parameter splitting and file URLs for starting programs and documents.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <pthread.h>

#include <string>
#include <vector>

namespace {

TEST(SplitParameters, BlanksOutsideQuotesSeparate) {
  const struct {
    const char* text;
    std::vector<std::string> parts;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"a b", {"a", "b"}},
      {"  a\t\tb  ", {"a", "b"}},
      {"a \"b c\" d", {"a", "b c", "d"}},
      {"\"\"", {""}},                     // an empty quoted argument stays
      {"x\"y z\"w", {"xy zw"}},           // quotes inside a word join it
      {"\"open", {"open"}},               // an unclosed quote runs to the end
      {"-screen-width 640 -parentHWND 0 ", {"-screen-width", "640", "-parentHWND", "0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitParameters(c.text), c.parts) << c.text;
}

TEST(FileUrl, AbsolutePathsArePercentEncoded) {
  EXPECT_EQ(fileUrlOf("/tmp/a b/c%.txt"), "file:///tmp/a%20b/c%25.txt");
  EXPECT_EQ(fileUrlOf("/x/\xe8\xa1\xa8"), "file:///x/%E8%A1%A8");
  const std::string relative = fileUrlOf("docs");
  EXPECT_EQ(relative.rfind("file:///", 0), 0u);
  EXPECT_EQ(relative.substr(relative.size() - 5), "/docs");
}

// The engine ignores SIGXFSZ (and may block signals on its threads); a program it
// starts must see the defaults, or it would write cut files past a size limit.
TEST(StartProgram, ProgramsGetDefaultSignalsAndAnEmptyMask) {
  struct sigaction ignore {}, oldXfsz {}, oldPipe {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &oldXfsz);
  sigaction(SIGPIPE, &ignore, &oldPipe);
  sigset_t blocked, oldMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &blocked, &oldMask);
  // The child exits 0 only when SIGXFSZ (bit 24) and SIGPIPE (bit 12) are not ignored
  // and SIGTERM (bit 14) is not blocked.
  const int pid = platformStartProgram(
      "/bin/sh", {"-c",
                  "ign=$(awk '/^SigIgn/ {print $2}' /proc/self/status); "
                  "blk=$(awk '/^SigBlk/ {print $2}' /proc/self/status); "
                  "exit $(( (0x$ign & 0x1001000) != 0 || (0x$blk & 0x4000) != 0 ))"});
  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGXFSZ, &oldXfsz, nullptr);
  sigaction(SIGPIPE, &oldPipe, nullptr);
  ASSERT_GT(pid, 0);
  int exitCode = -1;
  ASSERT_EQ(platformWaitProgram(pid, 60000, &exitCode), 1);
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
