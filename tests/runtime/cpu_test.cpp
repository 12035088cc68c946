// CPU dispatch: enables, the worker-count rule and kernel selectors.
#include <gtest/gtest.h>

#include <cstring>

#include "images/images.h"
#include "images/yuv.h"
#include "runtime/cpu.h"
#include "runtime/fastmath.h"
#include "runtime/matrix.h"

namespace {
// Record how often, and with which feature bits, the counting selector was last called.
int g_selectorCalls = 0;
uint32_t g_selectorFeatures = 0;
void countingSelector(uint32_t features) {
  ++g_selectorCalls;
  g_selectorFeatures = features;
}
}  // namespace

TEST(CpuDispatch, AllEnablesOffKeepsDefaults) {
  initImageTables();  // registers the image and YUV kernel selectors
  // Reset first, so slots left changed by an earlier test cannot make the defaults look wrong.
  resetCpuSlots();
  setupCpuFeatures(0, 0, 0, 0);
  EXPECT_EQ(sin_simd, &sinLookup);
  EXPECT_EQ(cos_simd, &cosLookup);
  EXPECT_EQ(sincos_simd, &sincosLookup);
  EXPECT_EQ(sqrt_simd, &sqrtFast);
  EXPECT_EQ(rsqrt_simd, &rsqrtFast);
  EXPECT_EQ(g_matrixInverse, &invertMatrix);
  EXPECT_EQ(g_matrixMultiply, &multiplyMatrix);
  EXPECT_EQ(g_yuvToArgbKernel, &yuvToArgb);
  EXPECT_EQ(g_rowToSurface, memcpy_simd);
  EXPECT_EQ(g_cpuFeatures, 0u);
  EXPECT_EQ(g_workerCount, 1);
  resetCpuSlots();
}

TEST(CpuDispatch, AllEnablesOnInstallVariantsAndCallSelectors) {
  initImageTables();
  resetCpuSlots();
  registerCpuKernelSelector(countingSelector);
  // It is registered twice but is expected to run once: a repeated registration counts only once.
  registerCpuKernelSelector(countingSelector);
  // Cleared after registering, so only calls made by setupCpuFeatures are counted.
  g_selectorCalls = 0;
  setupCpuFeatures(1, 1, 1, 1);
  EXPECT_EQ(g_selectorCalls, 1);
  EXPECT_EQ(g_selectorFeatures, g_cpuFeatures);
  EXPECT_EQ(g_cpuFeatures & (kCpuMmx | kCpuSse | kCpuSseInt | kCpuSse2), kCpuMmx | kCpuSse | kCpuSseInt | kCpuSse2);
  EXPECT_EQ(sqrt_simd, &sqrtSse2);
  EXPECT_EQ(g_matrixInverse, &invertMatrixSse2);
  EXPECT_EQ(g_matrixMultiply, &multiplyMatrixSse);
  EXPECT_EQ(g_yuvToArgbKernel, &yuvToArgbSse2);
  EXPECT_EQ(memcpy_simd, &memcpy8);
  EXPECT_EQ(g_rowFromSurface, &memcpy8);
  EXPECT_GE(g_workerCount, 1);
  EXPECT_LE(g_workerCount, 16);
  EXPECT_TRUE(g_workerCount == 1 || g_workerCount % 2 == 0);
  resetCpuSlots();
}

TEST(CpuDispatch, WorkerCountFromMask) {
  const struct {
    uint64_t mask;
    int workers;
  } cases[] = {{0x0F, 4}, {0x3F, 6}, {0x80, 8}, {0x07, 2}, {0x80000000u, 16}, {0x01, 1}, {0, 1}, {~0ull, 16}};
  for (const auto& c : cases) EXPECT_EQ(workerCountFromAffinityMask(c.mask), c.workers) << std::hex << c.mask;
}

TEST(CpuDispatch, EightByteCopyMovesEveryByte) {
  char src[40], dst[40];
  for (int i = 0; i < 40; ++i) src[i] = char(i + 1);
  // The lengths sit around the 8-byte step: none, under one word, exactly one, one over, and
  // several words with a tail.
  for (size_t n : {0u, 1u, 7u, 8u, 9u, 23u, 40u}) {
    std::memset(dst, 0, sizeof dst);
    memcpy8(dst, src, n);
    EXPECT_EQ(0, std::memcmp(dst, src, n));
    // Checks that the byte just past n is left untouched.
    if (n < 40) {
      EXPECT_EQ(dst[n], 0);
    }
  }
}
