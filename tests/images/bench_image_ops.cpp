// Alpha blend, cross-fade and bilinear resize of 1920 x 1080 images, with memcpy of the
// same bytes as the yardstick. Rates are in megapixels per second ("MP/s").
#include <benchmark/benchmark.h>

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

// Each kernel runs interleaved with a memcpy of the same bytes (source to a scratch
// frame); "vs_memcpy" is the kernel's speed as a share of memcpy's.
void memcpyFrame(std::vector<uint32_t>& scratch, const uint32_t* from) {
  memcpy(scratch.data(), from, scratch.size() * 4);
  benchmark::DoNotOptimize(scratch.data());
  benchmark::ClobberMemory();
}

// state.range(0): 0 random alphas per pixel (the worst case), 1 the disc sprite.
void alphaBlend(benchmark::State& state, BlendKernel kernel) {
  initImageTables();
  Image* target = picture(1, true);
  Image* source = state.range(0) ? disc() : picture(2, false);
  std::vector<uint32_t> scratch(size_t(kWidth) * kHeight);
  runPaired(state, "vs_memcpy", [&] { memcpyFrame(scratch, source->pixels); },
            [&] {
              kernel(target, source, 0, 0, -1);
              benchmark::ClobberMemory();
            });
  setRate(state, int64_t(kWidth) * kHeight);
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
  std::vector<uint32_t> scratch(size_t(kWidth) * kHeight);
  int weight = 0;
  runPaired(state, "vs_memcpy", [&] { memcpyFrame(scratch, first->pixels); },
            [&] {
              kernel(out, first->pixels, second->pixels, weight);
              weight = (weight + 7) & 255;
              benchmark::ClobberMemory();
            });
  setRate(state, int64_t(kWidth) * kHeight);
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
