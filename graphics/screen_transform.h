// The screen transform and screen quake state that sprite placement reads. The
// commands that animate them come with the screen commands; until then they hold their
// resting values. Each transform value is held twice: entry g_screenBuf is shown,
// commands write the other, and the frame commit flips.
#pragma once
#include <cstdint>

extern float g_screenX[2], g_screenY[2];  // stage offset in game pixels; 0
extern float g_screenW[2], g_screenH[2];  // zoom in percent about the game centre; 100
extern int g_screenBuf;
extern int g_quakeTargets;  // bit 0 stage sprites, bit 1 window-layer sprites, bit 2 message text
extern float g_quakeOffsetX, g_quakeOffsetY;
