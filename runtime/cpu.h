// CPU dispatch: the processor feature word, the routine slots that hold the portable or
// a processor-specific variant, and the worker count of the image operations.
#pragma once
#include <cstddef>
#include <cstdint>

// g_cpuFeatures bits. Bits 17, 19 and 22 are the ones the image kernels select on; the
// higher bits are ours for the x86-64 variants (SSE2 is always there on x86-64).
constexpr uint32_t kCpuMmx = 0x20000;       // bit 17
constexpr uint32_t kCpuSse = 0x80000;       // bit 19
constexpr uint32_t kCpuSseInt = 0x400000;   // bit 22 (MMX extensions that come with SSE)
constexpr uint32_t kCpuSse2 = 0x4000000;    // bit 26
constexpr uint32_t kCpuAvx2 = 0x10000000;   // bit 28

// Holds kCpuMmx | kCpuSse | kCpuSseInt until setupCpuFeatures recomputes it.
extern uint32_t g_cpuFeatures;
// Threads an image operation may split into: 1 to 16 (even when above 1); 1 until
// setupCpuFeatures runs.
extern int g_workerCount;

// Enables in the order of the settings "Thread", "MMX", "SSE", "SSE2". Builds the YUV
// tables, recomputes g_cpuFeatures (masked by the enables; kCpuSse2 and kCpuAvx2 need the
// sse2 enable), installs the variants of the slots below and of every registered kernel
// selector, and fixes g_workerCount. Runs once on the main thread before any worker.
void setupCpuFeatures(int threads, int mmx, int sse, int sse2);

// Other subsystems (the image operations) keep their own slots and register a selector
// once at start-up (e.g. from initImageTables); setupCpuFeatures calls every registered
// selector, in registration order, after g_cpuFeatures and g_workerCount are final.
// A selector may read g_workerCount. Registering the same selector twice adds it once.
using CpuKernelSelector = void (*)(uint32_t features);
void registerCpuKernelSelector(CpuKernelSelector selector);

// The worker count rule on an affinity mask: highest set bit + 1, rounded down to even
// when above 1, capped at 16; 0 gives 1.
int workerCountFromAffinityMask(uint64_t mask);
// Affinity mask of this process (bit i = CPU i usable); 0 when it cannot be read.
uint64_t readProcessAffinityMask();

// Slots exported to plug-ins (the addresses of these variables are the exported data).
using SinCosFn = float (*)(const float* angle);
using SinCosPairFn = void (*)(float* sine, float* cosine, const float* angle);
using SqrtFn = float (*)(const float* x);
using MemcpyFn = void* (*)(void* dst, const void* src, size_t count);
using MatrixInverseFn = float* (*)(float* out, float* determinant, const float* in);
using MatrixMultiplyFn = float* (*)(float* out, const float* a, const float* b);

extern "C" {
extern SinCosFn sin_simd;
extern SinCosFn cos_simd;
extern SinCosPairFn sincos_simd;
extern SqrtFn sqrt_simd;
extern SqrtFn rsqrt_simd;
extern MemcpyFn memcpy_simd;
}
// Row copies between image buffers and display surfaces.
extern MemcpyFn g_rowToSurface;
extern MemcpyFn g_rowFromSurface;
extern MatrixInverseFn g_matrixInverse;
extern MatrixMultiplyFn g_matrixMultiply;

// The block copy installed with SSE: count / 8 eight-byte words, then the rest.
void* memcpy8(void* dst, const void* src, size_t count);
// Restores every slot of this header to its default (tests).
void resetCpuSlots();
