// The stage draw on a real GL context: sprites land where placement puts them, in
// priority order, and the nine blend presets combine source and target as their
// formulas say.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/blend_presets.h"
#include "graphics/sprites/stage_draw.h"
#include "shell/display_modes.h"
#include "sprite_fixture.h"

namespace {

// The fixture sets an 800 x 600 canvas with every scale at 1 and the screen centre at (400, 300),
// so a sprite's place on the stage can be checked in canvas pixels.
class StageDrawGlTest : public SpriteTest {
 protected:
  // The canvas size, half sizes and aspect are set before the device and its render targets are
  // created, and the sprite tables are emptied last.
  void SetUp() override {
    DeviceTestBase::SetUp();
    g_canvasWidth = 800;
    g_canvasHeight = 600;
    g_canvasHalfW = 400;
    g_canvasHalfH = 300;
    g_canvasAspect = 800.0f / 600.0f;
    ASSERT_EQ(createDevice(), 1);
    ASSERT_EQ(createRenderTargets(0), 1);
    g_screenScale = 1.0f;
    g_assetScale = g_invAssetScale = g_assetDrawScale = 1.0f;
    g_screenCenterX = 400.0f;
    g_screenCenterY = 300.0f;
    g_jumpMode = 0;
    clearSpriteTables();
  }
  // Reads the back surface into 800 x 600 words, with a row pitch of 800 * 4 bytes.
  std::vector<uint32_t> canvas() {
    std::vector<uint32_t> out(800 * 600);
    EXPECT_EQ(gpuReadSurface(g_pDevice, g_pBackSurface, nullptr, out.data(), 800 * 4), kGpuOk);
    return out;
  }
  // Bounding box of the pixels that are not black.
  static GpuRect litBox(const std::vector<uint32_t>& p) {
    GpuRect r{800, 600, 0, 0};
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if (p[y * 800 + x] & 0xFFFFFF) {
          r.left = std::min(r.left, x);
          r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1);
          r.bottom = std::max(r.bottom, y + 1);
        }
    return r;
  }
};

// A 200 x 100 sprite centred on (400, 300) covers 300..500 across and 250..350 down.
TEST_F(StageDrawGlTest, SpriteLandsCentredOnTheScreen) {
  ASSERT_TRUE(load(0, 200, 100));
  commitFrame();
  GpuSurface* target = g_pBackSurface;
  gpuSetRenderTarget(g_pDevice, 0, target);
  // Clearing to opaque black makes every lit pixel the sprite's.
  gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFF000000u, 1.0f);
  drawStage(0, &target);
  const GpuRect box = litBox(canvas());
  EXPECT_EQ(box.left, 300);
  EXPECT_EQ(box.top, 250);
  EXPECT_EQ(box.right, 500);
  EXPECT_EQ(box.bottom, 350);
}

// Each preset over an opaque target: a texel of colour s and alpha a drawn over d.
TEST_F(StageDrawGlTest, BlendPresetsFollowTheirFormulas) {
  struct Pair {
    uint32_t source, target;
  } pairs[] = {{0x80C04020u, 0xFF3070A0u}, {0xFF20E080u, 0xFFA0A0A0u}, {0x40FFFFFFu, 0xFF102030u}};
  auto unit = [](uint32_t c, int shift) { return static_cast<float>(c >> shift & 0xFF) / 255.0f; };
  for (const Pair& pair : pairs) {
    uint32_t w = 4, h = 4;
    GpuTexture* t = nullptr;
    ASSERT_EQ(createTexture(&t, &w, &h, 1), 1);
    GpuLockedRect locked;
    ASSERT_EQ(gpuLockRect(t, 0, &locked, nullptr, 0), kGpuOk);
    for (int i = 0; i < 16; ++i) static_cast<uint32_t*>(locked.bits)[i] = pair.source;
    ASSERT_EQ(gpuUnlockRect(t, 0), kGpuOk);
    // The texture is filled with one colour, so a single alpha applies to every channel's formula.
    const float a = unit(pair.source, 24);
    // mode 9 is outside the table and draws as mode 1; 10 stands for mode 3 without a
    // blend operation.
    for (int mode = 0; mode <= 10; ++mode) {
      // Mode 10 clears g_hasBlendOp and applies preset 3, checking its formula when no blend
      // operation is available.
      g_hasBlendOp = mode == 10 ? 0 : 1;
      gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
      gpuClear(g_pDevice, nullptr, kGpuClearTarget, pair.target, 1.0f);
      applyBlendPreset(mode == 10 ? 3 : mode);
      struct V {
        float x, y, z, rhw;
        uint32_t diffuse;
        float u, v;
      } quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
                   {3.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                   {-0.5f, 3.5f, 0, 1, 0xFFFFFFFFu, 0, 1},
                   {3.5f, 3.5f, 0, 1, 0xFFFFFFFFu, 1, 1}};
      gpuSetTexture(g_pDevice, 0, t);
      gpuSetFvf(g_pDevice, kGpuFvfXyzRhw | kGpuFvfDiffuse | kGpuFvfTex1);
      ASSERT_EQ(gpuDrawPrimitiveUP(g_pDevice, kGpuPrimTriangleStrip, 2, quad, sizeof quad[0]), kGpuOk);
      // Pixel (1, 1) lies inside the 4 x 4 quad, away from its edges.
      const uint32_t got = canvas()[1 * 800 + 1];
      for (int shift : {16, 8, 0}) {
        // c is the source channel times alpha. For the first pair's red channel: s = 0xC0 / 255 ≈
        // 0.753, a ≈ 0.502, c ≈ 0.378, d = 0x30 / 255 ≈ 0.188, so mode 1 wants 0.378 + 0.188 *
        // 0.498 ≈ 0.472, about 120.
        const float s = unit(pair.source, shift), d = unit(pair.target, shift), c = s * a;
        float want = 0;
        switch (mode) {
          case 0: want = s; break;
          case 1:
          case 9: want = c + d * (1 - a); break;
          case 2: want = std::min(1.0f, d + c); break;
          case 3: want = std::max(0.0f, d - c); break;
          case 10: want = d * (1 - c); break;
          case 4: want = d * (c + 1 - a); break;
          case 5: want = c * (1 - d) + d; break;
          case 6: want = std::max(c, d); break;
          case 7: want = std::min(c + 1 - a, d); break;
          case 8: want = c * (1 - d) + d * (1 - c); break;
        }
        // A tolerance of 2 levels absorbs rounding in the blend.
        EXPECT_NEAR(static_cast<float>(got >> shift & 0xFF), want * 255.0f, 2.0f)
            << "mode " << mode << " source " << std::hex << pair.source << " target " << pair.target << " shift "
            << std::dec << shift;
      }
    }
    // The texture is unbound before it is released.
    gpuSetTexture(g_pDevice, 0, nullptr);
    gpuReleaseTexture(t);
  }
  // Mode 10 is the last one run and leaves g_hasBlendOp at 0, so it is restored here.
  g_hasBlendOp = 1;
}

}  // namespace
