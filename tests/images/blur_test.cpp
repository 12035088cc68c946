// Box blur and mosaic against averages computed pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "images/image.h"
#include "images/images.h"
#include "image_test_helpers.h"

namespace {

// Alpha is 0 about a quarter of the time, 255 about three sixteenths, otherwise any byte.
std::vector<uint32_t> randomPixels(unsigned seed, size_t n) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> v(n);
  for (auto& p : v) {
    uint32_t a = rng() % 4 == 0 ? 0 : rng() % 4 == 0 ? 255 : rng() & 0xFF;
    p = (rng() & 0xFFFFFF) | a << 24;
  }
  return v;
}

// Average of the pixels in [x0, x1] x [y0, y1] by the kernels' rules.
uint32_t expectedAverage(const std::vector<uint32_t>& px, int w, int x0, int x1, int y0, int y1,
                         bool weighted, bool small, bool divide) {
  // Sums of the three colour channels and, in the fourth slot, alpha.
  uint64_t sum[4] = {0, 0, 0, 0};
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      uint32_t p = px[y * w + x], a = p >> 24;
      for (int k = 0; k < 3; ++k) {
        uint32_t c = (p >> (8 * k)) & 0xFF;
        // Weighted sums premultiply by alpha, adding one from 128 up so that alpha 255 weighs by
        // 256 and keeps the colour exact; e.g. c 200, a 128 gives 200 * 129 / 256 = 100.
        sum[k] += weighted ? c * (a + (a >= 128 ? 1 : 0)) / 256 : c;
      }
      sum[3] += a;
    }
  uint32_t n = static_cast<uint32_t>((x1 - x0 + 1) * (y1 - y0 + 1)), avg[4];
  for (int k = 0; k < 4; ++k)
    avg[k] = small ? static_cast<uint32_t>((sum[k] + n / 2) * (65536 / n) / 65536)
                   : static_cast<uint32_t>((sum[k] + n / 2) / n);
  uint32_t a = avg[3], out = a << 24;
  for (int k = 0; k < 3; ++k) {
    uint32_t c = avg[k];
    // Dividing back by alpha undoes the premultiply, clamping a colour above its alpha to 255 and
    // giving 0 where alpha is 0.
    if (weighted && divide) c = a == 0 ? 0 : c > a ? 255 : 255 * c / a;
    out |= c << (8 * k);
  }
  return out;
}

TEST(BlurTest, EveryPixelIsItsClippedBoxAverage) {
  // There is no fixture here, so each test builds the tables itself.
  initImageTables();
  struct Case {
    int w, h, rx, ry;
  } cases[] = {{9, 7, 0, 0}, {9, 7, 1, 1}, {9, 7, 2, 0}, {9, 7, 0, 3},
               {20, 19, 7, 8},  // area 255: small kernel
               {20, 19, 1, 43}, // area 261: large kernel
               {10, 4, 200, 1}, {1, 1, 3, 3}, {5, 1, 1, 1}};
  // The radius 200 case is wider than its image, and the 1 x 1 and single-row cases are clipped on
  // every side.
  for (const Case& c : cases)
    for (int bits : {24, 32}) {
      std::vector<uint32_t> in = randomPixels(c.w * 100 + c.rx, static_cast<size_t>(c.w) * c.h);
      // The box area decides the rule: 15 * 17 = 255 is small, 3 * 87 = 261 is not.
      bool small = (2 * c.rx + 1) * (2 * c.ry + 1) < 256;
      std::vector<uint32_t> expected;
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
          expected.push_back(expectedAverage(in, c.w, std::max(0, x - c.rx),
                                             std::min(c.w - 1, x + c.rx), std::max(0, y - c.ry),
                                             std::min(c.h - 1, y + c.ry), bits != 24, small, true));
      ImagePtr image = makeImage(c.w, c.h, in, bits);
      EXPECT_EQ(blurImage(image.get(), c.rx, c.ry), 1);
      EXPECT_EQ(pixelsOf(image.get()), expected)
          << c.w << "x" << c.h << " r " << c.rx << "," << c.ry << " bits " << bits;
    }
}

TEST(BlurTest, ZeroRadiusEdgeCases) {
  initImageTables();
  std::vector<uint32_t> in = {0x80000064u, 0x00ABCDEFu, 0xFF102030u};
  ImagePtr plain = makeImage(3, 1, in, 24);
  // A zero radius leaves a 24-bit image as it was.
  blurImage(plain.get(), 0, 0);
  EXPECT_EQ(pixelsOf(plain.get()), in);
  ImagePtr weighted = makeImage(3, 1, in, 32);
  blurImage(weighted.get(), 0, 0);
  // At 32 bits even one pixel round-trips through the premultiply: 100 at alpha 128 becomes 50 and
  // then 255 * 50 / 128 = 99, alpha 0 loses its colour, and opaque stays exact.
  EXPECT_EQ(pixelsOf(weighted.get()), (std::vector<uint32_t>{0x80000063u, 0, 0xFF102030u}));
  testing::internal::CaptureStdout();
  EXPECT_EQ(blurImage(nullptr, 1, 1), 0);
  EXPECT_EQ(mosaicImage(nullptr, 1, 1), 0);
  // Both calls report with the "-BLR: " prefix and kImageCannotRead.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string("-BLR: ") + kImageCannotRead + "-BLR: " + kImageCannotRead);
}

TEST(MosaicTest, EveryTileIsItsAverage) {
  initImageTables();
  struct Case {
    int w, h, tw, th;
  } cases[] = {{7, 7, 3, 3}, {8, 6, 2, 3}, {5, 4, 10, 10}, {40, 20, 16, 16}, {9, 9, 1, 1}};
  for (const Case& c : cases)
    for (int bits : {24, 32}) {
      std::vector<uint32_t> in = randomPixels(c.w + c.tw, static_cast<size_t>(c.w) * c.h);
      // The small rule is decided by the full tile area even for tiles clipped at the edges.
      bool small = c.tw * c.th < 256;
      std::vector<uint32_t> expected(in.size());
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
          // Integer division finds the tile origin, e.g. x 5 with tile width 3 gives 3.
          int x0 = x / c.tw * c.tw, y0 = y / c.th * c.th;
          expected[y * c.w + x] =
              expectedAverage(in, c.w, x0, std::min(x0 + c.tw, c.w) - 1, y0,
                              std::min(y0 + c.th, c.h) - 1, bits != 24, small, false);
        }
      ImagePtr image = makeImage(c.w, c.h, in, bits);
      EXPECT_EQ(mosaicImage(image.get(), c.tw, c.th), 1);
      EXPECT_EQ(pixelsOf(image.get()), expected) << c.w << "x" << c.h << " tile " << c.tw;
    }
  ImagePtr half = makeImage(2, 2, std::vector<uint32_t>(4, 0x80FFFFFFu), 32);
  mosaicImage(half.get(), 2, 2);
  // White at alpha 128 averages to 255 * 129 / 256 = 128 per channel, kept premultiplied.
  EXPECT_EQ(pixelsOf(half.get()), std::vector<uint32_t>(4, 0x80808080u));
  std::vector<uint32_t> in = randomPixels(3, 4);
  ImagePtr same = makeImage(2, 2, in, 32);
  // A zero tile width leaves the pixels unchanged and still returns 1.
  EXPECT_EQ(mosaicImage(same.get(), 0, 3), 1);
  EXPECT_EQ(pixelsOf(same.get()), in);
}

}  // namespace
