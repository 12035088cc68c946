// Window and full-screen modes and the display geometry: the canvas the game is drawn
// into, the monitor the window is on, the five present rectangles (one per full-screen
// mode), the window's size limits and the frame period.
#pragma once
#include <cstdint>

#include "platform/gpu.h"

// Full-screen modes ("FullMode").
enum FullMode { kFullModeFull1 = 0, kFullModeFull2 = 1, kFullModeOriginal = 2, kFullModeNormal = 3, kFullModeZoom = 4 };

extern int32_t g_gameSize[2];  // game width, height in game coordinates
extern int g_canvasWidth;      // game size x g_screenScale, rounded
extern int g_canvasHeight;
extern int32_t g_canvasHalfW;
extern int32_t g_canvasHalfH;
extern float g_canvasAspect;  // canvas width / height
extern int32_t g_canvasPixels;

extern int32_t g_monitorLeft, g_monitorTop, g_monitorWidth, g_monitorHeight;
extern int g_monitorSize[2];  // g_monitorWidth, g_monitorHeight (the renderer's view)

extern int32_t g_frameExtraW;  // frame width twice
extern int32_t g_frameExtraH;  // frame height twice + caption (+ menu when attached)
extern int32_t g_frameTopH;    // frame height + caption
extern int32_t g_outerWidth, g_outerHeight;

extern int32_t g_full1Sizes[2][2];     // by "ScreenAspect": 1280 x 720, 800 x 600
extern GpuRect g_presentSrcRects[5];   // by "FullMode"; entry 0 is the window's
extern GpuRect g_presentDstRects[5];
extern int32_t g_fitSize[2];           // "Normal"
extern int32_t g_zoomSize[2];          // "Zoom"
extern int32_t g_zoomOverflow[2];      // monitor size less the zoom size (<= 0)
extern int32_t g_maxClientSize[2];
extern uint32_t g_framePeriodNum, g_framePeriodDen;  // frame period num/den ms
extern int g_aspectChanges, g_fullScreenChanges;    // notices for the input wait

// The window-size presets of the Screen menu; entry 0 is also the smallest client size.
// A label holds "%4dx%4d" and, for the chosen resolution, the magnification text.
struct WindowSizePreset {
  int32_t width, height;
  char label[48];
};
extern WindowSizePreset g_windowSizes[10];

// The system's frame metrics (a fixed frame, a sizing frame, caption and menu heights).
// All 0 here: the window manager draws its frame outside the client area the engine
// sizes and places, and the menu strip is drawn inside the game window.
struct FrameMetrics {
  int32_t fixedFrameW, fixedFrameH, sizingFrameW, sizingFrameH, caption, menu;
};
extern FrameMetrics g_frameMetrics;

void buildWindowSizeTable(int gameW, int gameH, int forceAspect, int* ratioW, int* ratioH);
void updateCanvasGeometry(int gameW, int gameH, int forceAspect);
void updateDisplayGeometry();
// The monitor-dependent rectangles, sizes and the window limit for a monitor of mw x mh
// (steps 2 to 5 of updateDisplayGeometry; tests call it with chosen monitors).
void layoutDisplayRects(int mw, int mh);
// Frame period for a refresh rate: 60 when the system reports 0 or 1 (its default).
void framePeriodFromRefresh(int refresh, uint32_t* num, uint32_t* den);
int getMonitorArea(int32_t* left, int32_t* top, int32_t* width, int32_t* height);
void applyScreenMode(int resetArg, int recentre, int keepMaximised);
void changeFullScreen(int on);
void toggleFullScreen(int on);
void setFullMode(int mode);
void changeScreenAspect(int aspect);
// Zoom-mode edge scrolling with the cursor at (x, y) in screen coordinates; the input
// wait calls it on every pass.
void scrollZoomEdges();
void scrollZoomEdgesAt(int32_t x, int32_t y);
