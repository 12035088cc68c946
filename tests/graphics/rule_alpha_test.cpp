// The rule transition's alpha rewrite on the processor, on the recording fake: every
// mask pixel's alpha equals clamp(255 (p - b) / V, 0, 255) (4-bit: 15 (p4 - b4) / V4) with
// the colour bytes untouched; V above 511 reads the last ramp row, and a 16-bit softness
// below 16 uses the hard edge of row 1.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/transitions/rule_transition.h"
#include "graphics/motion/easing.h"
#include "transition_fixture.h"

namespace {

constexpr int kRuleW = 61;  // rows end in a few pixels the vector loop leaves to the scalar one

class RuleAlpha : public TransitionTest {
 protected:
  void SetUp() override {
    DeviceTestBase::SetUp();
    start(true, 64, 48);
  }
  // A mask of 61 x 48 whose rule value (blue) runs through 0-255 and whose other bytes
  // are a pattern to keep.
  static GpuTexture* mask(GpuFormat format) {
    GpuTexture* t = nullptr;
    EXPECT_EQ(gpuCreateTexture(g_pDevice, kRuleW, 48, 1, 0, format, kGpuPoolManaged, &t), kGpuOk);
    GpuLockedRect locked;
    EXPECT_EQ(gpuLockRect(t, 0, &locked, nullptr, 0), kGpuOk);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < kRuleW; ++x) {
        uint8_t* row = static_cast<uint8_t*>(locked.bits) + y * locked.pitch;
        const int b = (x * 4 + y * 61) & 255;
        if (format == kGpuFmtA4R4G4B4) {
          row[2 * x] = static_cast<uint8_t>((x & 0xF) << 4 | b >> 4);
          row[2 * x + 1] = static_cast<uint8_t>(y & 0xF);
        } else {
          const uint8_t px[4] = {static_cast<uint8_t>(b), static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0};
          std::memcpy(row + 4 * x, px, 4);
        }
      }
    EXPECT_EQ(gpuUnlockRect(t, 0), kGpuOk);
    return t;
  }
};

TEST_F(RuleAlpha, EveryPixelFollowsTheRamp) {
  struct Case {
    GpuFormat format;
    int softness, elapsed, rows;  // rows: the ramp row the alpha must follow
  } cases[] = {{kGpuFmtA8R8G8B8, 1, 300, 1},   {kGpuFmtA8R8G8B8, 32, 501, 32},  {kGpuFmtA8R8G8B8, 255, 900, 255},
               {kGpuFmtA8R8G8B8, 900, 700, 511}, {kGpuFmtA8R8G8B8, 32, 0, 32},  {kGpuFmtA4R4G4B4, 32, 501, 2},
               {kGpuFmtA4R4G4B4, 1, 501, 1},     {kGpuFmtA4R4G4B4, 300, 800, 18}};
  for (const Case& c : cases) {
    GpuTexture* t = mask(c.format);
    ASSERT_TRUE(rewriteRuleAlpha(t, c.softness, c.elapsed, 1002, 0));
    GpuLockedRect locked;
    ASSERT_EQ(gpuLockRect(t, 0, &locked, nullptr, 0), kGpuOk);
    int bad = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < kRuleW; ++x) {
        const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + y * locked.pitch;
        const int b = (x * 4 + y * 61) & 255;
        if (c.format == kGpuFmtA4R4G4B4) {
          const int p4 = tweenInt(c.rows + 15, c.elapsed, 1002, 0);
          const int a4 = std::clamp(15 * (p4 - (b >> 4)) / c.rows, 0, 15);
          bad += row[2 * x] != ((x & 0xF) << 4 | b >> 4) || row[2 * x + 1] != (a4 << 4 | (y & 0xF));
        } else {
          const int p = tweenInt(c.rows + 255, c.elapsed, 1002, 0);
          const int a = std::clamp(255 * (p - b) / c.rows, 0, 255);
          bad += row[4 * x] != b || row[4 * x + 1] != x || row[4 * x + 2] != y || row[4 * x + 3] != a;
        }
      }
    EXPECT_EQ(bad, 0) << "format " << c.format << " softness " << c.softness << " elapsed " << c.elapsed;
    EXPECT_EQ(gpuUnlockRect(t, 0), kGpuOk);
    gpuReleaseTexture(t);
  }
}

}  // namespace
