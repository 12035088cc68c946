// The present path on a real GL context (offscreen, llvmpipe): a known 16 x 12 canvas
// presented through each scaling filter into a 2x window, read back from the back buffer
// and compared with the filter formulas computed on the processor.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "graphics/screen_quads.h"
#include "settings/settings.h"

namespace {

constexpr int kPresentW = 16, kPresentH = 12;

uint32_t presentPattern(uint32_t x, uint32_t y) {
  return 0xFF000000u | ((x * 37 + y * 11) & 0xFF) << 16 | ((x * 5 + y * 71) & 0xFF) << 8 | ((x * y * 13 + 7) & 0xFF);
}
int presentChannel(uint32_t c, int shift) { return (int)(c >> shift & 0xFF); }

struct Rgb {
  float c[3];
};

Rgb texelAt(int x, int y) {
  uint32_t p = presentPattern((uint32_t)std::clamp(x, 0, kPresentW - 1), (uint32_t)std::clamp(y, 0, kPresentH - 1));
  return Rgb{{(float)presentChannel(p, 16), (float)presentChannel(p, 8), (float)presentChannel(p, 0)}};
}

float lanczos(float d, int a) {
  float x = std::max(3.14159265f * d, 0.00392f);
  return a == 1 ? std::sin(x) * std::sin(x) / (x * x) : std::sin(x) * std::sin(x / 2) / (x * x / 2);
}

// Weights of the columns (or rows) -1, 0, +1, +2 relative to the texel at or before the
// point, f being the point's fraction past that texel.
void filterWeights(int filter, float f, float sharpness, float w[4]) {
  w[0] = w[1] = w[2] = w[3] = 0;
  switch (filter) {
    case 1: (f < 0.5f ? w[1] : w[2]) = 1; break;
    case 2: w[1] = 1 - f; w[2] = f; break;
    case 3: {
      float s = std::clamp((f - 0.5f) * sharpness + 0.5f, 0.0f, 1.0f);
      w[1] = 1 - s;
      w[2] = s;
      break;
    }
    case 4: w[1] = lanczos(f, 1); w[2] = lanczos(1 - f, 1); break;
    case 5: w[0] = f * f - f; w[1] = 1 - f * f; w[2] = f; break;
    case 6:
      w[0] = -f * f * f + 2 * f * f - f;
      w[1] = f * f * f - 2 * f * f + 1;
      w[2] = -f * f * f + f * f + f;
      w[3] = f * f * f - f * f;
      break;
    case 7:
      w[0] = lanczos(f + 1, 2);
      w[1] = lanczos(f, 2);
      w[2] = lanczos(1 - f, 2);
      w[3] = lanczos(2 - f, 2);
      break;
  }
}

// The filter at canvas point (s, t) in texel units (texel centres at integers).
Rgb filterReference(int filter, float s, float t, float sharpness) {
  int ix = (int)std::floor(s), iy = (int)std::floor(t);
  float wx[4], wy[4];
  filterWeights(filter, s - ix, sharpness, wx);
  filterWeights(filter, t - iy, sharpness, wy);
  Rgb out{{0, 0, 0}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // The 4 x 4 filters read the outer rows at the middle two columns only.
      bool outerRow = filter >= 6 && (r == 0 || r == 3);
      int column = outerRow ? (c < 2 ? 0 : 1) : c - 1;
      Rgb tap = texelAt(ix + column, iy + r - 1);
      for (int k = 0; k < 3; ++k) out.c[k] += wy[r] * wx[c] * tap.c[k];
    }
  if (filter == 4 || filter == 7) {
    float sx = wx[0] + wx[1] + wx[2] + wx[3], sy = wy[0] + wy[1] + wy[2] + wy[3];
    for (float& v : out.c) v /= sx * sy;
  }
  for (float& v : out.c) v = std::clamp(v, 0.0f, 255.0f);
  return out;
}

class PresentGlTest : public DeviceTestBase {
 protected:
  void SetUp() override {
    DeviceTestBase::SetUp();
    g_canvasWidth = kPresentW;
    g_canvasHeight = kPresentH;
    g_interpolation = 3;  // back buffer monitor-sized (128 x 96)
    g_vsyncWait = 0;
    ASSERT_EQ(createDevice(), 1);
    ASSERT_EQ(createRenderTargets(0), 1);
    updateScalingQuads();
  }
  void TearDown() override {
    g_windowWidth = g_windowHeight = 0;
    DeviceTestBase::TearDown();
  }

  // The canvas filled with texel(x, y).
  template <typename F>
  void fillCanvas(F texel) {
    uint32_t w = kPresentW, h = kPresentH;
    GpuTexture* t = nullptr;
    ASSERT_EQ(createTexture(&t, &w, &h, 1), 1);
    GpuLockedRect locked;
    ASSERT_EQ(gpuLockRect(t, 0, &locked, nullptr, 0), kGpuOk);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch)[x] = texel(x, y);
    ASSERT_EQ(gpuUnlockRect(t, 0), kGpuOk);
    QuadVertexA quad[4] = {{-0.5f, -0.5f, 0, 1, 0, 0},
                           {kPresentW - 0.5f, -0.5f, 0, 1, 1, 0},
                           {-0.5f, kPresentH - 0.5f, 0, 1, 0, 1},
                           {kPresentW - 0.5f, kPresentH - 0.5f, 0, 1, 1, 1}};
    gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
    gpuSetRenderState(g_pDevice, kGpuRsSrcBlend, kGpuBlendOne);
    gpuSetRenderState(g_pDevice, kGpuRsDestBlend, kGpuBlendZero);
    gpuSetTexture(g_pDevice, 0, t);
    gpuSetFvf(g_pDevice, kGpuFvfXyzRhw | kGpuFvfTex1);
    ASSERT_EQ(gpuDrawPrimitiveUP(g_pDevice, kGpuPrimTriangleStrip, 2, quad, sizeof quad[0]), kGpuOk);
    gpuSetTexture(g_pDevice, 0, nullptr);
    gpuReleaseTexture(t);
  }

  // Presents one frame with a filter into a window of w x h; the back buffer after it.
  std::vector<uint32_t> present(int filter, int w, int h) {
    g_interpolation = filter;
    selectCanvasFilter();
    setWindowSize(w, h);
    EXPECT_EQ(g_pPresent(0, 0, 0, 0), 1) << filter;
    std::vector<uint32_t> out(128 * 96);
    EXPECT_EQ(gpuReadSurface(g_pDevice, g_pBackBuffer, nullptr, out.data(), 128 * 4), kGpuOk);
    return out;
  }
};

TEST_F(PresentGlTest, EachFilterAtTwiceTheCanvasFollowsItsFormula) {
  fillCanvas(presentPattern);
  constexpr int kDw = 2 * kPresentW, kDh = 2 * kPresentH;
  for (int filter = 1; filter <= 7; ++filter) {
    std::vector<uint32_t> out = present(filter, kDw, kDh);
    // Quad A spans the texture exactly; the tap quads stop just short of its far edge.
    const float uScale = filter <= 2 ? 1.0f : 1 - 0.0001f;
    const float vScale = filter <= 2 ? 1.0f : filter <= 4 ? 1 - 0.0001f : 1 - 0.000001f;
    for (int py = 0; py < kDh; ++py)
      for (int px = 0; px < kDw; ++px) {
        const float u = (px + 0.5f) / kDw * uScale, v = (py + 0.5f) / kDh * vScale;
        const Rgb ref = filterReference(filter, u * kPresentW - 0.5f, v * kPresentH - 0.5f, 1.5f);
        const uint32_t got = out[py * 128 + px];
        for (int k = 0; k < 3; ++k)
          ASSERT_NEAR(presentChannel(got, 16 - 8 * k), ref.c[k], 2) << "filter " << filter << " at " << px << "," << py;
      }
  }
}

TEST_F(PresentGlTest, FlatCanvasStaysFlatAndAWindowAsWideAsTheCanvasIsCopied) {
  fillCanvas([](uint32_t, uint32_t) { return 0xFF3A7FC4u; });
  for (int filter = 1; filter <= 7; ++filter) {
    std::vector<uint32_t> out = present(filter, 3 * kPresentW, 3 * kPresentH);
    for (int py = 0; py < 3 * kPresentH; ++py)
      for (int px = 0; px < 3 * kPresentW; ++px) {
        const uint32_t got = out[py * 128 + px];
        ASSERT_NEAR(presentChannel(got, 16), 0x3A, 1) << filter << " at " << px << "," << py;
        ASSERT_NEAR(presentChannel(got, 8), 0x7F, 1) << filter << " at " << px << "," << py;
        ASSERT_NEAR(presentChannel(got, 0), 0xC4, 1) << filter << " at " << px << "," << py;
      }
  }
  // As wide as the canvas (whatever the height) the plain quad is used; at the canvas
  // size the canvas is copied texel for texel.
  fillCanvas(presentPattern);
  for (int filter : {3, 6, 7}) {
    present(filter, kPresentW, kPresentH + 4);
    EXPECT_EQ(g_pPresent, presentPlainQuad) << filter;
    std::vector<uint32_t> out = present(filter, kPresentW, kPresentH);
    for (int y = 0; y < kPresentH; ++y)
      for (int x = 0; x < kPresentW; ++x) ASSERT_EQ(out[y * 128 + x] & 0xFFFFFF, presentPattern(x, y) & 0xFFFFFF) << filter;
  }
}

TEST_F(PresentGlTest, SwitchingBetweenFiltersResetsOnlyToAndFromDriver) {
  setWindowSize(2 * kPresentW, 2 * kPresentH);
  gpuStartRecording();
  g_interpolation = 6;
  ASSERT_EQ(updateBackBufferSize(1), 1);
  EXPECT_TRUE(gpuRecordedCallsStartingWith("Reset").empty());
  EXPECT_EQ(g_pPresent, presentBiCubic);
  g_interpolation = 0;
  ASSERT_EQ(updateBackBufferSize(1), 1);
  EXPECT_EQ(gpuRecordedCallsStartingWith("Reset"), std::vector<std::string>{"Reset 16 12"});
  EXPECT_EQ(g_pPresent, presentDriver);
  EXPECT_EQ(g_pStageSurface, g_pBackBuffer);
  g_interpolation = 5;
  ASSERT_EQ(updateBackBufferSize(1), 1);
  EXPECT_EQ(gpuRecordedCallsStartingWith("Reset").size(), 2u);
  EXPECT_EQ(g_pPresent, presentBiQuad);
  EXPECT_EQ(g_pStageSurface, g_pBackSurface);
}

TEST_F(PresentGlTest, HundredTwentyDrawsWithTheDefaultPacingTakeTwoSeconds) {
  g_vsyncWait = 2;  // the software limiter at the monitor's 60 Hz
  setWindowSize(2 * kPresentW, 2 * kPresentH);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 120; ++i) cmd_draw(nullptr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 1.95);
  EXPECT_LT(seconds, 30.0);  // paced, not stalled (a loaded machine draws slowly)
}

}  // namespace
