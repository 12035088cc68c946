// Process entry: command-line options, the language flag and the engine run.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "runtime/log.h"
#include "runtime/messages.h"
#include "script/script.h"
#include "shell/shell.h"
#include "app/startup.h"

namespace {

constexpr char kVersionLine[] = "Amberlight Corvina Chapter engine 0.1\n";

}  // namespace

int runReportingOutOfMemory(int (*run)()) {
  try {
    run();
    return 1;
  } catch (const std::bad_alloc&) {
    reportError(kOutOfMemory);
    return 0;
  }
}

int engineMain(int argc, char** argv) {
  // A write past the file-size limit then fails with EFBIG like any other failed write,
  // is reported and keeps the old file, instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  g_commandLine.clear();
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--version") == 0) {
      std::fputs(kVersionLine, stdout);
      return 0;
    }
    // The game folder is the current folder: --game changes into it before anything else.
    if (i > 0 && std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
      if (chdir(argv[i + 1]) != 0) {
        std::fprintf(stderr, "--game %s: %s\n", argv[i + 1], std::strerror(errno));
        return 1;
      }
      ++i;
      continue;
    }
    if (std::strcmp(argv[i], "LC=0") == 0) g_useLocalLanguage = 0;
    g_commandLine.emplace_back(argv[i]);
  }
  const int finished = runReportingOutOfMemory(runScriptEngine);
  releaseCustomCursor();
  destroyWindows();
  std::fflush(stdout);
  return finished ? 0 : 1;
}
