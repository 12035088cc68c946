// Display geometry: window-size presets, canvas, monitor rectangles and the frame period.
#include "shell/display_modes.h"
#include "shell/wallpaper.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "graphics/device.h"
#include "graphics/device_settings.h"
#include "graphics/graphics.h"
#include "graphics/graphics_hooks.h"
#include "graphics/motion/frame_commit.h"
#include "graphics/present.h"
#include "graphics/screen_quads.h"
#include "settings/settings.h"
#include "platform/events.h"
#include "platform/overlay.h"
#include "platform/window.h"
#include "runtime/log.h"
#include "script/script.h"
#include "shell/main_window.h"
#include "shell/menu_strip.h"
#include "shell/screen_command.h"
#include "shell/shell_texts.h"

WindowSizePreset g_windowSizes[10] = {};
FrameMetrics g_frameMetrics = {0, 0, 0, 0, 0, kOverlayMenuHeight};
MonitorQueries g_monitorQueries = {platformGetMonitorRect, platformWindowMaximized, platformLargestScreenEdge};

namespace {

struct SizeList {
  int32_t sizes[10][2];
};

constexpr SizeList k4x3 = {{{400, 300}, {640, 480}, {800, 600}, {960, 720}, {1024, 768},
                            {1200, 900}, {1280, 960}, {1400, 1050}, {1440, 1080}, {1600, 1200}}};
constexpr SizeList k16x9 = {{{480, 270}, {640, 360}, {800, 450}, {960, 540}, {1024, 576},
                             {1280, 720}, {1366, 768}, {1440, 810}, {1600, 900}, {1920, 1080}}};
constexpr SizeList k3x4 = {{{300, 400}, {480, 640}, {600, 800}, {720, 960}, {768, 1024},
                            {900, 1200}, {960, 1280}, {1050, 1400}, {1080, 1440}, {1200, 1600}}};
constexpr SizeList k9x16 = {{{270, 480}, {360, 640}, {450, 800}, {540, 960}, {576, 1024},
                             {720, 1280}, {768, 1366}, {810, 1440}, {900, 1600}, {1080, 1920}}};

GpuRect centred(int mw, int mh, int w, int h) {
  const int left = (mw - w) / 2, top = (mh - h) / 2;
  return GpuRect{left, top, left + w, top + h};
}

int roundUpEven(int v) { return v + (v & 1); }

// The window's client position for a stored outer position: the frame lies outside
// the client area here, so the client starts inside it.
void placeClient(int outerLeft, int outerTop) {
  platformSetWindowPos(g_hWnd, outerLeft + g_frameExtraW / 2, outerTop + g_frameTopH);
}

bool windowMaximised() { return g_monitorQueries.windowMaximised(g_hWnd); }

}  // namespace

void buildWindowSizeTable(int gameW, int gameH, int forceAspect, int* ratioW, int* ratioH) {
  int rw = gameW, rh = gameH;
  if (gameW > 0 && gameH > 0) {
    const int g = std::gcd(gameW, gameH);
    rw = gameW / g;
    rh = gameH / g;
  }
  *ratioW = rw;
  *ratioH = rh;
  const SizeList* list = nullptr;
  if ((rw == 4 && rh == 3) || (rw == 16 && rh == 9 && g_screenAspect == 1)) {
    list = &k4x3;
    if (forceAspect && rw == 4) g_screenAspect = 1;
  } else if (rw == 16 && rh == 9) {
    list = &k16x9;
  } else if (rw == 3 && rh == 4) {
    list = &k3x4;
    if (forceAspect) g_screenAspect = 1;
  } else if (rw == 9 && rh == 16) {
    list = &k9x16;
  } else if (forceAspect) {
    g_screenAspect = 1;
  }
  for (int i = 0; i < 10; ++i) {
    WindowSizePreset& p = g_windowSizes[i];
    p.width = list ? list->sizes[i][0] : gameW;
    p.height = list ? list->sizes[i][1] : gameH;
    std::snprintf(p.label, sizeof p.label, "%4dx%4d", p.width, p.height);
  }
}

void updateCanvasGeometry(int gameW, int gameH, int forceAspect) {
  int rw = 0, rh = 0;
  buildWindowSizeTable(gameW, gameH, forceAspect, &rw, &rh);
  const char* magnification = g_useLocalLanguage == 1 ? kMagnificationTextLocal : kMagnificationText;
  for (WindowSizePreset& p : g_windowSizes) {
    if (p.width != g_resolution) continue;
    const size_t used = std::strlen(p.label);
    std::snprintf(p.label + used, sizeof p.label - used, "%s", magnification);
  }

  // A game one pixel wide is still one pixel high in 4:3.
  if (g_screenAspect2 && g_screenAspect) gameH = std::max(1, gameW * 3 / 4);
  g_gameSize[0] = gameW;
  g_gameSize[1] = gameH;
  g_canvasWidth = static_cast<int>(static_cast<float>(gameW) * g_screenScale + 0.5f);
  g_canvasHeight = static_cast<int>(static_cast<float>(gameH) * g_screenScale + 0.5f);
  g_canvasHalfW = g_canvasWidth >> 1;
  g_canvasHalfH = g_canvasHeight >> 1;
  g_canvasAspect = g_canvasHeight > 0 ? static_cast<float>(g_canvasWidth) / static_cast<float>(g_canvasHeight) : 1.0f;
  updateScalingQuads();

  if (g_windowWidth != 0 && g_windowHeight != 0) setWindowSize(g_windowWidth, g_windowHeight);
  else setWindowSize(g_canvasWidth, g_canvasHeight);

  updateFrameExtents();
  updateDisplayGeometry();
  g_canvasPixels = g_canvasWidth * g_canvasHeight;
}

void updateFrameExtents() {
  const bool fixed = g_windowChange == 1;
  const int frameW = fixed ? g_frameMetrics.fixedFrameW : g_frameMetrics.sizingFrameW;
  const int frameH = fixed ? g_frameMetrics.fixedFrameH : g_frameMetrics.sizingFrameH;
  g_frameExtraW = frameW * 2;
  g_frameExtraH = frameH * 2 + g_frameMetrics.caption + (g_menuAttached ? g_frameMetrics.menu : 0);
  g_frameTopH = frameH + g_frameMetrics.caption;
}

void framePeriodFromRefresh(int refresh, uint32_t* num, uint32_t* den) {
  // 0 (not reported) and 1 (the system's "default rate") both mean the usual 60 Hz.
  if (refresh <= 1) refresh = 60;
  const int g = std::gcd(1000, refresh);
  *num = static_cast<uint32_t>(1000 / g);
  *den = static_cast<uint32_t>(refresh / g);
}

void layoutDisplayRects(int mw, int mh) {
  g_full1Sizes[0][0] = 1280;
  g_full1Sizes[0][1] = 720;
  g_full1Sizes[1][0] = 800;
  g_full1Sizes[1][1] = 600;
  const int cw = g_canvasWidth, ch = g_canvasHeight;
  if (cw <= 0 || ch <= 0) return;  // no canvas yet

  for (int i = 1; i < 5; ++i) g_presentSrcRects[i] = GpuRect{0, 0, cw, ch};
  g_presentDstRects[1] = GpuRect{0, 0, mw, mh};
  g_presentDstRects[2] = centred(mw, mh, cw, ch);

  const bool widthBound = static_cast<float>(mw) / static_cast<float>(cw) <= static_cast<float>(mh) / static_cast<float>(ch);
  if (widthBound) {
    g_fitSize[0] = mw;
    g_fitSize[1] = mw * ch / cw;
    g_zoomSize[1] = mh;
    g_zoomSize[0] = static_cast<int32_t>(static_cast<float>(cw) * (static_cast<float>(mh) / static_cast<float>(ch)) + 0.5f);
  } else {
    g_fitSize[1] = mh;
    g_fitSize[0] = cw * mh / ch;
    g_zoomSize[0] = mw;
    g_zoomSize[1] = static_cast<int32_t>((static_cast<float>(mw) / static_cast<float>(cw)) * static_cast<float>(ch) + 0.5f);
  }
  g_presentDstRects[3] = centred(mw, mh, g_fitSize[0], g_fitSize[1]);
  g_presentDstRects[4] = centred(mw, mh, g_zoomSize[0], g_zoomSize[1]);
  g_zoomOverflow[0] = mw - g_zoomSize[0];
  g_zoomOverflow[1] = mh - g_zoomSize[1];

  const int w0 = g_fitSize[0] - roundUpEven(g_frameExtraW);
  const int h0 = g_fitSize[1] - roundUpEven(g_frameExtraH);
  const int wh = (cw * h0 + ch / 2) / ch;  // the width for h0
  const int hw = (ch * w0 + cw / 2) / cw;  // the height for w0
  if (static_cast<float>(h0) / static_cast<float>(ch) > static_cast<float>(w0) / static_cast<float>(cw)) {
    if (g_frameExtraW + wh > mw) { g_maxClientSize[0] = w0; g_maxClientSize[1] = hw; }
    else { g_maxClientSize[0] = wh; g_maxClientSize[1] = h0; }
  } else {
    if (hw + g_frameExtraH > mh) { g_maxClientSize[0] = wh; g_maxClientSize[1] = h0; }
    else { g_maxClientSize[0] = w0; g_maxClientSize[1] = hw; }
  }

  g_outerWidth = g_windowWidth + g_frameExtraW;
  g_outerHeight = g_windowHeight + g_frameExtraH;
  if (!g_fullScreen && (g_outerWidth >= mw || g_outerHeight >= mh) && g_maxClientSize[0] > 0 &&
      g_maxClientSize[1] > 0) {
    setWindowSize(g_maxClientSize[0], g_maxClientSize[1]);
    g_outerWidth = g_windowWidth + g_frameExtraW;
    g_outerHeight = g_windowHeight + g_frameExtraH;
  }
}

int getMonitorArea(int32_t* left, int32_t* top, int32_t* width, int32_t* height) {
  PlatformRect r{};
  int found = g_monitorQueries.monitorRect(g_hWnd, &r);
  if (found < 0) reportError("GetMonitorInfo1");
  if (found <= 0) {
    // No rectangle for the window's monitor: the primary one's.
    found = g_monitorQueries.monitorRect(nullptr, &r);
    if (found < 0) reportError("GetMonitorInfo2");
    if (found <= 0) {
      reportError("GetMonitorInfo3");
      // Go on with a monitor the size of the canvas rather than an empty one.
      *left = *top = 0;
      *width = g_canvasWidth > 0 ? g_canvasWidth : 640;
      *height = g_canvasHeight > 0 ? g_canvasHeight : 480;
      return 0;
    }
  }
  *left = r.left;
  *top = r.top;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return 1;
}

void updateDisplayGeometry() {
  getMonitorArea(&g_monitorLeft, &g_monitorTop, &g_monitorWidth, &g_monitorHeight);
  g_monitorSize[0] = g_monitorWidth;
  g_monitorSize[1] = g_monitorHeight;
  layoutDisplayRects(g_monitorWidth, g_monitorHeight);
  if (g_limitFps == 0) framePeriodFromRefresh(platformGetMonitorRefreshRate(g_hWnd), &g_framePeriodNum, &g_framePeriodDen);
}

// keepMaximised chooses whether a maximised window is re-styled too; the style here is
// the same either way, so both take the style, and the window manager keeps a maximised
// window's place and size either way.
void applyScreenMode(int resetArg, int recentre, [[maybe_unused]] int keepMaximised) {
  if (!g_hWnd) return;
  getMonitorArea(&g_monitorLeft, &g_monitorTop, &g_monitorWidth, &g_monitorHeight);
  g_monitorSize[0] = g_monitorWidth;
  g_monitorSize[1] = g_monitorHeight;

  if (g_fullScreen) {
    // No window menu in full screen: the bar comes near the top edge or by Alt.
    attachMenuStrip(false);
    platformSetWindowTopInset(g_hWnd, 0);
    platformSetWindowPictureArea(g_hWnd, 0, 0, 0);
    bool changed = false;
    if (g_fullMode == kFullModeFull1) {
      const int* size = g_full1Sizes[g_screenAspect == 1 ? 1 : 0];
      if (!platformTestDisplayMode(g_hWnd, size[0], size[1])) reportError("ChangeDisplaySettings TEST");
      else if (!platformSetFullScreen(g_hWnd, 1, size[0], size[1])) reportError("ChangeDisplaySettings FULLSCREEN");
      else changed = true;
      getMonitorArea(&g_monitorLeft, &g_monitorTop, &g_monitorWidth, &g_monitorHeight);
    }
    // The other modes cover the monitor with a borderless window; a refused mode change
    // falls back to that too rather than leaving a framed window behind.
    if (!changed) {
      if (!platformSetFullScreen(g_hWnd, 2, 0, 0)) reportError("SetWindowPos FullScreen");
      updateDisplayGeometry();
    }
    platformSetWindowStyle(g_hWnd, false, false, g_windowMost != 0);
    platformShowWindow(g_hWnd, true);
    g_systemActive |= 2;
    if (updateBackBufferSize(resetArg)) {
      rebuildWallpaperBrush();
      clearBackBuffer();
      g_pPresent(0, 0, 0, 0);
    }
    return;
  }

  platformSetFullScreen(g_hWnd, 0, 0, 0);
  const bool maximised = windowMaximised();
  platformSetWindowStyle(g_hWnd, true, g_windowChange == 0, g_windowMost != 0);
  // A fixed bar is the window's own menu: a band above the picture.
  platformSetWindowTopInset(g_hWnd, g_menuAttached ? g_frameMetrics.menu : 0);
  attachMenuStrip(g_menuAttached != 0);
  if (maximised) {
    // The window manager keeps a maximised window's place and size: the picture is centred
    // in it, under the bar.
    int width = 0, height = 0;
    platformGetWindowAvailableSize(g_hWnd, &width, &height);
    platformSetWindowPictureArea(g_hWnd, std::max(0, (width - g_windowWidth) / 2), g_windowWidth, g_windowHeight);
  } else {
    // A client size the monitor cannot hold (one kept through full screen) is fitted to it,
    // as the set-up fits one in window mode.
    layoutDisplayRects(g_monitorWidth, g_monitorHeight);
    const bool centre = recentre && g_windowPos == 0;
    platformSetWindowPictureArea(g_hWnd, 0, 0, 0);
    platformSetWindowClientSize(g_hWnd, g_windowWidth, g_windowHeight);
    placeClient(centre ? g_monitorLeft + (g_monitorWidth - g_outerWidth) / 2 : g_clientLeft,
                centre ? g_monitorTop + (g_monitorHeight - g_outerHeight) / 2 : g_clientTop);
  }
  platformShowWindow(g_hWnd, true);
  g_systemActive |= 2;
  // One frame at once, as the window's first paint: the GL drawable takes the new
  // window size at a swap, so the frame of the expose that follows fills it whole.
  if (updateBackBufferSize(resetArg)) g_pPresent(0, 0, 0, 0);
}

void followDisplayChange() {
  const int32_t oldWidth = g_monitorWidth, oldHeight = g_monitorHeight;
  updateDisplayGeometry();
  if (g_fullScreen || !g_hWnd || (g_monitorWidth == oldWidth && g_monitorHeight == oldHeight)) return;
  // The monitor's mode changed under the window: the window takes the size the geometry now
  // gives it and moves back onto the monitor where it would stick out.
  g_clientLeft = std::max(g_monitorLeft, std::min(g_clientLeft, g_monitorLeft + g_monitorWidth - g_outerWidth));
  g_clientTop = std::max(g_monitorTop, std::min(g_clientTop, g_monitorTop + g_monitorHeight - g_outerHeight));
  applyScreenMode(1, 0, 0);
}

void changeFullScreen(int on) {
  on = on ? 1 : 0;
  if (on == g_fullScreen) return;
  g_fullScreen = on;
  applyScreenMode(g_fullMode == kFullModeFull2 ? 1 : 0, 1, 0);
  if (!on || g_fullMode == kFullModeFull1) g_pPresent(0, 0, 0, 0);
}

void toggleFullScreen(int on) {
  changeFullScreen(on);
  ++g_fullScreenChanges;
}

namespace {

void rebuildMenuInWindowMode() {
  if (!g_fullScreen && g_menuAttached) g_shellHooks.rebuildMenu(0);
}

}  // namespace

void setFullMode(int mode) {
  if (mode == g_fullMode) return;
  g_fullMode = mode;
  if (g_fullScreen) applyScreenMode(0, 0, 0);
  rebuildMenuInWindowMode();
}

void changeScreenAspect(int aspect) {
  if (aspect == g_screenAspect) return;
  ++g_aspectChanges;
  g_screenAspect = aspect;
  const bool fourThree = aspect == 1;
  if (windowMaximised()) g_windowWidth = fourThree ? g_windowHeight * 4 / 3 : g_windowHeight * 16 / 9;
  else g_windowHeight = fourThree ? g_windowWidth * 3 / 4 : g_windowWidth * 9 / 16;
  const int gameW = g_gameSize[0];
  const int gameH = std::max(1, fourThree ? gameW * 3 / 4 : gameW * 9 / 16);
  updateCanvasGeometry(gameW, gameH, 0);
  markAllSpritesDirty();  // every sprite is placed again on the new canvas
  applyScreenMode(g_interpolation == 0 ? 1 : 0, 0, 0);
  rebuildMenuInWindowMode();
}

void scrollZoomEdgesAt(int32_t x, int32_t y) {
  GpuRect& r = g_presentDstRects[kFullModeZoom];
  auto step = [](int remaining) { return remaining > 3 ? 4 : 1; };
  auto moved = [] {
    ++g_redrawRequests;
    if (g_interpolation != 0) selectPresentFunction();
  };
  if (g_zoomOverflow[0] != 0) {
    if (x < g_monitorLeft + 40 && r.left < 0) {
      const int s = step(-r.left);
      r.left += s;
      r.right += s;
      moved();
    } else if (x > g_monitorLeft + g_monitorWidth - 40 && r.left > g_zoomOverflow[0]) {
      const int s = step(r.left - g_zoomOverflow[0]);
      r.left -= s;
      r.right -= s;
      moved();
    }
  }
  if (g_zoomOverflow[1] != 0) {
    if (y < g_monitorTop + 60 && r.top < 0) {
      const int s = step(-r.top);
      r.top += s;
      r.bottom += s;
      moved();
    } else if (y > g_monitorTop + g_monitorHeight - 40 && r.top > g_zoomOverflow[1]) {
      const int s = step(r.top - g_zoomOverflow[1]);
      r.top -= s;
      r.bottom -= s;
      moved();
    }
  }
}

void scrollZoomEdges() {
  if (!g_fullScreen || g_fullMode != kFullModeZoom) return;
  int32_t x = 0, y = 0;
  platformGetCursorScreenPos(&x, &y);
  scrollZoomEdgesAt(x, y);
}

namespace {
void rebuildNoMenu(int) {}
}  // namespace

const ShellHooks kDefaultShellHooks{rebuildNoMenu};
ShellHooks g_shellHooks = kDefaultShellHooks;
