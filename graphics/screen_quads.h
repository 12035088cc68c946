// The screen quads the present step draws the canvas with (A: one tap; B: 2 x 2 taps;
// C: the upper two rows of 4 x 4 taps; D: 3 x 3 taps) and the full-canvas quad of the
// transitions. Corner positions are a destination rectangle less 0.5; tap coordinates
// follow the canvas size.
#pragma once
#include <cstdint>

#include "platform/gpu.h"

struct QuadVertexA {
  float x, y, z, rhw, u, v;
};
struct QuadVertexB {
  float x, y, z, rhw, uv[4][2];
};
struct QuadVertexC {
  float x, y, z, rhw, uv[8][2];
};
struct QuadVertexD {
  float x, y, z, rhw, uv[9][2];  // the ninth set stays in memory; the shader reaches it from the third
};
static_assert(sizeof(QuadVertexA) == 24 && sizeof(QuadVertexB) == 48 && sizeof(QuadVertexC) == 80 &&
              sizeof(QuadVertexD) == 88);

// A and B are strips (TL, TR, BL, BR); C and D are fans (TL, TR, BR, BL).
extern QuadVertexA g_quadA[4];
extern QuadVertexB g_quadB[4];
extern QuadVertexC g_quadC[4];
extern QuadVertexD g_quadD[4];

// The transitions' full-canvas quad: XYZRHW | DIFFUSE | TEX1, a strip TL, TR, BL, BR.
struct ScreenQuadVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(ScreenQuadVertex) == 28);
extern ScreenQuadVertex g_screenQuad[4];

enum ScreenQuadKind { kQuadA, kQuadB, kQuadC, kQuadD };
// Corners of one quad from a destination rectangle.
void setQuadCorners(ScreenQuadKind quad, const GpuRect& rect);
// Tap coordinates of B, C and D and the far corners of g_screenQuad from the canvas size;
// run whenever the canvas size changes.
void updateScalingQuads();
