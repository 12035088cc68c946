// YUV to ARGB: fixed points of the formulas and agreement of the kernel variants.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "images/yuv.h"

namespace {
// Builds a 4 x 2 frame in which every luma sample is y and its single chroma row holds u and v
// twice, runs the kernel with no row skips and a stride of 4, and returns the first pixel; since
// all samples match, that pixel stands for the whole frame, and the 16-byte aligned buffer suits
// the SIMD variants.
uint32_t one(YuvToArgbFn kernel, uint8_t y, uint8_t u, uint8_t v) {
  alignas(16) uint32_t out[16] = {};
  uint8_t ys[8] = {y, y, y, y, y, y, y, y}, us[2] = {u, u}, vs[2] = {v, v};
  kernel(ys, us, vs, out, 4, 2, 0, 0, 4);
  return out[0];
}
}  // namespace

// The tables are built before any kernel runs; at luma 235 the scalar kernel reaches full white
// while the SIMD ones stop at 0xFE per channel, and luma 0 clamps to black just as 16 does.
TEST(Yuv, FixedPoints) {
  buildYuvTables();
  const YuvToArgbFn simd[] = {yuvToArgbMmx, yuvToArgbSse, yuvToArgbSse2};
  EXPECT_EQ(one(yuvToArgb, 16, 128, 128), 0xFF000000u);
  EXPECT_EQ(one(yuvToArgb, 235, 128, 128), 0xFFFFFFFFu);
  EXPECT_EQ(one(yuvToArgb, 0, 128, 128), 0xFF000000u);
  EXPECT_EQ(one(yuvToArgb, 128, 255, 128) & 0xFF, 0xFFu);
  for (YuvToArgbFn k : simd) {
    EXPECT_EQ(one(k, 16, 128, 128), 0xFF000000u);
    EXPECT_EQ(one(k, 235, 128, 128), 0xFFFEFEFEu);
    EXPECT_EQ(one(k, 0, 128, 128), 0xFF000000u);
    EXPECT_EQ(one(k, 128, 255, 128) & 0xFF, 0xFFu);
  }
}

// Seven columns are converted in pairs, so columns 0 to 5 of the first row are written and the
// seventh column of both rows keeps its marker.
TEST(Yuv, OddWidthLeavesLastColumn) {
  uint8_t y[14] = {}, u[3] = {128, 128, 128}, v[3] = {128, 128, 128};
  std::vector<uint32_t> out(14, 0x12345678u);
  yuvToArgb(y, u, v, out.data(), 7, 2, 0, 0, 7);
  EXPECT_EQ(out[5], 0xFF000000u);
  EXPECT_EQ(out[6], 0x12345678u);
  EXPECT_EQ(out[13], 0x12345678u);
}

TEST(Yuv, SimdVariantsAgreeOnFrames) {
  std::mt19937 rng(1);
  for (int round = 0; round < 20; ++round) {
    int width = 4 * (1 + int(rng() % 40)), height = 2 * (1 + int(rng() % 20));
    // Luma skip is 2 * stride - width because each chroma row serves two luma rows, e.g. stride
    // 24, width 20 gives 28; chroma skip is cstride - width / 2.
    int stride = width + 4 * int(rng() % 3), cstride = width / 2 + int(rng() % 5);
    std::vector<uint8_t> y(size_t(stride) * height), u(size_t(cstride) * height / 2), v(u.size());
    for (auto& b : y) b = uint8_t(rng());
    for (auto& b : u) b = uint8_t(rng());
    for (auto& b : v) b = uint8_t(rng());
    size_t n = size_t(width) * height;
    uint32_t* outs[3];
    const YuvToArgbFn kernels[] = {yuvToArgbMmx, yuvToArgbSse, yuvToArgbSse2};
    for (int k = 0; k < 3; ++k) {
      outs[k] = static_cast<uint32_t*>(std::aligned_alloc(16, n * 4));
      kernels[k](y.data(), u.data(), v.data(), outs[k], width, height, 2 * stride - width, cstride - width / 2,
                 stride);
    }
    for (size_t i = 0; i < n; ++i) {
      ASSERT_EQ(outs[0][i], outs[1][i]);
      ASSERT_EQ(outs[0][i], outs[2][i]);
    }
    for (auto* p : outs) std::free(p);
  }
}
