// The present step: every frame is one call of g_pPresent, which draws the stage (or a
// transition frame) into the canvas, scales the canvas onto the back buffer with the
// scaling filter of "Interpolation" and ends with the frame pacing and the present.
//
// Filters: 0 Driver (the stage goes straight to a canvas-sized back buffer and the window
// stretches it), 1 NearestNeighbor and 2 BiLinear (quad A, sampled with g_canvasFilter),
// 3 BiLinearSharp and 4 Lanczos1 (2 x 2 taps, quad B), 5 BiQuad (3 x 3, quad D),
// 6 BiCubic and 7 Lanczos2 (4 x 4 in twelve fetches, quad C).
#pragma once
#include <cstdint>

#include "platform/gpu.h"

// (transition draw index, elapsed ms, total ms, easing) -> 1, or 0 after a fatal failure.
using PresentFn = int (*)(int drawIndex, uint32_t elapsed, uint32_t total, int easing);
extern PresentFn g_pPresent;

extern GpuRect* g_stageDestRect;      // part of the back buffer the canvas covers; null: Driver
extern GpuRect* g_presentSourceRect;  // rectangles handed to the present (null: whole)
extern GpuRect* g_presentDestRect;
extern GpuRect g_clientRect;          // {0, 0, WindowWidth, WindowHeight}
extern uint32_t g_canvasFilter;       // sampling of the canvas by the plain quad

// Non-zero sizes become "WindowWidth"/"WindowHeight" (and the outer size); then the stage
// surface, rectangles and present function are chosen for the mode and filter.
void setWindowSize(int width, int height);
void selectPresentFunction();
void selectCanvasFilter();
// Back buffer: canvas-sized in exclusive full screen or with filter 0, else monitor-sized.
// Unchanged with keepIfSame: only the present path is re-chosen; else the device resets.
int updateBackBufferSize(int keepIfSame);

// The frame last presented, shown again as it was (a window over it has closed); nothing
// before the device exists, while it is lost, or while a frame is being drawn.
void presentLastFrame();

int presentDriver(int drawIndex, uint32_t elapsed, uint32_t total, int easing);
int presentPlainQuad(int drawIndex, uint32_t elapsed, uint32_t total, int easing);
int presentBiLinearSharp(int drawIndex, uint32_t elapsed, uint32_t total, int easing);
int presentLanczos1(int drawIndex, uint32_t elapsed, uint32_t total, int easing);
int presentBiQuad(int drawIndex, uint32_t elapsed, uint32_t total, int easing);
int presentBiCubic(int drawIndex, uint32_t elapsed, uint32_t total, int easing);
int presentLanczos2(int drawIndex, uint32_t elapsed, uint32_t total, int easing);
