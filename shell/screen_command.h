// The screen command: windows, settings summary, CPU routines, device and canvases.
#pragma once
#include "runtime/screen_state.h"  // the scale factors the screen command sets

// 1 on success, 0 when the run must end.
int setupScreen(int gameW, int gameH, int assetW, int flags);
void cmd_screen(void* vm);
