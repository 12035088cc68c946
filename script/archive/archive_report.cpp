// The plain report and the archive readers' hook record.
#include "script/archive/archive_report.h"

#include <cstdio>

#include "runtime/log.h"

void errord(std::string message, int fatal) {
  if (!onMainThread()) return appendLogLine(message);
  if (fatal) {
    reportError(message);
  } else {
    message += '\n';
    writeConsole(message);
    std::fflush(stdout);
  }
}

const ArchiveHooks kDefaultArchiveHooks = {errord};
ArchiveHooks g_archiveHooks = kDefaultArchiveHooks;
