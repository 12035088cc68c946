// The end of a run whose script code keeps running after a quit.
#include "platform/clock.h"
#include "script/core/line_loop.h"

namespace {

void keepRunning() {}

bool g_quitHeld = false;
uint32_t g_quitHeldSince = 0;

}  // namespace

const RunEndHooks kDefaultRunEndHooks = {keepRunning};
RunEndHooks g_runEndHooks = kDefaultRunEndHooks;

void endRunIfQuitHeld() {
  const uint32_t now = monotonicTime();  // a test clock may stand still
  if (!g_quitHeld) {
    g_quitHeld = true;
    g_quitHeldSince = now;
    return;
  }
  if (now - g_quitHeldSince <= kQuitHoldLimitMs) return;
  void (*endRunNow)() = g_runEndHooks.endRunNow;
  g_runEndHooks = kDefaultRunEndHooks;  // the teardown may meet script code again
  endRunNow();
}
