// The stage draw: every sprite of every group in draw order (larger order keys further
// back), group sprites first rendered into their own textures, the message text between
// the non-negative and the negative keys.
#pragma once
#include "platform/gpu.h"

// mode 0: the current picture (front objects); 1: the picture after the pending changes
// are committed. *target is made the render target again after the group textures.
void drawStage(int mode, GpuSurface** target);
