// The input wait: one pass that turns at most one window message, or a notice left by
// the window procedure, into one result.
#include "shell/input_wait.h"

#include <cstring>

#include "persist/settings_defaults.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/keycodes.h"
#include "platform/window.h"
#include "runtime/dbcs.h"
#include "script/script.h"
#include "shell/display_modes.h"
#include "shell/main_window.h"
#include "script/script.h"

int32_t g_cursorGameX = 0, g_cursorGameY = 0;
int g_noButtonHit = 1;
int g_cursorShown = 1;
int32_t g_lastCursorX = 0, g_lastCursorY = 0;
uint32_t g_lastCursorMove = 0;
uint32_t g_keepAwakeAt = 0;
int32_t g_wheelSum = 0;
int g_autoCheckToggle = 0;
int32_t g_btnNow = -1, g_btnPressed = -1;

namespace {

struct Result {
  int32_t* id;
  int32_t* code;
  int32_t* phase;
  void set(int32_t i, int32_t c, int32_t p) const {
    *id = i;
    *code = c;
    *phase = p;
  }
};

// The skip result: (-1, 1, 3) with skipping on; the message stays.
void skipResult(const Result& r) {
  r.set(-1, 1, 3);
  g_skipping = 1;
}

void consume() { g_pMsg->message = WM_NULL; }

bool windowActive() { return (g_systemActive & 2) != 0; }

// The cursor in game coordinates, through the rectangle the canvas is shown in.
void readCursorGamePos() {
  int32_t x = 0, y = 0;
  platformGetCursorClientPos(g_hWnd, &x, &y);
  GpuRect dst{0, 0, g_windowWidth, g_windowHeight};
  if (g_fullScreen && g_fullMode >= 1 && g_fullMode <= 4) dst = g_presentDstRects[g_fullMode];
  const int w = dst.right - dst.left, h = dst.bottom - dst.top;
  if (w <= 0 || h <= 0) return;
  g_cursorGameX = static_cast<int32_t>(static_cast<int64_t>(x - dst.left) * g_gameSize[0] / w);
  g_cursorGameY = static_cast<int32_t>(static_cast<int64_t>(y - dst.top) * g_gameSize[1] / h);
}

void hideIdleCursor() {
  if (g_cursorClear == 0) return;
  const uint32_t now = timeGetTime();
  if (g_cursorGameX != g_lastCursorX || g_cursorGameY != g_lastCursorY) {
    g_lastCursorX = g_cursorGameX;
    g_lastCursorY = g_cursorGameY;
    g_lastCursorMove = now;
    if (g_cursorShown == 0) {
      g_cursorShown = 1;
      platformShowCursor(true);
    }
  } else if (g_cursorShown == 1 && g_lastCursorMove + static_cast<uint32_t>(g_cursorClear) < now) {
    g_cursorShown = 0;
    platformShowCursor(false);
  }
}

std::string toCp932(const std::string& utf8) {
  if (utf8.empty()) return {};
  unsigned int length = static_cast<unsigned int>(utf8.size());
  char* bytes = utf8_to_sjis(utf8.c_str(), &length);
  std::string out = bytes ? std::string(bytes, length) : utf8;
  freeMemory(bytes);
  return out;
}

// Turns the message in the record into a result; false when it gives none.
bool examineMessage(const Result& r, int skipKeys, std::string* text) {
  WindowMessage& m = *g_pMsg;
  const uint32_t key = m.wParam & 0xFFFF;
  switch (m.message) {
    case WM_KEYDOWN:
      if (key == 0) return false;
      if (key == VK_RETURN) {
        r.set(g_btnNow, g_btnNow == -1 ? 13 : 1, 2);
        consume();
        return true;
      }
      if (key == VK_CONTROL && skipKeys && windowActive()) {
        skipResult(r);
        return true;
      }
      if (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT) {
        // Arrow keys move between buttons; with no buttons they do nothing.
        return false;
      }
      r.set(g_btnNow, static_cast<int32_t>(key), 2);
      consume();
      return true;
    case WM_KEYUP:
      if (key == 0) return false;
      if (key == VK_RETURN) {
        r.set(g_btnNow, g_btnNow == -1 ? 13 : 1, 3);
        consume();
        g_btnNow = -1;
        g_skipping = g_skipMode;
        return true;
      }
      if (key == VK_CONTROL) g_skipping = 0;
      r.set(g_btnNow, static_cast<int32_t>(key), 3);
      consume();
      return true;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      if (key != VK_F10) return false;
      r.set(g_btnNow, VK_F10, m.message == WM_SYSKEYDOWN ? 2 : 3);
      consume();
      return true;
    case WM_LBUTTONDOWN:
      g_btnPressed = g_btnNow;
      r.set(g_btnNow, 1, 2);
      consume();
      return true;
    case WM_LBUTTONUP:
      if (g_btnNow != g_btnPressed) return false;  // press and release over different buttons
      r.set(g_btnNow, 1, 3);
      consume();
      g_btnNow = -1;
      g_skipping = g_skipMode;
      return true;
    case WM_RBUTTONDOWN:
      r.set(-1, 2, 2);
      consume();
      return true;
    case WM_RBUTTONUP:
      if (!g_skipMode && !g_autoMode) {
        r.set(-1, 2, 3);
        consume();
        return true;
      }
      if (g_modeChange == 0) {
        const int stopped = ((g_skipMode ? 2 : 0) | (g_autoMode ? 1 : 0));
        g_skipping = g_skipMode = g_autoMode = 0;
        g_alreadyReadAutoSkip &= 1;
        g_modeChange = stopped << 4 | 1;
      }
      consume();
      return false;
    case WM_MBUTTONDOWN:
      if (skipKeys) {
        skipResult(r);
        return true;
      }
      r.set(g_btnNow, 4, 2);
      consume();
      return true;
    case WM_MBUTTONUP:
      if (skipKeys) g_skipping = 0;
      r.set(g_btnNow, 4, 3);
      consume();
      return true;
    case WM_MOUSEWHEEL:
      if (g_wheelStep == 0) return false;
      g_wheelSum += m.wheelDelta;
      if (g_wheelSum >= g_wheelStep) {
        r.set(g_btnNow, 0, 5);
        consume();
        g_wheelSum = 0;
        return true;
      }
      if (g_wheelSum <= -g_wheelStep) {
        r.set(g_btnNow, 0, 4);
        consume();
        g_wheelSum = 0;
        g_skipping = g_skipMode;
        return true;
      }
      return false;
    case WM_DROPFILES:
      if (m.text.empty()) return false;
      if (text) {
        *text = toCp932(m.text);
        if (text->size() > 260) {
          // Cut at 260 bytes without splitting a double-byte character.
          size_t end = 0;
          while (end < 260) {
            const size_t step = g_leadByteSet[static_cast<uint8_t>((*text)[end])] ? 2 : 1;
            if (end + step > 260) break;
            end += step;
          }
          text->resize(end);
        }
      }
      r.set(kEventDropFile, kEventDropFile, kEventDropFile);
      consume();
      return true;
    default:
      return false;
  }
}

}  // namespace

void pollEvent(int32_t* id, int32_t* code, int32_t* phase, int skipKeys, std::string* text) {
  const Result r{id, code, phase};
  g_noButtonHit = 1;
  // An inactive window waits when the "SystemActive" setting asks for it.
  while ((g_systemActive & 2) == 0 && (g_systemActive & 1) != 0) {
    WindowMessage& m = *g_pMsg;
    if (platformPeekMessage(m)) {
      if (m.message == WM_QUIT) {
        g_quitRequest = 1;
        return;
      }
      dispatchMessage(m);
    }
    if (g_quitRequest) return;  // a destroyed window never becomes active again
    platformSleep(1);
    g_noButtonHit = 1;
  }

  if (windowActive()) {
    readCursorGamePos();
    hideIdleCursor();
    scrollZoomEdges();
    // Hovering over buttons comes with the button table.
  }

  if (g_powerSaver) {
    const uint32_t now = timeGetTime();
    if (g_keepAwakeAt < now) {
      g_keepAwakeAt = now + 30000;
      platformKeepAwake();
    }
  }

  if (g_noButtonHit == 1 && g_btnNow >= 0) {
    r.set(g_btnNow, 0, 0);
    g_btnNow = -1;
    return;
  }
  if (g_modeChange != 0) {
    r.set(kEventModeChange, g_modeChange >> 4, (g_modeChange & 7) - 1);
    g_modeChange = 0;
    return;
  }

  if (platformPeekMessage(*g_pMsg)) {
    if (g_pMsg->message == WM_QUIT) {
      g_quitRequest = 1;
      return;
    }
    dispatchMessage(*g_pMsg);
  }
  if (examineMessage(r, skipKeys, text)) return;

  // Notices, in this order. (The find dialog adds its own when it comes.)
  if (g_closeRequest) {
    r.set(kEventClose, kEventClose, g_closeRequest - 1);
    g_closeRequest = 0;
    return;
  }
  if (g_aspectChanges) {
    r.set(kEventAspect, kEventAspect, g_screenAspect);
    g_aspectChanges = 0;
    return;
  }
  if (g_skipMode || g_jumpMode) {
    skipResult(r);
    return;
  }
  if (g_fullScreenChanges) {
    r.set(kEventFullScreen, kEventFullScreen, g_fullScreen);
    g_fullScreenChanges = 0;
    return;
  }
  if (skipKeys && platformKeyHeld(VK_MBUTTON) && windowActive()) {
    skipResult(r);
    return;
  }
  if (g_autoMode && g_messRevealTime) {
    g_autoCheckToggle ^= 1;
    if (g_autoCheckToggle == 1 && g_messRevealTime < timeGetTime()) {
      r.set(kEventAutoReveal, kEventAutoReveal, 3);
      g_skipping = 0;
      return;
    }
  }
  if (g_copyDataReceived) {
    r.set(kEventCopyData, static_cast<int32_t>(g_commandLine.size()), 0);
    g_copyDataReceived = 0;
    return;
  }
  r.set(kEventNothing, kEventNothing, kEventNothing);
}

int pumpMessage() {
  if (!platformPeekMessage(*g_pMsg)) return 1;
  if (g_pMsg->message == WM_QUIT) return 0;
  dispatchMessage(*g_pMsg);
  return 1;
}
