// The rule transition (effect kind 3): a greyscale rule image in the mask texture decides
// where the new stage shows first (dark) and last (light); the softness widens the edge
// into a ramp. Without pixel shaders the mask's alpha is rewritten on the processor each
// frame; with them the MaskFade shader computes the same alpha.
#pragma once
#include <cstdint>

#include "platform/gpu.h"

// The two-texture full-canvas quad: XYZRHW | TEX2, a strip TL, TR, BL, BR.
struct ScreenQuad2Vertex {
  float x, y, z, rhw;
  float u0, v0, u1, v1;
};
static_assert(sizeof(ScreenQuad2Vertex) == 32);
extern ScreenQuad2Vertex g_screenQuad2[4];

// Loads the rule image (resized to the canvas when its size differs) into the mask
// texture: 1, or 0 when it cannot be loaded (the loader reports) or the lock fails.
int StageStart(char* path);
// Per-frame draws of the processor and shader paths.
int StageTransition(uint32_t elapsed, uint32_t total, int easing);
int drawRuleShader(uint32_t elapsed, uint32_t total, int easing);
// The mask alpha of one frame: progress p against the rule value in the blue channel,
// ramp row V (clamped to 1..511). 16-bit masks use the 4-bit row V >> 4, at least 1.
// Returns false after reporting a failed lock or unlock.
bool rewriteRuleAlpha(GpuTexture* mask, int softness, int32_t elapsed, int32_t total, int easing);
// Device creation: the shader path from now on when the MaskFade shader exists.
void installRuleShaderDraw();
