// The rule transition without shaders rewrites every mask pixel's alpha on the processor
// each frame. One frame's rewrite of a 1280 x 720 mask, in either colour mode, timed
// against a memcpy of the 32-bit canvas bytes in the same loop ("vs_memcpy": memcpy time
// / measured time, so 0.25 means four times memcpy's time).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench_paired.h"
#include "graphics/graphics.h"
#include "graphics/transitions/rule_transition.h"
#include "images/blend.h"
#include "platform/gpu_fake.h"
#include "runtime/paths.h"
#include "shell/display_modes.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr size_t kBytes = size_t(kWidth) * kHeight * 4;
std::string g_folder;

bool setUp() {
  static bool done = false;
  if (done) return true;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  char pattern[] = "/tmp/bench_transitions_XXXXXX";
  if (!mkdtemp(pattern)) return false;
  g_folder = pattern;
  std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s/", pattern);
  gpuUseFakeDriver(true);
  g_canvasWidth = 320;
  g_canvasHeight = 180;
  initImageTables();
  installRendererHooks();  // the renderer's rooms, as start-up fills them
  done = createDevice() && createRenderTargets(0);
  return done;
}

struct Anchor {
  std::vector<uint32_t> from = std::vector<uint32_t>(kBytes / 4, 1), to = std::vector<uint32_t>(kBytes / 4, 2);
  void operator()() {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
};

// Arg: the mask format; the rule values are a gradient, the progress mid-way.
void BM_RuleAlphaRewrite(benchmark::State& state) {
  if (!setUp()) return state.SkipWithError("set-up failed");
  const GpuFormat format = static_cast<GpuFormat>(state.range(0));
  GpuTexture* mask = nullptr;
  if (gpuCreateTexture(g_pDevice, kWidth, kHeight, 1, 0, format, kGpuPoolManaged, &mask) != kGpuOk)
    return state.SkipWithError("no mask texture");
  GpuLockedRect locked;
  gpuLockRect(mask, 0, &locked, nullptr, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int i = 0; i < locked.pitch; ++i) static_cast<uint8_t*>(locked.bits)[y * locked.pitch + i] = uint8_t(i + y);
  gpuUnlockRect(mask, 0);
  Anchor anchor;
  int elapsed = 0;
  runPaired(state, "vs_memcpy", anchor, [&] {
    rewriteRuleAlpha(mask, 64, elapsed, 1002, 0);
    elapsed = (elapsed + 7) % 1002;
  });
  gpuReleaseTexture(mask);
}
BENCHMARK(BM_RuleAlphaRewrite)->Arg(kGpuFmtA8R8G8B8)->Arg(kGpuFmtA4R4G4B4)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  shutdownRenderer();
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
  return 0;
}
