#include "graphics/screen_transform.h"

float g_screenX[2], g_screenY[2];
float g_screenW[2] = {100.0f, 100.0f}, g_screenH[2] = {100.0f, 100.0f};
int g_screenBuf;
int g_quakeTargets;
float g_quakeOffsetX, g_quakeOffsetY;
