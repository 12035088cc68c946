// The device on a real GL context (offscreen, llvmpipe): canvas read-back after clears
// and copies, textured quads in both vertex conventions against a CPU reference, the
// 16-bit formats, and pixel shaders against their formulas.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#include "device_fixture.h"

namespace {

// A pre-transformed vertex with a diffuse colour and one coordinate pair; the field order must
// match the FVF bits given with it, since draws pass sizeof(Vertex) as the stride.
struct Vertex {  // XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  uint32_t diffuse;
  float u, v;
};

// Two coordinate pairs and no colour, for draws that sample two textures.
struct Vertex2 {  // XYZRHW | TEX2
  float x, y, z, rhw;
  float u0, v0, u1, v1;
};

// An untransformed position, which goes through the world, view and projection transforms.
struct VertexXyz {  // XYZ | DIFFUSE | TEX1
  float x, y, z;
  uint32_t diffuse;
  float u, v;
};

// Every test starts with a device and both canvases made on the GL path; the fake driver is never
// switched on here.
class DeviceGlTest : public DeviceTestBase {
 protected:
  void SetUp() override {
    DeviceTestBase::SetUp();
    ASSERT_EQ(createDevice(), 1);
    ASSERT_EQ(createRenderTargets(0), 1);
  }

  // Reads the whole surface at 4 bytes per pixel with a pitch of width x 4, so it is used for
  // 32-bit surfaces only.
  std::vector<uint32_t> read(GpuSurface* surface) {
    uint32_t w = 0, h = 0;
    gpuGetSurfaceSize(surface, &w, &h);
    std::vector<uint32_t> pixels(w * h);
    EXPECT_EQ(gpuReadSurface(g_pDevice, surface, nullptr, pixels.data(), (int32_t)w * 4), kGpuOk);
    return pixels;
  }

  // A managed A8R8G8B8 texture filled with texel(x, y).
  template <typename F>
  GpuTexture* makeTexture(uint32_t w, uint32_t h, F texel) {
    GpuTexture* t = nullptr;
    // createTexture takes w and h by pointer and may change them, so the fill below uses the
    // values it leaves.
    EXPECT_EQ(createTexture(&t, &w, &h, 1), 1);
    GpuLockedRect locked;
    // Every texel is written below, so the old contents are discarded.
    EXPECT_EQ(gpuLockRect(t, 0, &locked, nullptr, kGpuLockDiscard), kGpuOk);
    for (uint32_t y = 0; y < h; ++y) {
      // Rows are reached through the pitch, which may be larger than w x 4.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
      for (uint32_t x = 0; x < w; ++x) row[x] = texel(x, y);
    }
    EXPECT_EQ(gpuUnlockRect(t, 0), kGpuOk);
    return t;
  }

  // Quad of the -0.5 convention covering [left, right) x [top, bottom) with the whole texture.
  void drawQuad(GpuTexture* texture, float left, float top, float right, float bottom) {
    // Shifting by -0.5 puts pixel centres on texel centres: a quad from 10 to 26 covers pixels
    // 10..25 and takes one texel each. The corners go top-left, top-right, bottom-left,
    // bottom-right, a strip of two triangles that the default CCW culling keeps.
    Vertex q[4] = {
        {left - 0.5f, top - 0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
        {right - 0.5f, top - 0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
        {left - 0.5f, bottom - 0.5f, 0, 1, 0xFFFFFFFFu, 0, 1},
        {right - 0.5f, bottom - 0.5f, 0, 1, 0xFFFFFFFFu, 1, 1},
    };
    gpuSetTexture(g_pDevice, 0, texture);
    gpuSetFvf(g_pDevice, kGpuFvfXyzRhw | kGpuFvfDiffuse | kGpuFvfTex1);
    ASSERT_EQ(gpuDrawPrimitiveUP(g_pDevice, kGpuPrimTriangleStrip, 2, q, sizeof(Vertex)), kGpuOk);
  }
};

// An opaque texel whose channels change with x and y, so any shifted or mixed sample shows; (1, 0)
// gives red 37, green 5 and blue 7.
uint32_t devicePattern(uint32_t x, uint32_t y) {
  return 0xFF000000u | ((x * 37 + y * 11) & 0xFF) << 16 | ((x * 5 + y * 71) & 0xFF) << 8 | ((x * y * 13 + 7) & 0xFF);
}

// Shifts 16, 8, 0 and 24 pick red, green, blue and alpha out of an ARGB word.
int deviceChannel(uint32_t c, int shift) { return (int)(c >> shift & 0xFF); }

// Checks red, green and blue within the tolerance; alpha is not checked.
void expectNear(uint32_t actual, float r, float g, float b, int tolerance, const char* where) {
  EXPECT_NEAR(deviceChannel(actual, 16), r, tolerance) << where;
  EXPECT_NEAR(deviceChannel(actual, 8), g, tolerance) << where;
  EXPECT_NEAR(deviceChannel(actual, 0), b, tolerance) << where;
}

TEST_F(DeviceGlTest, CanvasReadBackAfterClearAndOneToOneCopyIsExact) {
  // Creation left the back buffer opaque black.
  for (uint32_t p : read(g_pBackBuffer)) ASSERT_EQ(p, 0xFF000000u);
  ASSERT_EQ(gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface), kGpuOk);
  // The clear carries alpha 0x80, which the canvas does not keep.
  ASSERT_EQ(gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0x80336699u, 1.0f), kGpuOk);
  GpuRect part{5, 3, 20, 40};
  // Exclusive right and bottom: x 5..19 and y 3..39.
  ASSERT_EQ(gpuClear(g_pDevice, &part, kGpuClearTarget, 0xFFFEDCBAu, 1.0f), kGpuOk);
  auto canvas = read(g_pBackSurface);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      bool inside = x >= 5 && x < 20 && y >= 3 && y < 40;
      // The canvas has no alpha channel: it reads back opaque.
      ASSERT_EQ(canvas[y * 64 + x], inside ? 0xFFFEDCBAu : 0xFF336699u) << x << "," << y;
    }
  // Null rectangles copy whole surfaces; a same-size point copy must match bit for bit.
  ASSERT_EQ(gpuStretchRect(g_pDevice, g_pBackSurface, nullptr, g_pRenderSurface, nullptr, kGpuTexfPoint), kGpuOk);
  EXPECT_EQ(read(g_pRenderSurface), canvas);
  GpuRect src{0, 0, 64, 48};
  // Even with linear filtering a 1:1 copy stays exact, since each pixel centre falls on a texel
  // centre.
  ASSERT_EQ(gpuStretchRect(g_pDevice, g_pRenderSurface, &src, g_pBackBuffer, &src, kGpuTexfLinear), kGpuOk);
  EXPECT_EQ(read(g_pBackBuffer), canvas);
  EXPECT_EQ(gpuPresent(g_pDevice, nullptr, nullptr), kGpuOk);
}

// GL storage, the first clear of a target, the zeroed first upload of a texture and the
// programs wait for their first use; what a use sees is as if all were done at creation.
TEST_F(DeviceGlTest, ObjectsMadeAtFirstUseLookAsIfMadeAtCreation) {
  // One target with alpha and one without, neither cleared nor drawn before this.
  GpuTexture *withAlpha = nullptr, *opaque = nullptr;
  ASSERT_EQ(gpuCreateTexture(g_pDevice, 16, 8, 1, kGpuUsageRenderTarget, kGpuFmtA8R8G8B8, kGpuPoolDefault, &withAlpha),
            kGpuOk);
  ASSERT_EQ(gpuCreateTexture(g_pDevice, 16, 8, 1, kGpuUsageRenderTarget, kGpuFmtX8R8G8B8, kGpuPoolDefault, &opaque),
            kGpuOk);
  GpuSurface *a = nullptr, *o = nullptr;
  gpuGetSurfaceLevel(withAlpha, 0, &a);
  gpuGetSurfaceLevel(opaque, 0, &o);
  ASSERT_EQ(gpuSetRenderTarget(g_pDevice, 0, a), kGpuOk);
  GpuRect part{2, 1, 6, 3};
  ASSERT_EQ(gpuClear(g_pDevice, &part, kGpuClearTarget, 0x80402010u, 1.0f), kGpuOk);
  auto pixels = read(a);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      bool inside = x >= 2 && x < 6 && y >= 1 && y < 3;
      // Pixels never cleared read 0, transparent black, while the cleared part keeps its alpha
      // 0x80.
      ASSERT_EQ(pixels[y * 16 + x], inside ? 0x80402010u : 0u) << x << "," << y;
    }
  // A copy over part of a target leaves the rest black; without alpha it stays opaque.
  ASSERT_EQ(gpuStretchRect(g_pDevice, a, &part, o, &part, kGpuTexfPoint), kGpuOk);
  pixels = read(o);
  // The copied pixel's alpha 0x80 becomes 0xFF in the target without alpha.
  EXPECT_EQ(pixels[1 * 16 + 2], 0xFF402010u);
  EXPECT_EQ(pixels[0], 0xFF000000u);
  EXPECT_EQ(pixels[7 * 16 + 15], 0xFF000000u);
  // A texture never locked draws as zeros: black where the quad lands on a white canvas.
  GpuTexture* blank = nullptr;
  uint32_t w = 4, h = 4;
  ASSERT_EQ(createTexture(&blank, &w, &h, 1), 1);
  ASSERT_EQ(gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface), kGpuOk);
  gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFFFFFFFFu, 1.0f);
  drawQuad(blank, 0, 0, 4, 4);
  auto canvas = read(g_pBackSurface);
  // The 4x4 quad covers pixels 0..3 of the top row, so pixel 4 keeps the white clear.
  EXPECT_EQ(canvas[0], 0xFF000000u);
  EXPECT_EQ(canvas[4], 0xFFFFFFFFu);
  // A shader body GL refuses is taken at creation and fails the draw that needs it.
  GpuPixelShader* broken = nullptr;
  ASSERT_EQ(gpuCreatePixelShader(g_pDevice, "void shaderMain() { result = undefinedName; }", &broken), kGpuOk);
  gpuSetPixelShader(g_pDevice, broken);
  Vertex q[3] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {4, 0, 0, 1, 0xFFFFFFFFu, 1, 0}, {0, 4, 0, 1, 0xFFFFFFFFu, 0, 1}};
  testing::internal::CaptureStderr();
  // Both draws fail, so the failed compile does not turn into success on a second use; the
  // compiler message goes to stderr, which is captured here.
  EXPECT_EQ(gpuDrawPrimitiveUP(g_pDevice, kGpuPrimTriangleList, 1, q, sizeof(Vertex)), kGpuErrInvalidCall);
  EXPECT_EQ(gpuDrawPrimitiveUP(g_pDevice, kGpuPrimTriangleList, 1, q, sizeof(Vertex)), kGpuErrInvalidCall);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("compile failed"), std::string::npos);
  gpuSetPixelShader(g_pDevice, nullptr);
  gpuReleasePixelShader(broken);
  gpuReleaseTexture(blank);
  gpuReleaseTexture(opaque);
  gpuReleaseTexture(withAlpha);
}

// The window shows a frame of one colour (presented as a clear) and a picture (presented
// as a flipping copy) alike.
TEST_F(DeviceGlTest, PresentShowsOneColourFramesAndPictures) {
  // Reads the window's framebuffer after Present. GL rows count from the bottom, so a row from the
  // top becomes h - 1 - y, and the BGRA bytes are packed back into ARGB.
  auto windowPixel = [](int x, int yFromTop) {
    uint8_t p[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
    glReadPixels(x, h - 1 - yFromTop, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, p);
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  };
  ASSERT_EQ(gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface), kGpuOk);
  ASSERT_EQ(gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFF204060u, 1.0f), kGpuOk);
  ASSERT_EQ(gpuStretchRect(g_pDevice, g_pBackSurface, nullptr, g_pBackBuffer, nullptr, kGpuTexfLinear), kGpuOk);
  ASSERT_EQ(gpuPresent(g_pDevice, nullptr, nullptr), kGpuOk);
  EXPECT_EQ(windowPixel(3, 3), 0xFF204060u);
  EXPECT_EQ(windowPixel(60, 40), 0xFF204060u);
  GpuRect left{0, 0, 32, 48};
  // The second frame changes only the left half, so a red pixel and one of the old colour are
  // checked.
  ASSERT_EQ(gpuClear(g_pDevice, &left, kGpuClearTarget, 0xFFFF0000u, 1.0f), kGpuOk);
  ASSERT_EQ(gpuStretchRect(g_pDevice, g_pBackSurface, nullptr, g_pBackBuffer, nullptr, kGpuTexfLinear), kGpuOk);
  ASSERT_EQ(gpuPresent(g_pDevice, nullptr, nullptr), kGpuOk);
  EXPECT_EQ(windowPixel(8, 20), 0xFFFF0000u);
  EXPECT_EQ(windowPixel(56, 20), 0xFF204060u);
}

// A plain quad sampling a target of one colour is done as a fill of its pixels; what it
// leaves must match the same quad drawn with a vertex colour of white, which the stages
// draw. Strips and fans, quads reaching past the target, culling, stage set-ups, targets
// with and without alpha.
TEST_F(DeviceGlTest, PlainQuadOfAOneColourTargetFillsAsTheDrawWould) {
  // A vertex with no diffuse colour; the run with a white diffuse through the stages is the
  // reference it must equal.
  struct Plain {
    float x, y, z, rhw, u, v;
  };
  // Makes a render-target texture of the given format and hands back its level-0 surface.
  auto target = [](GpuFormat format, uint32_t w, uint32_t h, GpuSurface** surface) {
    GpuTexture* t = nullptr;
    EXPECT_EQ(gpuCreateTexture(g_pDevice, w, h, 1, kGpuUsageRenderTarget, format, kGpuPoolDefault, &t), kGpuOk);
    gpuGetSurfaceLevel(t, 0, surface);
    return t;
  };
  const struct {
    float left, top, right, bottom;
    bool fan;
    uint32_t cull, colorOp, alphaOp;
    GpuFormat format;
    // Defaults to a background with alpha 0x40; the last two rows use the source's own colour, one
    // with and one without alpha.
    uint32_t background = 0x40102030u;
  } cases[] = {
      {4, 2, 20, 10, false, kGpuCullCcw, kGpuTopModulate, kGpuTopSelectArg1, kGpuFmtX8R8G8B8},
      {4, 2, 20, 10, false, kGpuCullCcw, kGpuTopModulate, kGpuTopSelectArg1, kGpuFmtA8R8G8B8},
      {-3, -2, 10, 30, true, kGpuCullNone, kGpuTopSelectArg1, kGpuTopDisable, kGpuFmtA8R8G8B8},
      {20, 10, 4, 2, false, kGpuCullCcw, kGpuTopModulate, kGpuTopSelectArg1, kGpuFmtA8R8G8B8},  // mirrored
      {4, 2, 20, 10, false, kGpuCullCw, kGpuTopModulate, kGpuTopSelectArg1, kGpuFmtX8R8G8B8},   // culled
      {4.25f, 2, 20, 10, false, kGpuCullNone, kGpuTopModulate, kGpuTopSelectArg1, kGpuFmtX8R8G8B8},
      // Filled with the colour it already holds.
      {4, 2, 20, 10, false, kGpuCullCcw, kGpuTopModulate, kGpuTopSelectArg1, kGpuFmtA8R8G8B8, 0x80336699u},
      {4, 2, 20, 10, false, kGpuCullCcw, kGpuTopModulate, kGpuTopSelectArg1, kGpuFmtX8R8G8B8, 0x00336699u},
  };
  GpuSurface* source = nullptr;
  GpuTexture* sourceTexture = target(kGpuFmtA8R8G8B8, 16, 8, &source);
  ASSERT_EQ(gpuSetRenderTarget(g_pDevice, 0, source), kGpuOk);
  // The source is one colour, 0x80336699, so every sample is the same whatever u and v are.
  ASSERT_EQ(gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0x80336699u, 1.0f), kGpuOk);
  for (const auto& c : cases) {
    std::vector<uint32_t> results[2];
    for (int withDiffuse = 0; withDiffuse < 2; ++withDiffuse) {
      GpuSurface* surface = nullptr;
      GpuTexture* out = target(c.format, 32, 24, &surface);
      ASSERT_EQ(gpuSetRenderTarget(g_pDevice, 0, surface), kGpuOk);
      ASSERT_EQ(gpuClear(g_pDevice, nullptr, kGpuClearTarget, c.background, 1.0f), kGpuOk);
      gpuSetRenderState(g_pDevice, kGpuRsAlphaBlendEnable, 0);
      gpuSetRenderState(g_pDevice, kGpuRsCullMode, c.cull);
      gpuSetTextureStageState(g_pDevice, 0, kGpuTssColorOp, c.colorOp);
      gpuSetTextureStageState(g_pDevice, 0, kGpuTssAlphaOp, c.alphaOp);
      gpuSetTexture(g_pDevice, 0, sourceTexture);
      // A strip takes the corners TL, TR, BL, BR, and a fan goes round the rectangle TL, TR, BR,
      // BL.
      const float x[4] = {c.left, c.right, c.fan ? c.right : c.left, c.fan ? c.left : c.right};
      const float y[4] = {c.top, c.top, c.bottom, c.bottom};
      const GpuPrimitive type = c.fan ? kGpuPrimTriangleFan : kGpuPrimTriangleStrip;
      if (withDiffuse) {
        Vertex q[4];
        // A white diffuse under MODULATE leaves the texel unchanged, so this run draws through the
        // stages what the plain run fills.
        for (int k = 0; k < 4; ++k) q[k] = {x[k] - 0.5f, y[k] - 0.5f, 0, 1, 0xFFFFFFFFu, 0, 0};
        gpuSetFvf(g_pDevice, kGpuFvfXyzRhw | kGpuFvfDiffuse | kGpuFvfTex1);
        ASSERT_EQ(gpuDrawPrimitiveUP(g_pDevice, type, 2, q, sizeof(Vertex)), kGpuOk);
      } else {
        Plain q[4];
        for (int k = 0; k < 4; ++k) q[k] = {x[k] - 0.5f, y[k] - 0.5f, 0, 1, 0, 0};
        gpuSetFvf(g_pDevice, kGpuFvfXyzRhw | kGpuFvfTex1);
        ASSERT_EQ(gpuDrawPrimitiveUP(g_pDevice, type, 2, q, sizeof(Plain)), kGpuOk);
      }
      results[withDiffuse] = read(surface);
      gpuSetTexture(g_pDevice, 0, nullptr);
      gpuReleaseTexture(out);
    }
    EXPECT_EQ(results[0], results[1]) << c.left << "," << c.top << " " << c.format;
  }
  // Culling and the stage 0 operations are set back to CCW, MODULATE and SELECTARG1.
  gpuSetRenderState(g_pDevice, kGpuRsCullMode, kGpuCullCcw);
  gpuSetTextureStageState(g_pDevice, 0, kGpuTssColorOp, kGpuTopModulate);
  gpuSetTextureStageState(g_pDevice, 0, kGpuTssAlphaOp, kGpuTopSelectArg1);
  gpuReleaseTexture(sourceTexture);
}

TEST_F(DeviceGlTest, PreTransformedQuadSamplesTexelExact) {
  GpuTexture* t = makeTexture(16, 12, devicePattern);
  ASSERT_EQ(gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface), kGpuOk);
  gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFF000000u, 1.0f);
  drawQuad(t, 10, 8, 26, 20);                                   // 1:1
  // Point magnification makes each texel of the 2x quad cover exactly 2x2 pixels; the 1:1 quad
  // above hits texel centres either way.
  gpuSetSamplerState(g_pDevice, 0, kGpuSampMagFilter, kGpuTexfPoint);
  drawQuad(t, 30, 20, 62, 44);                                  // 2x, point
  auto canvas = read(g_pBackSurface);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(canvas[(8 + y) * 64 + 10 + x], devicePattern(x, y)) << x << "," << y;
  // Pixel (10, 7) above the quad and pixel (26, 8) to its right stay black, since the quad covers
  // [10, 26) x [8, 20).
  EXPECT_EQ(canvas[7 * 64 + 10], 0xFF000000u);
  EXPECT_EQ(canvas[8 * 64 + 26], 0xFF000000u);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(canvas[(20 + y) * 64 + 30 + x], devicePattern(x / 2, y / 2)) << x << "," << y;
  gpuReleaseTexture(t);
}

TEST_F(DeviceGlTest, LinearMagnificationMatchesTheHalfTexelConvention) {
  GpuTexture* t = makeTexture(8, 6, devicePattern);
  gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
  gpuSetSamplerState(g_pDevice, 0, kGpuSampMagFilter, kGpuTexfLinear);
  gpuSetSamplerState(g_pDevice, 0, kGpuSampMinFilter, kGpuTexfLinear);
  drawQuad(t, 0, 0, 32, 24);  // 4x
  auto canvas = read(g_pBackSurface);
  auto texel = [](int x, int y, int shift) {
    x = std::clamp(x, 0, 7);
    y = std::clamp(y, 0, 5);
    return (float)deviceChannel(devicePattern(x, y), shift);
  };
  // Pixel centre (px + 0.5) maps to texel space (px + 0.5) / 4 - 0.5 (clamped addressing).
  for (int py = 2; py < 22; py += 4)
    for (int px = 1; px < 31; px += 2) {
      // For px 1: fx = 1.5 / 4 - 0.5 = -0.125, so x0 = -1 and ax = 0.875; texel -1 clamps to 0,
      // and the result is texel 0's value.
      float fx = (px + 0.5f) / 4 - 0.5f, fy = (py + 0.5f) / 4 - 0.5f;
      int x0 = (int)std::floor(fx), y0 = (int)std::floor(fy);
      float ax = fx - x0, ay = fy - y0;
      float ref[3];
      for (int c = 0; c < 3; ++c) {
        int shift = 16 - 8 * c;
        float top = texel(x0, y0, shift) * (1 - ax) + texel(x0 + 1, y0, shift) * ax;
        float bottom = texel(x0, y0 + 1, shift) * (1 - ax) + texel(x0 + 1, y0 + 1, shift) * ax;
        ref[c] = top * (1 - ay) + bottom * ay;
      }
      std::string where = std::to_string(px) + "," + std::to_string(py);
      // A tolerance of 2 allows for rounding inside the GPU's filtering.
      expectNear(canvas[py * 64 + px], ref[0], ref[1], ref[2], 2, where.c_str());
    }
  gpuReleaseTexture(t);
}

TEST_F(DeviceGlTest, TransformedVerticesLandWhereThePreTransformedOnesDo) {
  GpuTexture* t = makeTexture(16, 12, devicePattern);
  gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
  gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFF000000u, 1.0f);
  // Pixel coordinates to clip space, row-vector convention, y up in clip space.
  const float w = 64, h = 48;
  // Row vectors multiply on the left, so the translation sits in the last row: x' = x * 2 / 64 - 1
  // and y' = 1 - y * 2 / 48, taking pixel x 0..64 to -1..1 and y 0..48 to 1..-1.
  const float projection[16] = {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 2, 0, 1};  // moved by (3, 2)
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  gpuSetTransform(g_pDevice, kGpuTsWorld, world);
  gpuSetTransform(g_pDevice, kGpuTsView, identity);
  gpuSetTransform(g_pDevice, kGpuTsProjection, projection);
  // Corners 7..23 by 6..18, moved by (3, 2), give 10..26 by 8..20, the place the pre-transformed
  // test checks.
  VertexXyz q[4] = {
      {7 - 0.5f, 6 - 0.5f, 0.5f, 0xFFFFFFFFu, 0, 0},
      {23 - 0.5f, 6 - 0.5f, 0.5f, 0xFFFFFFFFu, 1, 0},
      {7 - 0.5f, 18 - 0.5f, 0.5f, 0xFFFFFFFFu, 0, 1},
      {23 - 0.5f, 18 - 0.5f, 0.5f, 0xFFFFFFFFu, 1, 1},
  };
  gpuSetTexture(g_pDevice, 0, t);
  gpuSetFvf(g_pDevice, kGpuFvfXyz | kGpuFvfDiffuse | kGpuFvfTex1);
  ASSERT_EQ(gpuDrawPrimitiveUP(g_pDevice, kGpuPrimTriangleStrip, 2, q, sizeof(VertexXyz)), kGpuOk);
  auto canvas = read(g_pBackSurface);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(canvas[(8 + y) * 64 + 10 + x], devicePattern(x, y)) << x << "," << y;
  // Pixel (9, 8), just left of the moved quad, stays black.
  EXPECT_EQ(canvas[8 * 64 + 9], 0xFF000000u);
  gpuReleaseTexture(t);
}

TEST_F(DeviceGlTest, LockedChangesReachTheNextDraw) {
  GpuTexture* t = makeTexture(4, 4, [](uint32_t, uint32_t) { return 0xFF112233u; });
  gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
  drawQuad(t, 0, 0, 4, 4);
  EXPECT_EQ(read(g_pBackSurface)[0], 0xFF112233u);
  GpuLockedRect locked;
  // A lock of texel (1, 0) alone, so bits points at that texel.
  GpuRect one{1, 0, 2, 1};
  ASSERT_EQ(gpuLockRect(t, 0, &locked, &one, 0), kGpuOk);
  EXPECT_EQ(*static_cast<uint32_t*>(locked.bits), 0xFF112233u);  // the lock sees the contents
  *static_cast<uint32_t*>(locked.bits) = 0xFFAABBCCu;
  ASSERT_EQ(gpuUnlockRect(t, 0), kGpuOk);
  drawQuad(t, 0, 0, 4, 4);
  auto canvas = read(g_pBackSurface);
  // Texel 0, outside the locked rectangle, keeps its colour after the upload.
  EXPECT_EQ(canvas[0], 0xFF112233u);
  EXPECT_EQ(canvas[1], 0xFFAABBCCu);
  gpuReleaseTexture(t);
}

// A movie thread may hold a texture's lock when the main thread draws with it. The first
// draw of a texture waits for the unlock (its GL storage was never filled); later draws
// show a whole picture: the last one uploaded during the write, the new one after it.
TEST_F(DeviceGlTest, DrawsDuringAWriteOnAnotherThreadShowWholePictures) {
  GpuTexture* t = nullptr;
  uint32_t w = 4, h = 4;
  ASSERT_EQ(createTexture(&t, &w, &h, 1), 1);
  gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
  // Fills t with colour on a thread of its own and draws while that thread holds the lock.
  // The writer unlocks after 100 ms, or (untilDrawn) once the draw is done (five minutes at
  // most: a draw that waits for the unlock is a fault, and a loaded machine is slow).
  auto drawDuringWrite = [&](uint32_t colour, bool untilDrawn) {
    // locked tells the main thread that the writer holds the lock and has written; drawn tells the
    // writer that the draw has returned.
    std::promise<void> locked, drawn;
    std::future<void> lockedSeen = locked.get_future(), drawnSeen = drawn.get_future();
    std::thread writer([&] {
      GpuLockedRect rect;
      const bool ok = gpuLockRect(t, 0, &rect, nullptr, 0) == kGpuOk;
      for (uint32_t y = 0; ok && y < h; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.bits) + y * rect.pitch), w, colour);
      locked.set_value();
      drawnSeen.wait_for(untilDrawn ? std::chrono::milliseconds(std::chrono::minutes(5))
                                    : std::chrono::milliseconds(100));
      // A failed lock is not unlocked; the loop above then writes nothing.
      if (ok) gpuUnlockRect(t, 0);
    });
    lockedSeen.wait();
    drawQuad(t, 0, 0, 4, 4);
    drawn.set_value();
    writer.join();
    return read(g_pBackSurface)[0];
  };
  // First draw: the texture's storage was never filled, so the draw waits for the unlock after 100
  // ms and shows red.
  EXPECT_EQ(drawDuringWrite(0xFFFF0000u, false), 0xFFFF0000u);
  // The writer keeps green locked until the draw is done, so this draw shows the last uploaded
  // picture, which is red.
  EXPECT_EQ(drawDuringWrite(0xFF00FF00u, true), 0xFFFF0000u);
  // After the unlock the next draw shows green.
  drawQuad(t, 0, 0, 4, 4);
  EXPECT_EQ(read(g_pBackSurface)[0], 0xFF00FF00u);
  gpuReleaseTexture(t);
}

TEST_F(DeviceGlTest, CanvasSampledAsATextureHasAlphaOneAndMayBeDrawnIntoItself) {
  // Blending by source alpha: the canvas' missing alpha must read as one.
  gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
  // Alpha 0 in the back canvas: if sampling kept it, the blend would leave the white target as it
  // is, so reading 0xFF405060 shows the alpha sampled as one.
  gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0x00405060u, 1.0f);
  gpuSetRenderTarget(g_pDevice, 0, g_pRenderSurface);
  gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFFFFFFFFu, 1.0f);
  gpuSetRenderState(g_pDevice, kGpuRsSrcBlend, kGpuBlendSrcAlpha);
  gpuSetRenderState(g_pDevice, kGpuRsDestBlend, kGpuBlendInvSrcAlpha);
  drawQuad(g_pBackTexture, 0, 0, 64, 48);
  EXPECT_EQ(read(g_pRenderSurface)[100], 0xFF405060u);
  // Drawn into itself, a texture is sampled as it was before the draw.
  gpuSetRenderState(g_pDevice, kGpuRsSrcBlend, kGpuBlendOne);
  gpuSetRenderState(g_pDevice, kGpuRsDestBlend, kGpuBlendZero);
  GpuRect left{0, 0, 32, 48};
  gpuClear(g_pDevice, &left, kGpuClearTarget, 0xFF0000FFu, 1.0f);
  // The quad is 64 wide from x 16, so target pixel x samples source x - 16: pixel 20 takes source
  // 4 (blue), pixel 47 takes 31 (blue) and pixel 48 takes 32 (the old colour). Pixels 0..15 are
  // not drawn and keep the blue clear.
  drawQuad(g_pRenderTexture, 16, 0, 80, 48);  // the whole target moved right by 16
  auto moved = read(g_pRenderSurface);
  EXPECT_EQ(moved[10 * 64 + 20], 0xFF0000FFu);  // from x 4
  EXPECT_EQ(moved[10 * 64 + 47], 0xFF0000FFu);  // from x 31
  EXPECT_EQ(moved[10 * 64 + 48], 0xFF405060u);  // from x 32
  EXPECT_EQ(moved[10 * 64 + 3], 0xFF0000FFu);   // left alone
}

// With multisampling the canvases hold the very picture they hold without it (no edge is
// smoothed), and whatever reads them (read-back, copies, sampling, a draw into itself) sees
// the resolved picture, with the copies and clears that reached the canvas between draws.
TEST_F(DeviceGlTest, MultisampledCanvasesDrawThePlainPictureAndReadResolved) {
  if (gpuCheckMultiSampleType(g_pDirect3D9, g_canvasFormat, 4, nullptr) != kGpuOk)
    GTEST_SKIP() << "the GL driver makes no 4-sample buffers";
  GpuTexture* black = makeTexture(4, 4, [](uint32_t, uint32_t) { return 0xFF000000u; });
  // A black triangle whose long edge runs across the white canvas: antialiasing would turn
  // the pixels that edge cuts grey.
  auto drawEdge = [&] {
    gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
    gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFFFFFFFFu, 1.0f);
    // Corners (-0.5, -0.5), (63.5, -0.5) and (-0.5, 47.5) cover the upper-left half with a
    // diagonal long edge; the texture is black under a white diffuse, so covered pixels are black.
    Vertex tri[3] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
                     {63.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
                     {-0.5f, 47.5f, 0, 1, 0xFFFFFFFFu, 0, 0}};
    gpuSetTexture(g_pDevice, 0, black);
    gpuSetFvf(g_pDevice, kGpuFvfXyzRhw | kGpuFvfDiffuse | kGpuFvfTex1);
    EXPECT_EQ(gpuDrawPrimitiveUP(g_pDevice, kGpuPrimTriangleList, 1, tri, sizeof(Vertex)), kGpuOk);
    return read(g_pBackSurface);
  };
  const auto plain = drawEdge();
  int grey = 0, dark = 0;
  for (uint32_t p : plain) {
    // The blue channel shows coverage: 0 is covered, 255 is white, and anything else would be grey
    // from smoothing.
    grey += (p & 0xFF) != 0 && (p & 0xFF) != 0xFF;
    dark += (p & 0xFF) == 0;
  }
  EXPECT_EQ(grey, 0);
  EXPECT_GT(dark, 1000);  // the triangle is there: about half of 64 x 48
  // Changing the sample count makes the canvases again, so g_pBackSurface is checked once more.
  ASSERT_EQ(setMultiSampleType(4), 1);
  ASSERT_EQ(g_presentParameters.multiSampleType, 4);
  ASSERT_NE(g_pBackSurface, nullptr);
  const auto sampled = drawEdge();
  EXPECT_EQ(sampled, plain);
  // Sampled 1:1 into the other canvas, and copied, the picture stays as it was.
  gpuSetRenderTarget(g_pDevice, 0, g_pRenderSurface);
  drawQuad(g_pBackTexture, 0, 0, 64, 48);
  EXPECT_EQ(read(g_pRenderSurface), sampled);
  ASSERT_EQ(gpuStretchRect(g_pDevice, g_pRenderSurface, nullptr, g_pBackBuffer, nullptr, kGpuTexfPoint), kGpuOk);
  EXPECT_EQ(read(g_pBackBuffer), sampled);
  // A copy into part of a multisampled canvas, a clear of another part, then a draw: the
  // draw keeps both and the rest.
  GpuRect band{0, 40, 64, 48}, corner{56, 0, 64, 8};
  gpuSetRenderTarget(g_pDevice, 0, g_pRenderSurface);
  gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFF0000FFu, 1.0f);
  // The render canvas, all blue after its clear, gives its band to the multisampled back canvas.
  ASSERT_EQ(gpuStretchRect(g_pDevice, g_pRenderSurface, &band, g_pBackSurface, &band, kGpuTexfPoint), kGpuOk);
  gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
  gpuClear(g_pDevice, &corner, kGpuClearTarget, 0xFF00FF00u, 1.0f);
  drawQuad(black, 30, 20, 34, 24);
  // Drawn into itself, the canvas is sampled as resolved after that draw.
  drawQuad(g_pBackTexture, 0, 0, 64, 48);
  const auto mixed = read(g_pBackSurface);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      // The band, the corner and the small black quad do not overlap; outside them the self-draw
      // must reproduce the earlier picture.
      const bool inBand = y >= 40, inCorner = x >= 56 && y < 8, inQuad = x >= 30 && x < 34 && y >= 20 && y < 24;
      const uint32_t want = inBand     ? 0xFF0000FFu
                            : inCorner ? 0xFF00FF00u
                            : inQuad   ? 0xFF000000u
                                       : sampled[y * 64 + x];
      ASSERT_EQ(mixed[y * 64 + x], want) << x << "," << y;
    }
  // Turning multisampling off again brings back the plain picture.
  ASSERT_EQ(setMultiSampleType(0), 1);
  EXPECT_EQ(g_presentParameters.multiSampleType, 0);
  EXPECT_EQ(drawEdge(), plain);
  gpuReleaseTexture(black);
}

TEST_F(DeviceGlTest, MaskFadeShaderFollowsItsFormula) {
  ASSERT_NE(g_pMaskFadeShader, nullptr);
  // Old stage in the canvas, new stage a texture, rule values rising left to right.
  GpuTexture* stage = makeTexture(64, 48, [](uint32_t, uint32_t) { return 0xFF20C040u; });
  GpuLockedRect locked;
  ASSERT_EQ(gpuLockRect(g_pMaskTexture, 0, &locked, nullptr, 0), kGpuOk);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      // The rule value is 4x, running from 0 at the left to 252 at x 63.
      uint32_t r = (uint32_t)(x * 4);
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch)[x] =
          0xFF000000u | r << 16 | r << 8 | r;
    }
  ASSERT_EQ(gpuUnlockRect(g_pMaskTexture, 0), kGpuOk);
  gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
  gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFF0000FFu, 1.0f);
  const float softness = 64, progress = 150;
  // c0 holds 255 / softness and c1 holds progress / 255, one float in each register.
  const float c0[4] = {255 / softness, 0, 0, 0}, c1[4] = {progress / 255, 0, 0, 0};
  gpuSetPixelShaderConstantF(g_pDevice, 0, c0, 1);
  gpuSetPixelShaderConstantF(g_pDevice, 1, c1, 1);
  gpuSetPixelShader(g_pDevice, g_pMaskFadeShader);
  gpuSetRenderState(g_pDevice, kGpuRsSrcBlend, kGpuBlendSrcAlpha);
  gpuSetRenderState(g_pDevice, kGpuRsDestBlend, kGpuBlendInvSrcAlpha);
  gpuSetTexture(g_pDevice, 0, stage);
  // The mask texture is sampled through stage 1, the second coordinate pair of Vertex2.
  gpuSetTexture(g_pDevice, 1, g_pMaskTexture);
  Vertex2 q[4] = {
      {-0.5f, -0.5f, 0, 1, 0, 0, 0, 0},
      {63.5f, -0.5f, 0, 1, 1, 0, 1, 0},
      {-0.5f, 47.5f, 0, 1, 0, 1, 0, 1},
      {63.5f, 47.5f, 0, 1, 1, 1, 1, 1},
  };
  gpuSetFvf(g_pDevice, kGpuFvfXyzRhw | kGpuFvfTex2);
  ASSERT_EQ(gpuDrawPrimitiveUP(g_pDevice, kGpuPrimTriangleStrip, 2, q, sizeof(Vertex2)), kGpuOk);
  gpuSetPixelShader(g_pDevice, nullptr);
  auto canvas = read(g_pBackSurface);
  for (int x = 0; x < 64; ++x) {
    // alpha = clamp((progress - rule) / softness). At x 20 the rule is 80 and (150 - 80) / 64 =
    // 1.09 clamps to 1, so only the new stage shows. At x 30 the rule is 120, giving a ≈ 0.47.
    // From x 38 (rule 152) a is 0 and the blue canvas shows.
    float a = std::clamp((progress - x * 4) / softness, 0.0f, 1.0f);
    std::string where = "x " + std::to_string(x);
    // The new stage weighted by a over the blue canvas weighted by 1 - a, channel by channel.
    expectNear(canvas[20 * 64 + x], 0x20 * a, 0xC0 * a, 0x40 * a + 0xFF * (1 - a), 2, where.c_str());
  }
  gpuReleaseTexture(stage);
}

TEST_F(DeviceGlTest, ReportNamesTheGlRendererAndTheDevice) {
  std::string log = report();
  EXPECT_NE(log.find("GetAdapterIdentifier\r\n\tDescription "), std::string::npos);
  // The adapter description in the report carries "OpenGL", and the first creation attempt
  // succeeds.
  EXPECT_NE(log.find("OpenGL"), std::string::npos);
  EXPECT_NE(log.find("D3DDEVTYPE_HAL D3DCREATE_HARDWARE_VERTEXPROCESSING D3D_OK\r\nFullScreen0 FullMode3 "),
            std::string::npos);
  EXPECT_NE(log.find("\tPixelShaderVersion 3.0\r\n"), std::string::npos);
}

// SetUp makes no device, so the test can set g_colorMode before creation reads it.
class Device16BitGlTest : public DeviceTestBase {};

TEST_F(Device16BitGlTest, SixteenBitCanvasAndTextures) {
  g_colorMode = 1;
  ASSERT_EQ(createDevice(), 1);
  ASSERT_EQ(createRenderTargets(0), 1);
  ASSERT_EQ(g_canvasFormat, kGpuFmtR5G6B5);
  // A texel written through the 16-bit row converter, drawn 1:1, read back as 5:6:5 words.
  uint32_t w = 4, h = 4;
  GpuTexture* t = nullptr;
  ASSERT_EQ(createTexture(&t, &w, &h, 1), 1);
  GpuLockedRect locked;
  ASSERT_EQ(gpuLockRect(t, 0, &locked, nullptr, 0), kGpuOk);
  // Through the A4R4G4B4 converter, 0xFFF08010 keeps the nibbles F, 8, 1, and 0xFF30C0E0 keeps 3,
  // C, E.
  std::vector<uint32_t> row(4, 0xFFF08010u);
  row[1] = 0xFF30C0E0u;
  for (int y = 0; y < 4; ++y)
    g_writeTextureRow(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, row.data(), 16);
  ASSERT_EQ(gpuUnlockRect(t, 0), kGpuOk);
  gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
  gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFF000000u, 1.0f);
  Vertex q[4] = {
      {-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
      {3.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
      {-0.5f, 3.5f, 0, 1, 0xFFFFFFFFu, 0, 1},
      {3.5f, 3.5f, 0, 1, 0xFFFFFFFFu, 1, 1},
  };
  gpuSetTexture(g_pDevice, 0, t);
  gpuSetFvf(g_pDevice, kGpuFvfXyzRhw | kGpuFvfDiffuse | kGpuFvfTex1);
  ASSERT_EQ(gpuDrawPrimitiveUP(g_pDevice, kGpuPrimTriangleStrip, 2, q, sizeof(Vertex)), kGpuOk);
  std::vector<uint16_t> words(64 * 48);
  ASSERT_EQ(gpuReadSurface(g_pDevice, g_pBackSurface, nullptr, words.data(), 64 * 2), kGpuOk);
  // 4-bit channels widen to n x 17, then narrow to 5:6:5.
  auto expect565 = [](int r4, int g4, int b4) {
    // For F, 8, 1: 15 x 17 = 255 >> 3 = 31, 8 x 17 = 136 >> 2 = 34, and 1 x 17 = 17 >> 3 = 2.
    return (uint16_t)(((r4 * 17) >> 3) << 11 | ((g4 * 17) >> 2) << 5 | (b4 * 17) >> 3);
  };
  EXPECT_EQ(words[0], expect565(0xF, 0x8, 0x1));
  EXPECT_EQ(words[1], expect565(0x3, 0xC, 0xE));
  // Word 4 is pixel (4, 0), outside the 4x4 quad, so it stays black.
  EXPECT_EQ(words[4], 0);
  uint32_t back[2];
  g_readSurfaceRow(back, words.data(), 8);
  // Widening only shifts: red 0xFF >> 3 << 3 = 0xF8, green 0x88 >> 2 << 2 = 0x88, blue 0x11 >> 3
  // << 3 = 0x10.
  EXPECT_EQ(back[0], 0xFF000000u | (uint32_t)((0xFF >> 3) << 3) << 16 | (uint32_t)((0x88 >> 2) << 2) << 8 |
                         (uint32_t)((0x11 >> 3) << 3));
  gpuReleaseTexture(t);
}

}  // namespace

namespace {

// The sprite shaders: one row of texels through a shader into a render texture with
// alpha (opaque copy), compared with the shader's formula per texel.
class SpriteShaderTest : public DeviceGlTest {
 protected:
  // Makes a w x 1 texture holding the given texels in order.
  GpuTexture* rowTexture(const std::vector<uint32_t>& texels) {
    return makeTexture((uint32_t)texels.size(), 1, [&](uint32_t x, uint32_t) { return texels[x]; });
  }
  // Both coordinate pairs span 0..1 over a w x 1 target, so pixel x samples texel x of each
  // texture. Constants load from register 0 at four floats per register, and any leftover below
  // four is dropped.
  std::vector<uint32_t> drawRow(GpuPixelShader* shader, GpuTexture* t0, GpuTexture* t1, uint32_t diffuse,
                                const std::vector<float>& constants) {
    uint32_t w = 0, h = 0;
    gpuGetTextureSize(t0, &w, &h);
    GpuSurface* surface = nullptr;
    GpuTexture* target = createRenderTexture(w, 1, &surface);
    EXPECT_NE(target, nullptr);
    gpuSetRenderTarget(g_pDevice, 0, surface);
    gpuSetPixelShaderConstantF(g_pDevice, 0, constants.data(), (uint32_t)constants.size() / 4);
    gpuSetPixelShader(g_pDevice, shader);
    gpuSetTexture(g_pDevice, 0, t0);
    gpuSetTexture(g_pDevice, 1, t1);
    struct V {
      float x, y, z, rhw;
      uint32_t diffuse;
      float u0, v0, u1, v1;
    };
    float r = (float)w - 0.5f;
    // The quad runs from y -0.5 to 0.5, covering the single pixel row.
    V q[4] = {{-0.5f, -0.5f, 0, 1, diffuse, 0, 0, 0, 0},
              {r, -0.5f, 0, 1, diffuse, 1, 0, 1, 0},
              {-0.5f, 0.5f, 0, 1, diffuse, 0, 1, 0, 1},
              {r, 0.5f, 0, 1, diffuse, 1, 1, 1, 1}};
    gpuSetFvf(g_pDevice, kGpuFvfXyzRhw | kGpuFvfDiffuse | kGpuFvfTex2);
    EXPECT_EQ(gpuDrawPrimitiveUP(g_pDevice, kGpuPrimTriangleStrip, 2, q, sizeof(V)), kGpuOk);
    gpuSetPixelShader(g_pDevice, nullptr);
    std::vector<uint32_t> out(w);
    EXPECT_EQ(gpuReadSurface(g_pDevice, surface, nullptr, out.data(), (int32_t)w * 4), kGpuOk);
    gpuReleaseTexture(target);
    return out;
  }
};

struct Rgba {
  float r, g, b, a;
};
// Splits an ARGB word into 0..1 floats.
Rgba unit(uint32_t c) {
  return {deviceChannel(c, 16) / 255.0f, deviceChannel(c, 8) / 255.0f, deviceChannel(c, 0) / 255.0f, deviceChannel(c, 24) / 255.0f};
}

void expectColour(uint32_t actual, Rgba e, const std::string& where) {
  // The expectation is clamped to 0..1 first, since sums such as slot 7's may pass 1; the
  // tolerance of 2 is on the 0..255 scale.
  auto byte = [](float v) { return std::clamp(v, 0.0f, 1.0f) * 255.0f; };
  EXPECT_NEAR(deviceChannel(actual, 16), byte(e.r), 2) << where;
  EXPECT_NEAR(deviceChannel(actual, 8), byte(e.g), 2) << where;
  EXPECT_NEAR(deviceChannel(actual, 0), byte(e.b), 2) << where;
  EXPECT_NEAR(deviceChannel(actual, 24), byte(e.a), 2) << where;
}

TEST_F(SpriteShaderTest, AlphaMaskSlotsFollowTheirFormula) {
  const std::vector<uint32_t> image = {0xFF804020u, 0xC0FFFFFFu, 0x40102030u, 0xFF00FF00u};
  const std::vector<uint32_t> mask = {0xFF000000u, 0xFF404040u, 0xFF808080u, 0xFFFFFFFFu};
  GpuTexture* ti = rowTexture(image);
  GpuTexture* tm = rowTexture(mask);
  const uint32_t diffuse = 0xC0FF8040u, colour = 0x00336699u;
  struct Case {
    int slot;
    int maskMode, maskValue1, maskValue2;
  } cases[] = {{0, 64, 256, 1}, {4, 1, 300, 1}, {7, 128, 128, 0}, {0, 255, 512, 0}};
  for (const Case& c : cases) {
    // For the first case: g = 255 / 64 ≈ 3.98 and hh = 319 x 256 / 130560 ≈ 0.625, so c0 = g and
    // c1 = hh x g ≈ 2.49. A maskValue2 of 0 makes c0 negative and c1 = 1 - hh x g.
    float g = 255.0f / (float)c.maskMode, hh = (float)(c.maskMode + 255) * (float)c.maskValue1 / 130560.0f;
    float c0 = c.maskValue2 ? g : -g, c1 = c.maskValue2 ? hh * g : 1 - hh * g;
    Rgba k2 = unit(colour);
    std::vector<float> constants = {c0, 0, 0, 0, c1, 0, 0, 0, k2.r, k2.g, k2.b, k2.a};
    GpuPixelShader* shader = g_alphaMask1Shaders[c.slot];
    ASSERT_NE(shader, nullptr);
    auto out = drawRow(shader, ti, tm, diffuse, constants);
    Rgba d = unit(diffuse);
    for (size_t x = 0; x < image.size(); ++x) {
      Rgba i = unit(image[x]), m = unit(mask[x]);
      // With the first case, mask 0x40 (0.251) gives 2.49 - 3.98 x 0.251 ≈ 1.49, which becomes 1;
      // mask 0x80 gives about 0.49; white gives a negative k, and expectColour clamps that alpha
      // to 0.
      float k = std::min(c1 - c0 * m.r, 1.0f);
      // Colour is image times diffuse, and only alpha takes k.
      Rgba e{i.r * d.r, i.g * d.g, i.b * d.b, i.a * d.a * k};
      // Slot 4 also multiplies the colour by constant 2 and slot 7 adds it; alpha is unchanged in
      // both.
      if (c.slot == 4) e = {e.r * k2.r, e.g * k2.g, e.b * k2.b, e.a};
      if (c.slot == 7) e = {e.r + k2.r, e.g + k2.g, e.b + k2.b, e.a};
      expectColour(out[x], e, "slot " + std::to_string(c.slot) + " texel " + std::to_string(x));
    }
  }
  gpuReleaseTexture(ti);
  gpuReleaseTexture(tm);
}

TEST_F(SpriteShaderTest, StandCrossFadeCoversEachCase) {
  // equal; A clear; both clear; B clear; both opaque; both partly transparent
  const std::vector<uint32_t> a = {0x80112233u, 0x00FFFFFFu, 0x00FF0000u, 0xFF2040F0u, 0xFF000000u, 0x80FF0000u};
  const std::vector<uint32_t> b = {0x80112233u, 0xC0408020u, 0x0000FF00u, 0x00FFFFFFu, 0xFFFFFFFFu, 0x400000FFu};
  GpuTexture* ta = rowTexture(a);
  GpuTexture* tb = rowTexture(b);
  const float t = 0.25f;
  const uint32_t colour = 0x00204060u;
  for (int slot : {0, 4, 7}) {
    // Slot 0 is drawn with a white diffuse; slots 4 and 7 with a tinted, partly transparent one.
    uint32_t diffuse = slot == 0 ? 0xFFFFFFFFu : 0xE0FFC080u;
    Rgba k1 = unit(colour);
    auto out = drawRow(g_standShaders[slot], ta, tb, diffuse, {t, 0, 0, 0, k1.r, k1.g, k1.b, k1.a});
    Rgba d = unit(diffuse);
    for (size_t x = 0; x < a.size(); ++x) {
      Rgba A = unit(a[x]), B = unit(b[x]), r;
      // Equal texels pass through unchanged before the diffuse is applied.
      if (a[x] == b[x]) {
        r = A;
      } else if (A.a == 0) {
        r = B.a == 0 ? Rgba{0, 0, 0, 0} : Rgba{B.r, B.g, B.b, t * B.a};
      } else if (B.a == 0) {
        r = {A.r, A.g, A.b, (1 - t) * A.a};
      } else if (A.a > 0.996f && B.a > 0.996f) {
        float s = t * B.a;
        r = {A.r + (B.r - A.r) * s, A.g + (B.g - A.g) * s, A.b + (B.b - A.b) * s, 1};
      } else {
        // Last texel: A alpha 0.502 and B alpha 0.251 with t 0.25 give a1 ≈ 0.376 and a2 ≈ 0.063,
        // so al ≈ 0.376 x 0.937 + 0.063 ≈ 0.415, s ≈ 0.151 and alpha ≈ 0.439.
        float a1 = (1 - t) * A.a, a2 = t * B.a, al = a1 * (1 - a2) + a2, s = a2 / al;
        r = {A.r + (B.r - A.r) * s, A.g + (B.g - A.g) * s, A.b + (B.b - A.b) * s, (1 - t) * A.a + t * B.a};
      }
      r = {r.r * d.r, r.g * d.g, r.b * d.b, r.a * d.a};
      if (slot == 4) r = {r.r * k1.r, r.g * k1.g, r.b * k1.b, r.a};
      if (slot == 7) r = {r.r + k1.r, r.g + k1.g, r.b + k1.b, r.a};
      expectColour(out[x], r, "slot " + std::to_string(slot) + " texel " + std::to_string(x));
    }
  }
  gpuReleaseTexture(ta);
  gpuReleaseTexture(tb);
}

}  // namespace

namespace {

// The fixed-function stages and blend states: one texel drawn into a render texture
// with alpha, against the Direct3D formulas.
class FixedFunctionTest : public SpriteShaderTest {
 protected:
  // Draws a 1x1 quad over a 1x1 target cleared to the background and returns its ARGB pixel;
  // clockwise false swaps the second and third corners, which reverses both triangles.
  uint32_t drawTexel(GpuTexture* texture, uint32_t diffuse, uint32_t background, bool clockwise = true) {
    GpuSurface* surface = nullptr;
    GpuTexture* target = createRenderTexture(1, 1, &surface);
    EXPECT_NE(target, nullptr);
    gpuSetRenderTarget(g_pDevice, 0, surface);
    gpuClear(g_pDevice, nullptr, kGpuClearTarget, background, 1.0f);
    Vertex q[4] = {{-0.5f, -0.5f, 0, 1, diffuse, 0, 0},
                   {0.5f, -0.5f, 0, 1, diffuse, 1, 0},
                   {-0.5f, 0.5f, 0, 1, diffuse, 0, 1},
                   {0.5f, 0.5f, 0, 1, diffuse, 1, 1}};
    if (!clockwise) std::swap(q[1], q[2]);
    gpuSetTexture(g_pDevice, 0, texture);
    gpuSetFvf(g_pDevice, kGpuFvfXyzRhw | kGpuFvfDiffuse | kGpuFvfTex1);
    EXPECT_EQ(gpuDrawPrimitiveUP(g_pDevice, kGpuPrimTriangleStrip, 2, q, sizeof(Vertex)), kGpuOk);
    uint32_t out = 0;
    EXPECT_EQ(gpuReadSurface(g_pDevice, surface, nullptr, &out, 4), kGpuOk);
    gpuReleaseTexture(target);
    return out;
  }
};

TEST_F(FixedFunctionTest, StageOperationsAndBlendStates) {
  const uint32_t texel = 0x80C06020u, diffuse = 0x40FF8000u, factor = 0xFF204080u, background = 0xFF406080u;
  GpuTexture* t = rowTexture({texel});
  const Rgba T = unit(texel), D = unit(diffuse), F = unit(factor), B = unit(background);
  auto clampUnit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  struct Case {
    const char* name;
    uint32_t colorOp1;  // stage 1 colour operation on CURRENT and TFACTOR (DISABLE: none)
    uint32_t blendOp, src, dst;
    Rgba expected;
  };
  // Stage 0 as the device sets it: colour from the texture, alpha texture x diffuse.
  const Rgba s0{T.r, T.g, T.b, T.a * D.a};
  // TFACTOR is the factor colour, and the blend cases take the background B as destination. For
  // alpha blend, s0.a = 0.502 x 0.251 ≈ 0.126, so red ≈ 0.753 x 0.126 + 0.251 x 0.874 ≈ 0.314.
  const Case cases[] = {
      {"copy", kGpuTopDisable, kGpuBlendOpAdd, kGpuBlendOne, kGpuBlendZero, s0},
      {"modulate", kGpuTopModulate, kGpuBlendOpAdd, kGpuBlendOne, kGpuBlendZero,
       {s0.r * F.r, s0.g * F.g, s0.b * F.b, s0.a}},
      {"add", kGpuTopAdd, kGpuBlendOpAdd, kGpuBlendOne, kGpuBlendZero,
       {clampUnit(s0.r + F.r), clampUnit(s0.g + F.g), clampUnit(s0.b + F.b), s0.a}},
      {"subtract", kGpuTopSubtract, kGpuBlendOpAdd, kGpuBlendOne, kGpuBlendZero,
       {clampUnit(s0.r - F.r), clampUnit(s0.g - F.g), clampUnit(s0.b - F.b), s0.a}},
      {"alpha blend", kGpuTopDisable, kGpuBlendOpAdd, kGpuBlendSrcAlpha, kGpuBlendInvSrcAlpha,
       {s0.r * s0.a + B.r * (1 - s0.a), s0.g * s0.a + B.g * (1 - s0.a), s0.b * s0.a + B.b * (1 - s0.a),
        s0.a * s0.a + B.a * (1 - s0.a)}},
      {"reverse subtract", kGpuTopDisable, kGpuBlendOpRevSubtract, kGpuBlendOne, kGpuBlendOne,
       {clampUnit(B.r - s0.r), clampUnit(B.g - s0.g), clampUnit(B.b - s0.b), clampUnit(B.a - s0.a)}},
      {"max", kGpuTopDisable, kGpuBlendOpMax, kGpuBlendZero, kGpuBlendZero,
       {std::max(B.r, s0.r), std::max(B.g, s0.g), std::max(B.b, s0.b), std::max(B.a, s0.a)}},
      {"min", kGpuTopDisable, kGpuBlendOpMin, kGpuBlendZero, kGpuBlendZero,
       {std::min(B.r, s0.r), std::min(B.g, s0.g), std::min(B.b, s0.b), std::min(B.a, s0.a)}},
  };
  for (const Case& c : cases) {
    // Each case starts from the default state, so one case's settings never reach the next.
    setDefaultRenderState();
    gpuSetRenderState(g_pDevice, kGpuRsTextureFactor, factor);
    gpuSetTextureStageState(g_pDevice, 1, kGpuTssColorOp, c.colorOp1);
    gpuSetTextureStageState(g_pDevice, 1, kGpuTssColorArg1, kGpuTaCurrent);
    gpuSetTextureStageState(g_pDevice, 1, kGpuTssColorArg2, kGpuTaTFactor);
    gpuSetRenderState(g_pDevice, kGpuRsBlendOp, c.blendOp);
    gpuSetRenderState(g_pDevice, kGpuRsSrcBlend, c.src);
    gpuSetRenderState(g_pDevice, kGpuRsDestBlend, c.dst);
    expectColour(drawTexel(t, diffuse, background), c.expected, c.name);
  }
  // Direct3D's default culling drops counter-clockwise triangles, as seen on the screen.
  setDefaultRenderState();
  gpuSetRenderState(g_pDevice, kGpuRsCullMode, kGpuCullCcw);
  EXPECT_EQ(drawTexel(t, 0xFFFFFFFFu, 0xFF000000u, true), texel);
  // Reversed winding under CCW culling draws nothing and leaves the black clear.
  EXPECT_EQ(drawTexel(t, 0xFFFFFFFFu, 0xFF000000u, false), 0xFF000000u);
  // CW culling swaps which of the two windings is drawn.
  gpuSetRenderState(g_pDevice, kGpuRsCullMode, kGpuCullCw);
  EXPECT_EQ(drawTexel(t, 0xFFFFFFFFu, 0xFF000000u, true), 0xFF000000u);
  EXPECT_EQ(drawTexel(t, 0xFFFFFFFFu, 0xFF000000u, false), texel);
  gpuReleaseTexture(t);
}

}  // namespace
