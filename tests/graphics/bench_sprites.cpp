// Sprite loads and texture writes of a 1920 x 1080 image, each timed against a memcpy
// of the image's bytes in the same loop ("vs_memcpy": memcpy time / measured time, so
// 0.33 means three times memcpy's time). The gpu layer's fake driver holds the textures'
// CPU copies, which is all a load writes on any driver.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_paired.h"
#include "graphics/graphics.h"
#include "graphics/sprites/sprite_commit.h"
#include "graphics/sprites/sprite_images.h"
#include "graphics/texture_writes.h"
#include "images/image.h"
#include "images/image_cache.h"
#include "platform/gpu_fake.h"
#include "runtime/cpu.h"
#include "runtime/paths.h"
#include "shell/screen_command.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr size_t kBytes = size_t(kWidth) * kHeight * 4;

std::string g_folder;

// A device on the fake driver, a cache budget and the image as "bg.png" in a folder of
// its own (the current directory from now on).
bool setUp() {
  static bool done = false;
  if (done) return true;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  char pattern[] = "/tmp/bench_sprites_XXXXXX";
  if (!mkdtemp(pattern)) return false;
  g_folder = pattern;
  std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s/", pattern);
  std::filesystem::current_path(g_folder);
  gpuUseFakeDriver(true);
  g_canvasWidth = 640;
  g_canvasHeight = 360;
  installRendererHooks();  // the renderer's rooms, as start-up fills them
  if (!createDevice() || !createRenderTargets(0)) return false;
  g_screenScale = 1.0f;
  g_cacheMaxSize = 0x20000000u;
  Image* image = createImage(kWidth, kHeight, 32);
  std::mt19937 rng(3);
  for (int i = 0; i < image->pixelCount; ++i) image->pixels[i] = rng();
  const bool saved = saveImage("bg.png", image, 1, 32, 1, 0) == 1;
  freeImage(&image);
  done = saved;
  return saved;
}

struct Anchor {
  std::vector<uint32_t> from = std::vector<uint32_t>(kBytes / 4, 1), to = std::vector<uint32_t>(kBytes / 4, 2);
  void operator()() {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
};

// sp of a cached image on a shown sprite, then the commit that shows it: the cycle of a
// script that changes a background every frame.
void BM_CacheHitSp(benchmark::State& state) {
  if (!setUp()) return state.SkipWithError("set-up failed");
  Anchor anchor;
  SpriteSlot& slot = g_spriteSlots[1];
  loadImageIntoSprite(1, slot, "bg.png", 0, 0);  // fills the cache
  commitSprite(1, slot);
  runPaired(state, "vs_memcpy", anchor, [&] {
    loadImageIntoSprite(1, slot, "bg.png", 0, 0);
    commitSprite(1, slot);
  });
  state.SetBytesProcessed(state.iterations() * int64_t(kBytes));
}
BENCHMARK(BM_CacheHitSp)->UseManualTime()->Unit(benchmark::kMillisecond);

// A second sp before the commit: the same-size image is written into the back object's
// existing textures.
void BM_SameSizeReload(benchmark::State& state) {
  if (!setUp()) return state.SkipWithError("set-up failed");
  Anchor anchor;
  SpriteSlot& slot = g_spriteSlots[2];
  loadImageIntoSprite(2, slot, "bg.png", 0, 0);
  runPaired(state, "vs_memcpy", anchor, [&] { loadImageIntoSprite(2, slot, "bg.png", 0, 0); });
  state.SetBytesProcessed(state.iterations() * int64_t(kBytes));
}
BENCHMARK(BM_SameSizeReload)->UseManualTime()->Unit(benchmark::kMillisecond);

// writeTexture2 of the whole image; range(0) is the texture format.
void BM_WriteTexture2(benchmark::State& state) {
  if (!setUp()) return state.SkipWithError("set-up failed");
  Anchor anchor;
  GpuTexture* texture = nullptr;
  if (gpuCreateTexture(g_pDevice, kWidth, kHeight, 1, 0, static_cast<GpuFormat>(state.range(0)), kGpuPoolManaged,
                       &texture) != kGpuOk)
    return state.SkipWithError("no texture");
  const int32_t w = kWidth, h = kHeight;
  runPaired(state, "vs_memcpy", anchor, [&] {
    writeTexture2(&texture, anchor.from.data(), 0, &w, &h, &w, &h);
    benchmark::ClobberMemory();
  });
  gpuReleaseTexture(texture);
  state.SetBytesProcessed(state.iterations() * int64_t(kBytes));
}
BENCHMARK(BM_WriteTexture2)->Arg(kGpuFmtA8R8G8B8)->Arg(kGpuFmtA4R4G4B4)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  releaseAllSprites();
  shutdownRenderer();
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
  return 0;
}
