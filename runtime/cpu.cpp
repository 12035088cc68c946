// CPU dispatch: feature detection, slot selection and the worker count.
#include "runtime/cpu.h"

#include <sched.h>

#include <cstring>

#include "runtime/fastmath.h"
#include "runtime/matrix.h"

// resetCpuSlots restores this same value, and setupCpuFeatures clears it to 0 before setting only
// the bits that are both enabled and detected.
uint32_t g_cpuFeatures = kCpuMmx | kCpuSse | kCpuSseInt;
int g_workerCount = 1;

extern "C" {
// Each slot starts on its portable variant, and resetCpuSlots must list the same defaults.
SinCosFn sin_simd = sinLookup;
SinCosFn cos_simd = cosLookup;
SinCosPairFn sincos_simd = sincosLookup;
SqrtFn sqrt_simd = sqrtFast;
SqrtFn rsqrt_simd = rsqrtFast;
MemcpyFn memcpy_simd = std::memcpy;
}
MemcpyFn g_rowToSurface = std::memcpy;
MemcpyFn g_rowFromSurface = std::memcpy;
MatrixInverseFn g_matrixInverse = invertMatrix;
MatrixMultiplyFn g_matrixMultiply = multiplyMatrix;

namespace {
// Holds at most 16 selectors, kept in registration order; registrations past 16 are dropped
// without notice.
CpuKernelSelector g_selectors[16];
int g_selectorCount = 0;

// x86-64 always has MMX, SSE and SSE2; AVX2 is asked of the processor.
uint32_t detectFeatures() {
  uint32_t f = kCpuMmx | kCpuSse | kCpuSseInt | kCpuSse2;
#if defined(__x86_64__) || defined(__i386__)
  // __builtin_cpu_init has to run before __builtin_cpu_supports can answer. On other architectures
  // the fixed MMX/SSE/SSE2 bits are returned without asking the processor.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) f |= kCpuAvx2;
#endif
  return f;
}
}  // namespace

// Each 8-byte word goes through a local so that neither pointer needs alignment. For count 21: two
// words (bytes 0..15), then bytes 16..20 one at a time.
void* memcpy8(void* dst, const void* src, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  size_t words = count / 8;
  for (size_t i = 0; i < words; ++i) {
    uint64_t w;
    std::memcpy(&w, s + 8 * i, 8);
    std::memcpy(d + 8 * i, &w, 8);
  }
  for (size_t i = words * 8; i < count; ++i) d[i] = s[i];
  return dst;
}

void registerCpuKernelSelector(CpuKernelSelector selector) {
  if (!selector) return;
  for (int i = 0; i < g_selectorCount; ++i)
    if (g_selectors[i] == selector) return;
  if (g_selectorCount < int(sizeof g_selectors / sizeof g_selectors[0])) g_selectors[g_selectorCount++] = selector;
}

// Uses the highest set bit, not the number of set bits. Mask 0b1011 gives 4; mask 0b111 gives 3,
// rounded down to 2; mask 1 stays 1; a full mask gives 64, capped to 16.
int workerCountFromAffinityMask(uint64_t mask) {
  int n = 1;
  // The zero test is required because __builtin_clzll is undefined for 0.
  if (mask) n = 64 - __builtin_clzll(mask);
  if (n > 1) n &= ~1;
  if (n > 16) n = 16;
  return n;
}

uint64_t readProcessAffinityMask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // On failure this returns 0, which workerCountFromAffinityMask turns into one worker.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i)
    if (CPU_ISSET(i, &set)) mask |= uint64_t(1) << i;
  // More than 64 processors: any beyond still count as a full mask.
  for (int i = 64; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &set)) return ~uint64_t(0);
  return mask;
}

void resetCpuSlots() {
  sin_simd = sinLookup;
  cos_simd = cosLookup;
  sincos_simd = sincosLookup;
  sqrt_simd = sqrtFast;
  rsqrt_simd = rsqrtFast;
  memcpy_simd = std::memcpy;
  g_rowToSurface = g_rowFromSurface = std::memcpy;
  g_matrixInverse = invertMatrix;
  g_matrixMultiply = multiplyMatrix;
  g_cpuFeatures = kCpuMmx | kCpuSse | kCpuSseInt;
  g_workerCount = 1;
}

void setupCpuFeatures(int threads, int mmx, int sse, int sse2) {
  uint32_t cpu = detectFeatures();
  g_cpuFeatures = 0;
  if (mmx && (cpu & kCpuMmx)) {
    g_cpuFeatures |= kCpuMmx;
  }
  // Only the SSE branch installs memcpy8 and the SSE math variants.
  if (sse && (cpu & kCpuSse)) {
    memcpy_simd = memcpy8;
    g_cpuFeatures |= kCpuSse | kCpuSseInt;
    sin_simd = sinSse;
    cos_simd = cosSse;
    sincos_simd = sincosSse;
    sqrt_simd = sqrtSse;
    rsqrt_simd = rsqrtSse;
    g_matrixMultiply = multiplyMatrixSse;
  }
  // Runs after the SSE branch so that it replaces the SSE sqrt and rsqrt. The kCpuAvx2 bit is
  // passed on only when SSE2 is both enabled and detected.
  if (sse2 && (cpu & kCpuSse2)) {
    sqrt_simd = sqrtSse2;
    rsqrt_simd = rsqrtSse2;
    g_matrixInverse = invertMatrixSse2;
    g_cpuFeatures |= kCpuSse2 | (cpu & kCpuAvx2);
  }
  // The row copies follow memcpy_simd, so they must be assigned after the SSE branch.
  g_rowToSurface = memcpy_simd;
  g_rowFromSurface = memcpy_simd;
  g_workerCount = threads ? workerCountFromAffinityMask(readProcessAffinityMask()) : 1;
  // Selectors run last so that they see the final g_cpuFeatures and g_workerCount.
  for (int i = 0; i < g_selectorCount; ++i) g_selectors[i](g_cpuFeatures);
}
