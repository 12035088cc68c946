// Cursor positions per display mode, the glide, held keys and the plug-ins' pump.
#include "shell/cursor_position.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

#include "settings/settings.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/events.h"
#include "platform/window.h"
#include "script/script.h"
#include "shell/custom_cursor.h"
#include "shell/display_modes.h"
#include "shell/main_window.h"
#include "shell/screen_command.h"

CursorGlide g_cursorGlide{};

namespace {

// The size the canvas is shown at in the display mode in effect, and its offset in the
// client area; false when the mode maps no size (the point stays as it is).
struct ShownArea {
  int32_t width, height;  // 0: unscaled (the position is the canvas position)
  int32_t left, top;
};

bool shownArea(ShownArea* area) {
  *area = ShownArea{0, 0, 0, 0};
  if (!g_fullScreen) {
    if (g_gameSize[0] == g_windowWidth) return true;
    if (g_windowWidth <= 0 || g_windowHeight <= 0) return false;
    *area = ShownArea{g_windowWidth, g_windowHeight, 0, 0};
    return true;
  }
  switch (g_fullMode) {
    case kFullModeFull1: {
      const int aspect = g_screenAspect == 1 ? 1 : 0;
      *area = ShownArea{g_full1Sizes[aspect][0], g_full1Sizes[aspect][1], 0, 0};
      break;
    }
    case kFullModeFull2: *area = ShownArea{g_monitorWidth, g_monitorHeight, 0, 0}; break;
    case kFullModeOriginal:
      *area = ShownArea{0, 0, g_presentDstRects[2].left, g_presentDstRects[2].top};
      return true;
    case kFullModeNormal:
      *area = ShownArea{g_fitSize[0], g_fitSize[1], g_presentDstRects[3].left, g_presentDstRects[3].top};
      break;
    case kFullModeZoom:
      *area = ShownArea{g_zoomSize[0], g_zoomSize[1], g_presentDstRects[4].left, g_presentDstRects[4].top};
      break;
    default: return false;
  }
  return area->width > 0 && area->height > 0;
}

float screenScale() { return g_screenScale > 0.0f ? g_screenScale : 1.0f; }

}  // namespace

void clientToGame(int32_t* x, int32_t* y) {
  ShownArea a;
  if (!shownArea(&a)) return;
  const float s = screenScale();
  const bool windowUnscaled = !g_fullScreen && a.width == 0;
  if (windowUnscaled) return;
  if (a.width == 0) {  // "Original": the canvas shown as it is
    *x = static_cast<int32_t>(static_cast<float>(*x - a.left) / s);
    *y = static_cast<int32_t>(static_cast<float>(*y - a.top) / s);
    return;
  }
  *x = static_cast<int32_t>(static_cast<float>(int64_t{g_canvasWidth} * (*x - a.left) / a.width) / s);
  *y = static_cast<int32_t>(static_cast<float>(int64_t{g_canvasHeight} * (*y - a.top) / a.height) / s);
}

void gameToClient(int32_t* x, int32_t* y) {
  ShownArea a;
  if (!shownArea(&a)) return;
  const float s = screenScale();
  if (!g_fullScreen && a.width == 0) return;
  if (a.width == 0) {
    *x = static_cast<int32_t>(static_cast<float>(*x) * s) + a.left;
    *y = static_cast<int32_t>(static_cast<float>(*y) * s) + a.top;
    return;
  }
  if (g_canvasWidth <= 0 || g_canvasHeight <= 0) return;
  *x = static_cast<int32_t>(static_cast<float>(int64_t{*x} * a.width / g_canvasWidth) * s) + a.left;
  *y = static_cast<int32_t>(static_cast<float>(int64_t{*y} * a.height / g_canvasHeight) * s) + a.top;
}

void getCursorPos(int32_t* x, int32_t* y) {
  int32_t cx = 0, cy = 0;
  platformGetCursorClientPos(g_hWnd, &cx, &cy);
  clientToGame(&cx, &cy);
  if (x) *x = cx;
  if (y) *y = cy;
}

void getDisplayPos(int32_t* x, int32_t* y) {
  if (!x || !y) return;
  gameToClient(x, y);
}

int getPushKey(int key) { return platformKeyHeld(static_cast<uint8_t>(key)) ? -128 : 0; }

void nowMessage() {
  stepCursors();
  if (!platformPeekMessage(*g_pMsg)) return;
  if (g_pMsg->message == WM_QUIT) {
    g_quitRequest = 1;
    return;
  }
  dispatchMessage(*g_pMsg);
}

uint32_t glideDuration(int32_t dx, int32_t dy, int glide) {
  const double distance = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  int64_t ms = (static_cast<int64_t>(distance) * glide | 16) >> 3;
  if (ms > INT32_MAX) ms = INT32_MAX;
  return static_cast<uint32_t>(ms);
}

void glidePosition(const CursorGlide& g, uint32_t elapsed, int32_t* x, int32_t* y) {
  const double t = g.duration ? static_cast<double>(elapsed) / g.duration : 1.0;
  const double e = 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t);
  *x = g.startX + static_cast<int32_t>((g.targetX - g.startX) * e);
  *y = g.startY + static_cast<int32_t>((g.targetY - g.startY) * e);
}

namespace {

// The glide runs on a thread of its own, so the cursor keeps moving while the main thread
// sleeps or works; it stops early only when the engine ends.
std::thread g_glideThread;
std::atomic<bool> g_glideRunning{false};
std::atomic<bool> g_glideStop{false};

void runGlide() {
  const CursorGlide g = g_cursorGlide;  // written before the thread starts, not again while it runs
  int32_t lastX = 0, lastY = 0;
  for (;;) {
    if (g_glideStop.load(std::memory_order_relaxed)) {
      g_glideRunning = false;
      return;
    }
    const uint32_t elapsed = timeGetTime() - g.startTime;
    if (elapsed >= g.duration) break;
    int32_t x = 0, y = 0;
    glidePosition(g, elapsed, &x, &y);
    if (x == lastX && y == lastY) {
      platformSleep(1);
      continue;
    }
    platformWarpCursor(g_hWnd, x, y);
    lastX = x;
    lastY = y;
  }
  platformWarpCursor(g_hWnd, g.targetX, g.targetY);
  g_glideRunning = false;
}

// Joins the glide thread; with stop set it ends at once instead of arriving.
void joinGlide(bool stop) {
  if (!g_glideThread.joinable()) return;
  g_glideStop = stop;
  g_glideThread.join();
  g_glideStop = false;
}

// A glide still running when the program ends (without destroyWindows) is stopped.
struct GlideAtExit {
  ~GlideAtExit() { joinGlide(true); }
} g_glideAtExit;

}  // namespace

bool cursorGlideRunning() { return g_glideRunning.load(); }

void waitCursorGlide() { joinGlide(false); }

void endCursorGlide() { joinGlide(true); }

void setCursorPos(int32_t x, int32_t y, int glide, int gameCoords) {
  if (gameCoords) {
    getDisplayPos(&x, &y);
    if (g_hWnd && platformWindowMinimized(g_hWnd)) {
      // A minimised window has no place on screen: the monitor's centre stands in.
      int32_t wx = 0, wy = 0;
      platformGetWindowPos(g_hWnd, &wx, &wy);
      x = g_monitorLeft + g_monitorWidth / 2 - wx;
      y = g_monitorTop + g_monitorHeight / 2 - wy - platformWindowTopInset(g_hWnd);
    }
  } else if (g_hWnd) {
    int32_t wx = 0, wy = 0;
    platformGetWindowPos(g_hWnd, &wx, &wy);
    // The window's position is its top-left; the client starts below its own menu bar.
    x -= wx;
    y -= wy + platformWindowTopInset(g_hWnd);
  }
  // One glide at a time: a new move waits for the running one to arrive.
  waitCursorGlide();
  if (glide <= 0) {
    platformWarpCursor(g_hWnd, x, y);
    return;
  }
  CursorGlide& g = g_cursorGlide;
  platformGetCursorClientPos(g_hWnd, &g.startX, &g.startY);
  g.targetX = x;
  g.targetY = y;
  g.duration = glideDuration(x - g.startX, y - g.startY, glide);
  g.startTime = timeGetTime();
  g_glideRunning = true;
  g_glideThread = std::thread(runGlide);
}

void stepCursors() { stepCursorAnimation(); }

void cmd_getCursorPos(void* vm) {
  setCommandName("getCursorPos");
  int32_t x = 0, y = 0;
  getCursorPos(&x, &y);
  g_scriptHost.newResultList(vm);
  g_scriptHost.returnInt(vm, 1, x);
  g_scriptHost.appendResult(vm);
  g_scriptHost.returnInt(vm, 2, y);
  g_scriptHost.appendResult(vm);
}

void cmd_setCursorPos(void* vm) {
  setCommandName("setCursorPos");
  if (g_cursorMove == 0) return;
  setCursorPos(g_scriptHost.getArgInt(vm, 1), g_scriptHost.getArgInt(vm, 2), g_scriptHost.getArgInt(vm, 3), 1);
}

void cmd_getPushKey(void* vm) {
  setCommandName("getPushKey");
  g_scriptHost.returnInt(vm, 2, getPushKey(g_scriptHost.getArgInt(vm, 1) & 0xFF));
}
