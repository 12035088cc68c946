// Window and full-screen modes and the display geometry: the canvas the game is drawn
// into, the monitor the window is on, the five present rectangles (one per full-screen
// mode), the window's size limits and the frame period.
#pragma once
#include <cstdint>

#include "platform/gpu.h"
#include "platform/window.h"
#include "runtime/screen_state.h"  // the display geometry these functions compute


// The window-size presets of the Screen menu; entry 0 is also the smallest client size.
// A label holds "%4dx%4d" and, for the chosen resolution, the magnification text.
struct WindowSizePreset {
  int32_t width, height;
  char label[48];
};
extern WindowSizePreset g_windowSizes[10];

// The system's frame metrics (a fixed frame, a sizing frame, caption and menu heights).
// The frame sizes are 0 here: the window manager draws its frame outside the window the
// engine sizes and places. The menu height is the strip's: a fixed bar takes a band of
// the window above the picture.
struct FrameMetrics {
  int32_t fixedFrameW, fixedFrameH, sizingFrameW, sizingFrameH, caption, menu;
};
extern FrameMetrics g_frameMetrics;

void buildWindowSizeTable(int gameW, int gameH, int forceAspect, int* ratioW, int* ratioH);
void updateCanvasGeometry(int gameW, int gameH, int forceAspect);
void updateDisplayGeometry();
// The frame sizes from the frame metrics, the frame kind ("WindowChange") and the attached menu.
void updateFrameExtents();
// The monitor-dependent rectangles, sizes and the window limit for a monitor of mw x mh
// (steps 2 to 5 of updateDisplayGeometry; tests call it with chosen monitors).
void layoutDisplayRects(int mw, int mh);
// Frame period for a refresh rate: 60 when the system reports 0 or 1 (its default).
void framePeriodFromRefresh(int refresh, uint32_t* num, uint32_t* den);
int getMonitorArea(int32_t* left, int32_t* top, int32_t* width, int32_t* height);
// The platform's answers about the main window that the display geometry asks for: the
// monitor rectangle (1 found, 0 empty, -1 the query failed; window null: the primary
// monitor), the maximised state and the longest edge of any connected screen. The
// platform's functions by default; tests put fakes in.
struct MonitorQueries {
  int (*monitorRect)(void* window, PlatformRect* rect);
  bool (*windowMaximised)(void* window);
  int (*largestScreenEdge)();
};
extern MonitorQueries g_monitorQueries;
void applyScreenMode(int resetArg, int recentre, int keepMaximised);
// A display change: the geometry again, and in window mode, when the monitor's size
// changed, the window resized and placed on it.
void followDisplayChange();

// What the display modes call in parts of the shell not built yet. Defaults do nothing;
// the owner assigns its field in its install function (see docs/architecture.md).
struct ShellHooks {
  // Screen menu: rebuilds the menu strip (argument 0) after a mode or aspect change.
  void (*rebuildMenu)(int argument);
};
extern ShellHooks g_shellHooks;
extern const ShellHooks kDefaultShellHooks;
void changeFullScreen(int on);
void toggleFullScreen(int on);
void setFullMode(int mode);
void changeScreenAspect(int aspect);
// Zoom-mode edge scrolling with the cursor at (x, y) in screen coordinates; the input
// wait calls it on every pass.
void scrollZoomEdges();
void scrollZoomEdgesAt(int32_t x, int32_t y);
