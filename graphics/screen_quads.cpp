// Screen quads: corners from a destination rectangle, tap coordinates from the canvas.
#include "graphics/screen_quads.h"

#include "graphics/device_settings.h"

// Quad A's texture coordinates stay 0 to 1 from this initialiser; setQuadCorners only moves its
// positions, and updateScalingQuads leaves it alone.
QuadVertexA g_quadA[4] = {
    {-0.5f, -0.5f, 0, 1, 0, 0}, {0.5f, -0.5f, 0, 1, 1, 0}, {-0.5f, 0.5f, 0, 1, 0, 1}, {0.5f, 0.5f, 0, 1, 1, 1}};
QuadVertexB g_quadB[4];
QuadVertexC g_quadC[4];
QuadVertexD g_quadD[4];
// Starts as an 800 x 600 canvas; updateScalingQuads moves its right and bottom edges to the canvas
// size.
ScreenQuadVertex g_screenQuad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
                                    {799.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                                    {-0.5f, 599.5f, 0, 1, 0xFFFFFFFFu, 0, 1},
                                    {799.5f, 599.5f, 0, 1, 0xFFFFFFFFu, 1, 1}};

namespace {

// Tap offsets in texels, in the order of the coordinate sets.
constexpr float kTapsB[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
constexpr float kTapsC[8][2] = {{-1.5f, -1.5f}, {-0.5f, -1.5f}, {0.5f, -1.5f}, {1.5f, -1.5f},
                                {-1.5f, -0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}, {1.5f, -0.5f}};
constexpr float kTapsD[9][2] = {{-1.5f, -1.5f}, {-0.5f, -1.5f}, {0.5f, -1.5f}, {-1.5f, -0.5f}, {-0.5f, -0.5f},
                                {0.5f, -0.5f},  {-1.5f, 0.5f},  {-0.5f, 0.5f}, {0.5f, 0.5f}};

// Corner k of a strip (TL, TR, BL, BR) or a fan (TL, TR, BR, BL): right and bottom flags.
constexpr bool kStripRight[4] = {false, true, false, true}, kStripBottom[4] = {false, false, true, true};
// Fans go TL, TR, BR, BL, so corner 2 is bottom right and corner 3 is bottom left.
constexpr bool kFanRight[4] = {false, true, true, false}, kFanBottom[4] = {false, false, true, true};

template <typename Vertex>
void placeCorners(Vertex* quad, const GpuRect& r, const bool* right, const bool* bottom) {
  for (int k = 0; k < 4; ++k) {
    // A rectangle {0, 0, 1600, 1200} puts the top-right strip corner at (1599.5, -0.5).
    quad[k].x = static_cast<float>(right[k] ? r.right : r.left) - 0.5f;
    quad[k].y = static_cast<float>(bottom[k] ? r.bottom : r.top) - 0.5f;
    quad[k].z = 0.0f;
    quad[k].rhw = 1.0f;
  }
}

template <typename Vertex, int N>
void fillTaps(Vertex* quad, const float (&taps)[N][2], const bool* right, const bool* bottom, float epsilon) {
  // A canvas size of zero or less is taken as 1 to keep the divisions finite.
  const float w = static_cast<float>(g_canvasWidth > 0 ? g_canvasWidth : 1);
  const float h = static_cast<float>(g_canvasHeight > 0 ? g_canvasHeight : 1);
  for (int k = 0; k < 4; ++k) {
    // Far edges stop just short of 1. For B, v uses 0.0001; for C and D it uses 0.000001. Each tap
    // then adds its texel offset: on an 800-wide canvas, 0.5 texel is 0.000625.
    const float u = right[k] ? 1.0f - 0.0001f : 0.0f;
    const float v = bottom[k] ? 1.0f - epsilon : 0.0f;
    for (int t = 0; t < N; ++t) {
      quad[k].uv[t][0] = u + taps[t][0] / w;
      quad[k].uv[t][1] = v + taps[t][1] / h;
    }
  }
}

}  // namespace

void setQuadCorners(ScreenQuadKind quad, const GpuRect& rect) {
  switch (quad) {
    case kQuadA: placeCorners(g_quadA, rect, kStripRight, kStripBottom); break;
    case kQuadB: placeCorners(g_quadB, rect, kStripRight, kStripBottom); break;
    case kQuadC: placeCorners(g_quadC, rect, kFanRight, kFanBottom); break;
    case kQuadD: placeCorners(g_quadD, rect, kFanRight, kFanBottom); break;
  }
}

void updateScalingQuads() {
  fillTaps(g_quadB, kTapsB, kStripRight, kStripBottom, 0.0001f);
  fillTaps(g_quadC, kTapsC, kFanRight, kFanBottom, 0.000001f);
  fillTaps(g_quadD, kTapsD, kFanRight, kFanBottom, 0.000001f);
  // The transition quad's far corners follow the same less-0.5 rule as the destination corners.
  const float right = static_cast<float>(g_canvasWidth) - 0.5f;
  const float bottom = static_cast<float>(g_canvasHeight) - 0.5f;
  g_screenQuad[1].x = g_screenQuad[3].x = right;
  g_screenQuad[2].y = g_screenQuad[3].y = bottom;
}
