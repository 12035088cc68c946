// Shared by the resize and rotate tests: pixel access, the bilinear mix computed from its
// formula, and a fixture that starts and ends on the portable kernels with one worker.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "images/images.h"
#include "runtime/cpu.h"
#include "image_test_helpers.h"


// Expected bilinear mix of p00 p10 over p01 p11, channel by channel: weights fx of
// 2^hbits and fy of 2^vbits, or with `mulhi` the 16-bit high-half products of the vector
// kernels (fx, fy out of 65535).
inline uint32_t expectMix(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, int64_t fx, int64_t fy,
                          int hbits, int vbits, bool mulhi) {
  uint32_t p = 0;
  for (int n = 0; n < 4; ++n) {
    int64_t a = ch(p00, n), b = ch(p10, n), d = ch(p01, n), e = ch(p11, n), v;
    if (mulhi) {
      int64_t top = (a * (65535 - fx) >> 16) + (b * fx >> 16);
      int64_t bottom = (d * (65535 - fx) >> 16) + (e * fx >> 16);
      v = (top * (65535 - fy) >> 16) + (bottom * fy >> 16);
    } else {
      int64_t H = int64_t(1) << hbits, V = int64_t(1) << vbits;
      int64_t top = (a * (H - fx) + b * fx) / H, bottom = (d * (H - fx) + e * fx) / H;
      v = (top * (V - fy) + bottom * fy) / V;
    }
    p |= static_cast<uint32_t>(v) << (8 * n);
  }
  return p;
}

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initImageTables();
    selectImageKernels(0);
  }
  void TearDown() override {
    g_workerCount = 1;
    selectImageKernels(0);
  }
};
