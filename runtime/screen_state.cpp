// The main window and the screen geometry (see the header).
#include "runtime/screen_state.h"

void* g_hWnd = nullptr;
void* g_hWnd2 = nullptr;
int g_systemActive = 0;

// The scales start at 1, so code that reads them before screen sets them gets identity scaling.
float g_screenScale = 1.0f;
float g_assetDrawScale = 1.0f;
float g_assetScale = 1.0f;
float g_invAssetScale = 1.0f;
float g_screenCenterX = 0.0f, g_screenCenterY = 0.0f;
int g_screenAspect2 = 1;

// All present rectangles and sizes stay zero until the display modes compute them.
GpuRect g_presentDstRects[5] = {};

int32_t g_gameSize[2] = {0, 0};
int g_canvasWidth = 0;
int g_canvasHeight = 0;
int32_t g_canvasHalfW = 0;
int32_t g_canvasHalfH = 0;
float g_canvasAspect = 1.0f;
int32_t g_canvasPixels = 0;
int32_t g_monitorLeft = 0, g_monitorTop = 0, g_monitorWidth = 0, g_monitorHeight = 0;
int g_monitorSize[2] = {0, 0};
int32_t g_frameExtraW = 0, g_frameExtraH = 0, g_frameTopH = 0;
int32_t g_outerWidth = 0, g_outerHeight = 0;
// The defaults for "Full1", one row per "ScreenAspect".
int32_t g_full1Sizes[2][2] = {{1280, 720}, {800, 600}};
GpuRect g_presentSrcRects[5] = {};
int32_t g_fitSize[2] = {0, 0};
int32_t g_zoomSize[2] = {0, 0};
int32_t g_zoomOverflow[2] = {0, 0};
int32_t g_maxClientSize[2] = {0, 0};
// 50/3 ms is about 16.67 ms a frame, that is 60 frames a second.
uint32_t g_framePeriodNum = 50, g_framePeriodDen = 3;
int g_aspectChanges = 0, g_fullScreenChanges = 0;
