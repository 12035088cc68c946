// Alpha blend, cross-fade and bilinear resize of 1920 x 1080 images, with memcpy of the
// same bytes and a three-stream kernel as the yardsticks. Rates are in megapixels per second ("MP/s").
#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "bench_paired.h"
#include "images/image.h"
#include "images/images.h"
#include "runtime/cpu.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A sprite-like picture: half transparent, a third opaque, the rest partly covered.
Image* picture(unsigned seed, bool opaque) {
  std::mt19937 rng(seed);
  Image* image = createImage(kWidth, kHeight, 32);
  for (int i = 0; i < image->pixelCount; ++i) {
    uint32_t r = rng() % 10;
    uint32_t a = opaque ? 255 : r < 5 ? 0 : r < 8 ? 255 : rng() & 0xFF;
    image->pixels[i] = (rng() & 0xFFFFFF) | a << 24;
  }
  return image;
}

void setRate(benchmark::State& state, int64_t pixels) {
  state.counters["MP/s"] =
      benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(state.iterations() * pixels * 4);
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint32_t> a(kWidth * kHeight, 1), b(kWidth * kHeight);
  for (auto _ : state) {
    memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  setRate(state, int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_Memcpy);

// A sprite as drawn: a disc, opaque inside, transparent outside, with a soft 8-pixel rim.
Image* disc() {
  std::mt19937 rng(6);
  Image* image = createImage(kWidth, kHeight, 32);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      double d = std::hypot(x - kWidth / 2.0, y - kHeight / 2.0) - kHeight * 0.45;
      uint32_t a = d <= 0 ? 255 : d >= 8 ? 0 : static_cast<uint32_t>(255 * (1 - d / 8));
      image->pixels[y * kWidth + x] = (rng() & 0xFFFFFF) | a << 24;
    }
  return image;
}

// Two anchors. memcpy of the frame runs on its own (BM_Memcpy, and timed alone again inside
// each kernel's benchmark for "vs_memcpy"): interleaved with a kernel it would share the
// cache with that kernel's frames and run slower than it can. The kernels are paired with
// the simplest kernel over their own three streams (two reads, one write, same bytes, same
// buffers): "vs_3stream" is that anchor's time / the kernel's time.
__attribute__((target("avx2"))) void threeStreamAvx2(uint32_t* out, const uint32_t* a,
                                                     const uint32_t* b, size_t n) {
  // n is a multiple of 8 here (whole 1920-pixel rows).
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    // Alpha is left as it was, so that the anchor never changes which path a kernel takes.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_xor_si256(va, _mm256_and_si256(vb, rgb)));
  }
  _mm256_zeroupper();
}
void threeStream(uint32_t* out, const uint32_t* a, const uint32_t* b, size_t n) {
  if (__builtin_cpu_supports("avx2")) return threeStreamAvx2(out, a, b, n);
  for (size_t i = 0; i < n; ++i) out[i] = a[i] ^ (b[i] & 0x00FFFFFF);
}

// The median time of a memcpy of `pixels` pixels run alone, in seconds.
double soloMemcpySeconds(const uint32_t* from, size_t pixels) {
  std::vector<uint32_t> to(pixels, 1);
  std::vector<double> times;
  for (int k = 0; k < 31; ++k) {
    double t0 = wallSeconds();
    memcpy(to.data(), from, pixels * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    times.push_back(wallSeconds() - t0);
  }
  std::nth_element(times.begin(), times.begin() + 15, times.end());
  return times[15];
}

// Runs `kernel` paired with the three-stream anchor over (out, a, b) and sets both ratios.
template <class Kernel>
void runAgainstAnchors(benchmark::State& state, uint32_t* out, const uint32_t* a, const uint32_t* b,
                       Kernel&& kernel) {
  const size_t pixels = size_t(kWidth) * kHeight;
  const double memcpySeconds = soloMemcpySeconds(b, pixels);
  PairedTimes times = runPaired(
      state, "vs_3stream",
      [&] {
        threeStream(out, a, b, pixels);
        benchmark::ClobberMemory();
      },
      [&] {
        kernel();
        benchmark::ClobberMemory();
      });
  if (times.measured > 0)
    state.counters["vs_memcpy"] = memcpySeconds * double(state.iterations()) / times.measured;
  setRate(state, int64_t(pixels));
}

// state.range(0): 0 random alphas per pixel (the worst case), 1 the disc sprite.
void alphaBlend(benchmark::State& state, BlendKernel kernel) {
  initImageTables();
  Image* target = picture(1, true);
  Image* source = state.range(0) ? disc() : picture(2, false);
  runAgainstAnchors(state, target->pixels, target->pixels, source->pixels,
                    [&] { kernel(target, source, 0, 0, -1); });
  freeImage(&target);
  freeImage(&source);
}
void BM_AlphaBlendPlain(benchmark::State& s) { alphaBlend(s, blendAlpha); }
void BM_AlphaBlendMmxPortable(benchmark::State& s) { alphaBlend(s, blendAlphaMmxPortable); }
void BM_AlphaBlendSse2(benchmark::State& s) { alphaBlend(s, blendAlphaMmxSse2); }
void BM_AlphaBlendAvx2(benchmark::State& s) {
  if (!__builtin_cpu_supports("avx2")) return s.SkipWithError("no AVX2");
  alphaBlend(s, blendAlphaMmxAvx2);
}
BENCHMARK(BM_AlphaBlendPlain)->Arg(0)->Arg(1)->UseManualTime();
BENCHMARK(BM_AlphaBlendMmxPortable)->Arg(0)->Arg(1)->UseManualTime();
BENCHMARK(BM_AlphaBlendSse2)->Arg(0)->Arg(1)->UseManualTime();
BENCHMARK(BM_AlphaBlendAvx2)->Arg(0)->Arg(1)->UseManualTime();

void crossFade(benchmark::State& state, CrossFadeKernel kernel) {
  initImageTables();
  Image* first = picture(3, true);
  Image* second = picture(4, true);
  Image* out = createImage(kWidth, kHeight, 32);
  int weight = 0;
  runAgainstAnchors(state, out->pixels, first->pixels, second->pixels, [&] {
    kernel(out, first->pixels, second->pixels, weight);
    weight = (weight + 7) & 255;
  });
  freeImage(&first);
  freeImage(&second);
  freeImage(&out);
}
void BM_CrossFadePlain(benchmark::State& s) { crossFade(s, crossFadeImages); }
void BM_CrossFadeSse2(benchmark::State& s) { crossFade(s, crossFadeImagesSse2); }
void BM_CrossFadeAvx2(benchmark::State& s) {
  if (!__builtin_cpu_supports("avx2")) return s.SkipWithError("no AVX2");
  crossFade(s, crossFadeImagesAvx2);
}
BENCHMARK(BM_CrossFadePlain)->UseManualTime();
BENCHMARK(BM_CrossFadeSse2)->UseManualTime();
BENCHMARK(BM_CrossFadeAvx2)->UseManualTime();

// Bilinear resize into a 1920 x 1080 target: from 1280 x 720 (enlarging) or from 2560 x
// 1440 (reducing); the rate counts target pixels.
void resize(benchmark::State& state, ResizeKernel kernel, int workers) {
  initImageTables();
  int sw = state.range(0) ? 2560 : 1280, sh = state.range(0) ? 1440 : 720;
  Image* source = createImage(sw, sh, 32);
  std::mt19937 rng(5);
  for (int i = 0; i < source->pixelCount; ++i) source->pixels[i] = rng();
  Image* target = createImage(kWidth, kHeight, 32);
  g_workerCount = workers;
  g_resizeBandWorker = resizeBandWorkerSse;
  for (auto _ : state) {
    kernel(target, source);
    benchmark::ClobberMemory();
  }
  g_workerCount = 1;
  setRate(state, int64_t(kWidth) * kHeight);
  freeImage(&source);
  freeImage(&target);
}
void BM_ResizeBilinearPlain(benchmark::State& s) { resize(s, resizeBilinear, 1); }
void BM_ResizeBilinearSse2(benchmark::State& s) { resize(s, resizeBilinearSse, 1); }
void BM_ResizeBilinearThreaded(benchmark::State& s) {
  int n = static_cast<int>(std::thread::hardware_concurrency());
  n = n > 1 ? std::min(n & ~1, 16) : 1;
  resize(s, resizeBilinearThreaded, n);
}
BENCHMARK(BM_ResizeBilinearPlain)->Arg(0)->Arg(1);
BENCHMARK(BM_ResizeBilinearSse2)->Arg(0)->Arg(1);
BENCHMARK(BM_ResizeBilinearThreaded)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
