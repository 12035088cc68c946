// What the transition draws share: drawing a stage into one of the two canvas-size
// surfaces, and the full-canvas quad g_screenQuad with its colour and corners.
#pragma once
#include <cstdint>

#include "platform/gpu.h"

// Makes *target render target 0 and draws the stage of `mode` (0 current, 1 after the
// pending changes) into it. A target that cannot be set is reported as failText and the
// result name (fatal) and gives false: the frame then ends.
bool drawStageInto(GpuSurface** target, int mode, const char* failText);
// Makes *target render target 0 without drawing; reported like drawStageInto.
bool selectTarget(GpuSurface** target, const char* failText);

// g_screenQuad's four vertex colours, and its corners (left/top/right/bottom edges,
// already less the half pixel).
void setScreenQuadColor(uint32_t color);
void setScreenQuadCorners(float left, float top, float right, float bottom);
// The corners at the canvas: -0.5 to the canvas size less 0.5.
void resetScreenQuadCorners();
// The quad draw: no pixel shader, XYZRHW | DIFFUSE | TEX1, sampler 0 without mips and
// with `filter` both ways, texture 0 `texture`, no texture 1; g_screenQuad as a strip.
// The blend state is the caller's.
void drawScreenQuad(GpuTexture* texture, uint32_t filter);
