// The main window and the screen geometry. The window shell sets them up (screen, display
// modes); the image cache, the renderer and the sound device below it read them.
#pragma once
#include <cstdint>

#include "platform/gpu.h"

extern void* g_hWnd;   // the main window (SDL_Window*), null until created
extern void* g_hWnd2;  // the menu popup (drawn in-engine; null here)
extern int g_systemActive;  // bit 0 "SystemActive", bit 1 the main window is active

extern float g_screenScale;     // "Resolution" / game width (1 until screen)
extern float g_assetDrawScale;  // "Resolution" / asset width
extern float g_assetScale;      // asset width / game width
extern float g_invAssetScale;
extern float g_screenCenterX, g_screenCenterY;
extern int g_screenAspect2;     // 0 when screen's flag 8 was given

// Display geometry: the canvas the game is drawn into, the monitor the window is on, the
// window frame, the five present rectangles (one per full-screen mode), the window's size
// limits and the frame period. The display modes of the shell compute them.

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
