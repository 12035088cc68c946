// The effect loop: a screen transition runs for its duration while messages are pumped;
// a close request, or (with "EffectCancel") Enter, Ctrl, a click or a wheel turn towards
// the player, cuts it short.
#include "graphics/present.h"
#include "graphics/transitions/transition_tables.h"
#include "settings/settings.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/keycodes.h"
#include "script/script.h"
#include "shell/cursor_position.h"
#include "shell/input_wait.h"
#include "shell/main_window.h"

void runEffectLoop(int effect, uint32_t duration, int param) {
  const uint32_t start = timeGetTime();
  bool pressArmed = false;
  int32_t wheelSum = 0;
  for (;;) {
    stepCursors();
    if (platformPeekMessage(*g_pMsg)) {
      if (g_pMsg->message == WM_QUIT) {
        g_quitRequest = 1;
        return;
      }
      dispatchMessage(*g_pMsg);
    }
    if (g_closeRequest) break;
    if (g_effectCancel) {
      const WindowMessage& m = *g_pMsg;
      const uint32_t key = m.wParam & 0xFFFF;
      if (m.message == WM_KEYDOWN && (key == VK_RETURN || key == VK_CONTROL)) break;
      if (m.message == WM_LBUTTONDOWN) pressArmed = true;
      if (m.message == WM_LBUTTONUP && pressArmed) break;
      if (m.message == WM_MOUSEWHEEL && g_wheelStep != 0) {
        wheelSum += m.wheelDelta;
        if (wheelSum >= g_wheelStep) wheelSum = 0;
        else if (wheelSum <= -g_wheelStep) return;  // leaves the message kind as it is
      }
    }
    // Read once after the pump: a frame never sees the total; the final frame after the
    // loop shows the end.
    const uint32_t elapsed = timeGetTime() - start;
    if (elapsed >= duration) break;
    g_pPresent(effect, elapsed, duration, param);
  }
  g_pMsg->message = WM_NULL;
}
