// The console is the process's standard output; closing it points standard output at
// /dev/null (keeping the original), opening it gives the original back.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "runtime/log.h"

namespace {
int g_savedStdout = -1;
}

void closeConsole() {
  if (g_savedStdout >= 0) return;
  std::fflush(stdout);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  g_savedStdout = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (g_savedStdout >= 0) dup2(null, STDOUT_FILENO);
  close(null);
}

void openConsole() {
  if (g_savedStdout < 0) return;
  std::fflush(stdout);
  dup2(g_savedStdout, STDOUT_FILENO);
  close(g_savedStdout);
  g_savedStdout = -1;
}
