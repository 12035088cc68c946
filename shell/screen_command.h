// The screen command: windows, settings summary, CPU routines, device and canvases.
#pragma once

extern float g_screenScale;     // "Resolution" / game width (1 until screen)
extern float g_assetDrawScale;  // "Resolution" / asset width
extern float g_assetScale;      // asset width / game width
extern float g_invAssetScale;
extern float g_screenCenterX, g_screenCenterY;
extern int g_screenAspect2;     // 0 when screen's flag 8 was given

// 1 on success, 0 when the run must end.
int setupScreen(int gameW, int gameH, int assetW, int flags);
void cmd_screen(void* vm);
