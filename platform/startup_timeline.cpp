// Start-up timeline marks (profiling only; see the header).
#include "platform/startup_timeline.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

double wallMs() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

bool g_on = false;
double g_origin = 0;  // wall-clock milliseconds of time 0

// Runs before every other static constructor of the executable: the shared libraries are
// loaded and relocated by then, our own static set-up has not begun.
__attribute__((constructor(101))) void startTimeline() {
  const char* setting = std::getenv("ENGINE_STARTUP_TIMELINE");
  if (!setting || !*setting) return;
  g_on = true;
  const double now = wallMs();
  const double launched = std::strtod(setting, nullptr) * 1e-6;
  // A launch time within the last minute counts; anything else ("1") starts here.
  g_origin = launched > now - 60000 && launched <= now ? launched : now;
  startupMark("shared libraries loaded");
}

}  // namespace

void startupMark(const char* step) {
  if (g_on) std::fprintf(stderr, "startup %8.2f %s\n", wallMs() - g_origin, step);
}
