/*
 * Holds the screen transform's state as globals only: two entries each of position and size (sizes
 * starting at 100), a tween's start, delta, easing, time and duration for position and for size,
 * and per-axis quake start, period, amplitude, easing, count and step.
 */
#include "graphics/screen_transform.h"

float g_screenX[2], g_screenY[2];
float g_screenW[2] = {100.0f, 100.0f}, g_screenH[2] = {100.0f, 100.0f};
int g_screenBuf;
int g_quakeTargets;
float g_quakeOffsetX, g_quakeOffsetY;

int32_t g_screenTweenStartX, g_screenTweenStartY, g_screenTweenStartW = 100, g_screenTweenStartH = 100;
int32_t g_screenTweenDeltaX, g_screenTweenDeltaY, g_screenTweenDeltaW, g_screenTweenDeltaH;
int32_t g_screenTweenEaseXY[2], g_screenTweenEaseWH[2];
uint32_t g_screenTweenTimeXY[2], g_screenTweenTimeWH[2];
int32_t g_screenTweenDurXY[2], g_screenTweenDurWH[2];

uint32_t g_quakeStartX, g_quakeStartY;
uint32_t g_quakePeriodX, g_quakePeriodY;
int32_t g_quakeAmpX, g_quakeAmpY;
int32_t g_quakeEaseX, g_quakeEaseY;
int32_t g_quakeCountX, g_quakeCountY;
QuakeStep g_quakeFuncX, g_quakeFuncY;
