// Read-ahead jobs: the conditions, the thread and the wait.
#include "images/lookahead.h"

#include <thread>

#include "persist/settings_defaults.h"
#include "platform/clock.h"
#include "script/script.h"

namespace {

std::thread g_lookaheadThread;

bool lookaheadAllowed() { return !g_jumpMode && g_lookaHead != 0; }

// One read-ahead pass bounded by the deadline (0: none). The scan of the coming lines
// and the loads into the cache are not built yet.
void lookaheadPass(uint32_t) {}

}  // namespace

void runLookahead(uint32_t deadline) {
  if (!lookaheadAllowed()) return;
  setCommandName("lookahead");
  lookaheadPass(deadline);
}

void startLookaheadThread(LookaheadThreadJob* job) {
  if (!lookaheadAllowed() || g_lookaheadThread.joinable()) return;
  job->state = 1;
  g_lookaheadThread = std::thread([job] {
    const uint32_t budget = job->budget && *job->budget > 0 ? static_cast<uint32_t>(*job->budget) : 0;
    lookaheadPass(timeGetTime() + budget);
    job->state = -1;
  });
}

void waitLookaheadThread(LookaheadThreadJob* job, int (*pump)()) {
  if (!g_lookaheadThread.joinable()) return;
  while (job->state != -1) {
    if (pump && !pump()) break;
    platformSleep(1);
  }
  g_lookaheadThread.join();
}
