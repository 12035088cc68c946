// Single transition frames on a real GL context, read back and compared within 2 per
// channel with the frame computed on the processor from the draws' formulas: fade,
// mosaic, the rule transition (processor path with 32- and 16-bit masks, shader path),
// FadeSlide and FadeScroll; and the same frames with and without multisampling.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/device.h"
#include "graphics/present.h"
#include "graphics/screen_quads.h"
#include "graphics/transitions/fade_mosaic.h"
#include "graphics/transitions/rule_transition.h"
#include "graphics/motion/easing.h"
#include "transition_fixture.h"

namespace {

constexpr int W = 64, H = 48;

uint32_t oldPixel(int x, int y) {
  return 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t((x * 7 + y * 3) & 255);
}
uint32_t newPixel(int x, int y) {
  return 0xFF000000u | uint32_t(255 - x * 4) << 16 | uint32_t((x * 3 + y * 2) & 255) << 8 | uint32_t(y * 5);
}
int ruleValue(int x, int y) { return (x * 37 + y * 11) & 255; }

int frameChannel(uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

// s over d with alpha a in 0..1, per channel.
uint32_t over(uint32_t s, uint32_t d, double a) {
  uint32_t out = 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    const double v = frameChannel(s, shift) * a + frameChannel(d, shift) * (1 - a);
    out |= uint32_t(std::lround(v)) << shift;
  }
  return out;
}

class TransitionFrames : public TransitionTest {
 protected:
  void SetUp() override {
    DeviceTestBase::SetUp();
    start(false, W, H);
    g_pStageSurface = g_pBackSurface;
    g_canvasFilter = kGpuTexfPoint;
    // Sprite 0 covers the canvas: its front object is the old stage, its back object
    // (pending) the new one.
    ASSERT_TRUE(loadPicture(oldPixel));
    commitFrame();
    ASSERT_TRUE(loadPicture(newPixel));
  }
  static bool loadPicture(uint32_t (*pixel)(int, int)) {
    uint32_t* p = allocImagePixels(W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) p[y * W + x] = pixel(x, y);
    if (!buildSpriteTextures(&backSprite(0), p, W, H, 0, 1, 0)) {
      freeImagePixels(p);
      return false;
    }
    attachSprite(&backSprite(0), &frontSprite(0), g_spriteSlots[0], 0, 0);
    g_spriteSlots[0].faceOrKind[0] = 0;
    return true;
  }
  static void fillMask(GpuTexture* mask) {
    std::vector<uint32_t> row(W);
    GpuLockedRect locked;
    ASSERT_EQ(gpuLockRect(mask, 0, &locked, nullptr, 0), kGpuOk);
    const bool four = gpuGetTextureFormat(mask) == kGpuFmtA4R4G4B4;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) row[x] = 0xFF000000u | uint32_t(ruleValue(x, y)) * 0x010101u;
      void* out = static_cast<uint8_t*>(locked.bits) + y * locked.pitch;
      if (four) rowA8R8G8B8ToA4R4G4B4(out, row.data(), W * 4);
      else std::copy(row.begin(), row.end(), static_cast<uint32_t*>(out));
    }
    ASSERT_EQ(gpuUnlockRect(mask, 0), kGpuOk);
  }
  // Draws one frame and compares it with the reference; returns the pixels off by more than 2.
  static int frameDiffers(const std::function<int()>& draw, const std::function<uint32_t(int, int)>& want) {
    gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
    gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFF808080u, 1.0f);
    EXPECT_EQ(draw(), 1);
    std::vector<uint32_t> got(W * H);
    EXPECT_EQ(gpuReadSurface(g_pDevice, g_pBackSurface, nullptr, got.data(), W * 4), kGpuOk);
    int bad = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const uint32_t g = got[y * W + x], w = want(x, y);
        for (int shift : {16, 8, 0})
          if (std::abs(frameChannel(g, shift) - frameChannel(w, shift)) > 2) {
            if (bad == 0) ADD_FAILURE() << "first difference at " << x << "," << y << std::hex << ": got " << g << " want " << w;
            ++bad;
            break;
          }
      }
    return bad;
  }
};

TEST_F(TransitionFrames, StagesAreTheFrontAndPendingPictures) {
  EXPECT_EQ(frameDiffers([] { return drawStagePlain(0, 2, 0); }, oldPixel), 0);
}

TEST_F(TransitionFrames, FadeBlendsTheNewStageWithTheEasedAlpha) {
  for (uint32_t e : {0u, 501u, 1001u}) {
    const double a = (255 * e / 1002) / 255.0;
    EXPECT_EQ(frameDiffers([e] { return drawFade(e, 1002, 0); },
                           [a](int x, int y) { return over(newPixel(x, y), oldPixel(x, y), a); }),
              0)
        << "elapsed " << e;
  }
  endFade();
  for (const ScreenQuadVertex& v : g_screenQuad) {
    EXPECT_EQ(v.color, 0xFFFFFFFFu);
  }
}

TEST_F(TransitionFrames, MosaicShrinksWithTheCanvasFilterAndEnlargesInBlocks) {
  struct Case {
    int softness;
    uint32_t elapsed;
  } cases[] = {{1, 400}, {17, 250}, {17, 700}, {17, 0}};
  for (const Case& c : cases) {
    g_effectRunning = c.softness >= 2 ? c.softness - 1 : 1;
    ASSERT_EQ(startMosaic(nullptr), 1);
    const bool second = 1002 < 2 * c.elapsed;
    const uint32_t e = second ? 1002 - c.elapsed : c.elapsed;
    const double f = tweenFloat(g_effectRunning, static_cast<int32_t>(e), 501, 0) + 1.0f;
    auto stage = second ? newPixel : oldPixel;
    // Texel i of the scratch: the reduced picture where the shrink quad covers it, else the stage.
    auto scratch = [&](int i, int j) {
      const bool covered = i + 0.5 < W / f && j + 0.5 < H / f;
      return covered ? stage(static_cast<int>((i + 0.5) * f), static_cast<int>((j + 0.5) * f)) : stage(i, j);
    };
    EXPECT_EQ(frameDiffers([&] { return drawMosaic(c.elapsed, 1002, 0); },
                           [&](int x, int y) {
                             return scratch(static_cast<int>((x + 0.5) / f), static_cast<int>((y + 0.5) / f));
                           }),
              0)
        << "softness " << c.softness << " elapsed " << c.elapsed;
  }
  endScreenQuad();  // (also commits: the new stage becomes the current one)
  EXPECT_FLOAT_EQ(g_screenQuad[3].x, W - 0.5f);
  EXPECT_FLOAT_EQ(g_screenQuad[3].y, H - 0.5f);
}

TEST_F(TransitionFrames, RuleOnTheProcessorWith32And16BitMasks) {
  g_effectRunning = 32;
  for (uint32_t e : {0u, 501u, 900u}) {
    fillMask(g_pMaskTexture);
    const int p = tweenInt(32 + 255, static_cast<int32_t>(e), 1002, 0);
    EXPECT_EQ(frameDiffers([e] { return StageTransition(e, 1002, 0); },
                           [p](int x, int y) {
                             const int a = std::clamp(255 * (p - ruleValue(x, y)) / 32, 0, 255);
                             return over(newPixel(x, y), oldPixel(x, y), a / 255.0);
                           }),
              0)
        << "elapsed " << e;
  }
  // A 4-4-4-4 mask: the rule value is the top four bits of blue, the alpha one nibble.
  GpuTexture* mask32 = g_pMaskTexture;
  GpuTexture* mask16 = nullptr;
  ASSERT_EQ(gpuCreateTexture(g_pDevice, W, H, 1, 0, kGpuFmtA4R4G4B4, kGpuPoolManaged, &mask16), kGpuOk);
  g_pMaskTexture = mask16;
  for (uint32_t e : {0u, 501u, 900u}) {
    fillMask(mask16);
    const int p4 = tweenInt(2 + 15, static_cast<int32_t>(e), 1002, 0);
    EXPECT_EQ(frameDiffers([e] { return StageTransition(e, 1002, 0); },
                           [p4](int x, int y) {
                             const int a4 = std::clamp(15 * (p4 - (ruleValue(x, y) >> 4)) / 2, 0, 15);
                             return over(newPixel(x, y), oldPixel(x, y), a4 / 15.0);
                           }),
              0)
        << "elapsed " << e;
  }
  g_pMaskTexture = mask32;
  gpuReleaseTexture(mask16);
}

TEST_F(TransitionFrames, RuleThroughTheMaskFadeShader) {
  ASSERT_NE(g_pMaskFadeShader, nullptr);
  fillMask(g_pMaskTexture);
  g_effectRunning = 32;
  for (uint32_t e : {0u, 501u, 900u}) {
    const double p = tweenFloat(32 + 255, static_cast<int32_t>(e), 1002, 0);
    EXPECT_EQ(frameDiffers([e] { return drawRuleShader(e, 1002, 0); },
                           [p](int x, int y) {
                             const double a = std::clamp((p - ruleValue(x, y)) / 32.0, 0.0, 1.0);
                             return over(newPixel(x, y), oldPixel(x, y), a);
                           }),
              0)
        << "elapsed " << e;
  }
}

// Multisampling changes no pixel of a transition frame: the edges FadeSlide and FadeScroll
// move to places between pixels, and the mosaic's last blocks, come out as without samples.
TEST_F(TransitionFrames, MultisamplingChangesNoPixelOfTheMovingEdges) {
  if (gpuCheckMultiSampleType(g_pDirect3D9, g_canvasFormat, 4, nullptr) != kGpuOk)
    GTEST_SKIP() << "the GL driver makes no 4-sample buffers";
  g_effectRunning = 16;  // mosaic softness 17
  std::vector<std::function<int()>> frames;
  for (uint32_t e : {101u, 333u, 457u, 611u, 777u}) {
    for (const char* name : {"FadeSlideInUp", "FadeSlideOutLeft", "FadeScrollRight"})
      frames.push_back([name, e] { return pattern(name)(e, 1002, 0); });
  }
  for (uint32_t e : {700u, 990u}) frames.push_back([e] { return drawMosaic(e, 1002, 0); });
  auto shots = [&] {
    g_pStageSurface = g_pBackSurface;  // a reset makes the canvases again
    EXPECT_EQ(startMosaic(nullptr), 1);  // its scratch target takes the canvases' samples
    std::vector<std::vector<uint32_t>> pictures;
    for (const auto& draw : frames) {
      gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
      gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFF808080u, 1.0f);
      EXPECT_EQ(draw(), 1);
      std::vector<uint32_t> got(W * H);
      EXPECT_EQ(gpuReadSurface(g_pDevice, g_pBackSurface, nullptr, got.data(), W * 4), kGpuOk);
      pictures.push_back(got);
    }
    return pictures;
  };
  const auto plain = shots();
  ASSERT_EQ(setMultiSampleType(4), 1);
  const auto sampled = shots();
  ASSERT_EQ(setMultiSampleType(0), 1);
  for (size_t i = 0; i < frames.size(); ++i) {
    int differing = 0;
    for (int p = 0; p < W * H; ++p) differing += plain[i][p] != sampled[i][p];
    EXPECT_EQ(differing, 0) << "frame " << i;
  }
  endScreenQuad();
}

TEST_F(TransitionFrames, FadeSlideAndFadeScrollMoveAndFadeTheRenderTexture) {
  // FadeSlideInUp at the middle: the new stage half a canvas down at alpha 127.
  EXPECT_EQ(frameDiffers([] { return pattern("FadeSlideInUp")(501, 1002, 0); },
                         [](int x, int y) {
                           return y < H / 2 ? oldPixel(x, y) : over(newPixel(x, y - H / 2), oldPixel(x, y), 127 / 255.0);
                         }),
            0);
  // FadeSlideOutLeft at the middle: the old stage half a canvas left at alpha 128 over the new.
  EXPECT_EQ(frameDiffers([] { return pattern("FadeSlideOutLeft")(501, 1002, 0); },
                         [](int x, int y) {
                           return x >= W / 2 ? newPixel(x, y) : over(oldPixel(x + W / 2, y), newPixel(x, y), 128 / 255.0);
                         }),
            0);
  // FadeScrollRight at the middle: the old stage in place, a copy of it half a canvas
  // right at alpha 128, and the new stage ending at the middle at alpha 127.
  EXPECT_EQ(frameDiffers([] { return pattern("FadeScrollRight")(501, 1002, 0); },
                         [](int x, int y) {
                           if (x >= W / 2) return over(oldPixel(x - W / 2, y), oldPixel(x, y), 128 / 255.0);
                           return over(newPixel(x + W / 2, y), oldPixel(x, y), 127 / 255.0);
                         }),
            0);
  endScreenQuad();
  EXPECT_FLOAT_EQ(g_screenQuad[0].x, -0.5f);
  EXPECT_FLOAT_EQ(g_screenQuad[3].y, H - 0.5f);
}

}  // namespace
