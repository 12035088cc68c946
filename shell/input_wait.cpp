// The input wait: one pass that turns at most one window message, or a notice left by
// the window procedure, into one result.
#include "shell/input_wait.h"

#include <cstring>

#include "settings/settings.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/keycodes.h"
#include "platform/overlay.h"
#include "platform/window.h"
#include "runtime/dbcs.h"
#include "script/script.h"
#include "shell/buttons.h"
#include "shell/cursor_position.h"
#include "shell/display_modes.h"
#include "shell/find_dialog.h"
#include "shell/menu_strip.h"
#include "shell/main_window.h"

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

// Skipping that a held Ctrl or middle button started from their state (below): it ends as
// both are seen up, also where the release went elsewhere (to an open menu, another program).
bool g_heldSkips = false;

// Ctrl or the middle button held while the window is active and its input is the game's (no
// menu open, the find dialog without the keyboard). The X server sends no repeats of Ctrl,
// nor a button any: a message that comes while one is held would otherwise stop the
// skipping its press started.
bool heldSkips(int skipKeys) {
  // The state is read (each read pumps the events) only when it can start skipping or end it.
  const bool wanted = skipKeys && windowActive() && !overlayHasKeys();
  if (!wanted && !g_heldSkips) return false;
  const bool held = platformKeyHeld(VK_CONTROL) || platformKeyHeld(VK_MBUTTON);
  if (!held && g_heldSkips) {
    g_heldSkips = false;
    g_skipping = 0;
  }
  return held && wanted;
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

// Arrow keys move between the buttons: the cursor glides to the new one, and the old one
// (if any) reports that the cursor leaves it. A button whose direction bit is set takes
// the key itself.
bool arrowKey(const Result& r, uint32_t key) {
  if (g_buttonIds.empty() || cursorGlideRunning() || g_messWindowVisible == 2) return false;
  const int direction = key == VK_UP ? 1 : key == VK_DOWN ? 2 : key == VK_LEFT ? 4 : 8;
  const int32_t old = g_btnNow;
  const bool oldValid = old >= 0 && old < kButtonCount;
  if (oldValid && (g_buttons[old].directionKeys & direction)) {
    r.set(old, static_cast<int32_t>(key), 2);
    consume();
    return true;
  }
  const int32_t next = navigateButtons(direction);
  g_btnNow = next;
  if (next >= 0 && next < kButtonCount)
    setCursorPos(g_buttons[next].centreX, g_buttons[next].centreY, g_cursorMove * 4, 1);
  consume();
  if (old < 0) return false;
  g_btnNow = old;
  r.set(old, static_cast<int32_t>(key), 0);
  return true;
}

// The hover test: enter and leave events of the button under the cursor; true when it
// gives a result.
bool hoverButtons(const Result& r) {
  const int32_t hit = buttonAt(g_cursorGameX, g_cursorGameY);
  if (hit < 0) return false;
  g_noButtonHit = 0;
  if (g_btnNow == hit) return false;
  if (g_btnNow >= 0) {
    deleteTooltipTool();
    r.set(g_btnNow, 0, 0);
    g_btnNow = -1;
    return true;
  }
  const Button& b = g_buttons[hit];
  int32_t left = b.left, top = b.top, right = b.right, bottom = b.bottom;
  getDisplayPos(&left, &top);
  getDisplayPos(&right, &bottom);
  g_tooltipTool = TooltipTool{true, left, top, right, bottom, b.tooltip};
  refreshTooltip();
  g_btnNow = hit;
  r.set(hit, 0, 1);
  return true;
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
      if (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT) return arrowKey(r, key);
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
      if (key == VK_CONTROL) {
        g_skipping = 0;
        g_heldSkips = false;
      }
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
            const size_t step = isLeadByte((*text)[end]) ? 2 : 1;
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

  stepCursors();
  if (windowActive() && !cursorGlideRunning()) {
    getCursorPos(&g_cursorGameX, &g_cursorGameY);
    hideIdleCursor();
    scrollZoomEdges();
    if (hoverButtons(r)) return;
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

  if (platformPeekInputMessage(*g_pMsg)) {
    if (g_pMsg->message == WM_QUIT) {
      g_quitRequest = 1;
      return;
    }
    dispatchMessage(*g_pMsg);
  } else {
    // A frame the overlay asked for without any message (the menu bar's first, after the
    // window's first picture) comes from the wait too.
    serviceOverlay();
  }
  if (examineMessage(r, skipKeys, text)) return;

  // Notices, in this order.
  if (g_findPending) {
    r.set(kEventFind, static_cast<int32_t>(g_findReplace.flags), 0);
    g_findPending = 0;
    if (text) *text = g_findText;
    if (g_findReplace.flags & 0x40) g_hFindDialog = nullptr;  // the dialog closed
    return;
  }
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
  if (heldSkips(skipKeys)) {
    skipResult(r);
    g_heldSkips = true;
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
  stepCursors();
  if (!platformPeekMessage(*g_pMsg)) return 1;
  if (g_pMsg->message == WM_QUIT) return 0;
  dispatchMessage(*g_pMsg);
  return 1;
}
