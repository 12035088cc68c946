// The per-frame motion update with 1000 sprites each moving X, Y and alpha (easing 3),
// timed against a memcpy of the bytes the update reads, one 64-byte line per motion
// ("vs_memcpy": memcpy time / update time, so 0.25 means four times memcpy's time); and the whole frame (update,
// stage draw and present on the fake driver, commit) with those motions, in ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_paired.h"
#include "graphics/graphics.h"
#include "graphics/motion/motion.h"
#include "graphics/sprites/sprite_commit.h"
#include "images/image.h"
#include "platform/clock.h"
#include "platform/gpu_fake.h"
#include "shell/main_window.h"
#include "shell/screen_command.h"

namespace {

constexpr int kSprites = 1000;

// 1000 shown 64 x 64 sprites, each with endless X, Y and A motions of easing 3.
bool setUp() {
  static bool done = false;
  if (done) return true;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  gpuUseFakeDriver(true);
  g_canvasWidth = 800;
  g_canvasHeight = 600;
  installRendererHooks();  // the renderer's rooms, as start-up fills them
  if (!createDevice() || !createRenderTargets(0)) return false;
  g_screenScale = 1.0f;
  g_systemActive = 3;
  clockUseTestTime(true, 1000);
  for (int n = 0; n < kSprites; ++n) {
    uint32_t* pixels = allocImagePixels(64, 64);
    std::memset(pixels, 0x80, 64 * 64 * 4);
    if (!buildSpriteTextures(&backSprite(n), pixels, 64, 64, 0, 1, 0)) return false;
    attachSprite(&backSprite(n), &frontSprite(n), g_spriteSlots[n], n, 0);
    commitSprite(n, g_spriteSlots[n]);
    std::strcpy(g_spriteSlots[n].sourceName, "b");
    addFloatMotion(g_motionX, kMotionX, 1, n, 100 + n % 600, 100000000, 0, 3, 0);
    addFloatMotion(g_motionY, kMotionY, 1, n, 500 - n % 400, 100000000, 0, 3, 0);
    addIntMotion(g_motionA, kIntA, n, 0, 0, 100000000, 0, 3, 0);
  }
  done = true;
  return true;
}

struct Anchor {
  static constexpr size_t kBytes = size_t(3) * kSprites * 64;
  std::vector<char> from = std::vector<char>(kBytes, 1), to = std::vector<char>(kBytes);
  void operator()() {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
};

void BM_UpdateMotions(benchmark::State& state) {
  if (!setUp()) return state.SkipWithError("set-up failed");
  Anchor anchor;
  runPaired(
      state, "vs_memcpy", anchor,
      [] {
        clockStepTestTime(1);
        updateMotions();
      },
      threadCpuSeconds);
}
BENCHMARK(BM_UpdateMotions)->UseManualTime();

// One presented frame with the motions running (update, stage draw, present, commit).
void BM_FrameWithMotions(benchmark::State& state) {
  if (!setUp()) return state.SkipWithError("set-up failed");
  selectPresentFunction();
  for (auto _ : state) {
    clockStepTestTime(16);
    g_pPresent(0, 0, 0, 0);
    commitFrame();
  }
}
BENCHMARK(BM_FrameWithMotions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
