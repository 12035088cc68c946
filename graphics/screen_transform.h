// The screen transform, screen animation and screen quake state that sprite placement
// reads and the per-frame update (graphics/motion/screen_motion.h) advances; the screen
// commands set them. Each transform value is held twice: entry g_screenBuf is shown,
// commands write the other, and the frame commit flips.
#pragma once
#include <cstdint>

extern float g_screenX[2], g_screenY[2];  // stage offset in game pixels; 0
extern float g_screenW[2], g_screenH[2];  // zoom in percent about the game centre; 100
extern int g_screenBuf;
extern int g_quakeTargets;  // bit 0 stage sprites, bit 1 window-layer sprites, bit 2 message text
extern float g_quakeOffsetX, g_quakeOffsetY;

// Screen animations of x, y, width and height: the value starts from start and moves by
// delta (0: no animation runs) over duration ms from the start time, with the easing.
extern int32_t g_screenTweenStartX, g_screenTweenStartY, g_screenTweenStartW, g_screenTweenStartH;  // W, H 100
extern int32_t g_screenTweenDeltaX, g_screenTweenDeltaY, g_screenTweenDeltaW, g_screenTweenDeltaH;
extern int32_t g_screenTweenEaseXY[2], g_screenTweenEaseWH[2];
extern uint32_t g_screenTweenTimeXY[2], g_screenTweenTimeWH[2];
extern int32_t g_screenTweenDurXY[2], g_screenTweenDurWH[2];

// Screen quake, per axis: start of the current period, period (ms), amplitude (0: still),
// easing of each segment, periods left (1 the last, 0 endless), and the step function
// (null: the axis does not shake), which writes g_quakeOffsetX / g_quakeOffsetY.
using QuakeStep = int (*)(const uint32_t* now);
extern uint32_t g_quakeStartX, g_quakeStartY;
extern uint32_t g_quakePeriodX, g_quakePeriodY;
extern int32_t g_quakeAmpX, g_quakeAmpY;
extern int32_t g_quakeEaseX, g_quakeEaseY;
extern int32_t g_quakeCountX, g_quakeCountY;
extern QuakeStep g_quakeFuncX, g_quakeFuncY;
