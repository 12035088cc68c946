// A read-ahead pass over 32 TLG6 pictures of 1280 x 720 with W = min(4, processors)
// workers, against reading and decoding the same files one after another on one thread,
// in the same run (paired iterations). Counters: speedup = one thread's time / the pass's
// time, target = 0.7 x W; cpu = the processor time of the pass / the one thread's, which
// shows what the workers cost beyond the decoding itself (1: nothing) even on a machine too
// busy to give them their processors. The files are written at start-up into a temporary
// folder, removed at exit.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_paired.h"
#include "images/image.h"
#include "images/image_cache.h"
#include "images/lookahead.h"
#include "images/lookahead_scan.h"
#include "images/tlg_stream.h"
#include "settings/settings.h"
#include "runtime/cpu.h"
#include "runtime/paths.h"
#include "runtime/regexp.h"
#include "script/core/line_loop.h"
#include "script/script.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFiles = 32;

// Smooth shading with noise (a photo-like picture, which TLG6 does not shrink much).
std::vector<uint32_t> picture(unsigned seed) {
  std::vector<uint32_t> p(size_t(kWidth) * kHeight);
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.0f, 2.0f);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float fx = float(x) / kWidth, fy = float(y) / kHeight;
      const float shade = 0.5f + 0.5f * std::sin(fx * (5.0f + seed) + fy * 2.0f) * std::cos(fy * 4.0f);
      auto channel = [&](float base) {
        const int v = int(base * 255.0f + noise(rng));
        return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
      };
      p[size_t(y) * kWidth + x] = 0xFF000000u | channel(0.2f + 0.6f * fx * shade) << 16 |
                                  channel(0.3f + 0.5f * shade * fy) << 8 | channel(0.6f - 0.4f * fx + 0.2f * shade);
    }
  return p;
}

std::vector<uint8_t> encodeTlg6(const std::vector<uint32_t>& pixels) {
  std::vector<const uint8_t*> rows(kHeight);
  for (int y = 0; y < kHeight; ++y) rows[y] = reinterpret_cast<const uint8_t*>(pixels.data() + size_t(y) * kWidth);
  TlgRowTable table{kWidth, kHeight, rows.data(), 7};
  MemoryWriter writer(size_t(kWidth) * kHeight * 4 + 256);
  SaveTLG6(&table, &writer);
  return std::vector<uint8_t>(writer.data, writer.data + writer.position);
}

// Processor time of the whole process (the pass's workers included), in seconds.
double processCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Fixture {
  std::string folder;
  std::vector<std::string> names;  // "bg/b00.tlg" ...
  bool ready = false;
};

// The files (four different pictures, each under eight names), the working folder, the
// "sp" rule and one script line per file after the current one.
Fixture& fixture() {
  static Fixture f;
  if (f.ready) return f;
  char pattern[] = "/tmp/bench_lookahead_XXXXXX";
  if (!mkdtemp(pattern)) return f;
  f.folder = std::string(pattern) + "/";
  std::atexit([] { std::filesystem::remove_all(fixture().folder); });
  std::filesystem::create_directories(f.folder + "bg");
  std::vector<std::vector<uint8_t>> files;
  for (unsigned seed = 1; seed <= 4; ++seed) files.push_back(encodeTlg6(picture(seed)));
  g_scriptLevels[2].clear();
  g_scriptLevels[2].push_back({"print", "\"now\""});
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "bg/b%02d.tlg", i);
    const auto& bytes = files[i % files.size()];
    std::ofstream(f.folder + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    f.names.push_back(name);
    g_scriptLevels[2].push_back({"sp", std::to_string(i % 10) + ", \"" + name + "\", 0, 0"});
  }
  if (chdir(f.folder.c_str()) != 0) return f;
  std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", f.folder.c_str());
  const std::string regexp = std::string(ENGINE_BUILD_DIR_PATH) + "/plugin/bregexp.so";
  if (!isRegexpLoaded() && loadRegexpDll(g_regexpDll, regexp.c_str()) != 1) return f;
  setLookaheadRule("sp", "s/^[^\"]*\"([^\"]*)\".*$/$1/", 0);
  g_currentLine = 0;
  g_cacheMaxSize = 1024u << 20;
  f.ready = true;
  return f;
}

void BM_LookaheadPass(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ready) {
    state.SkipWithError("fixture: files, folder or regular-expression library");
    return;
  }
  const int workers = state.range(0) ? int(state.range(0))
                                     : std::max(1, std::min(4, int(std::thread::hardware_concurrency())));
  g_workerCount = workers;
  bool complete = true;
  // The one thread loads as a sprite command does with the cache off (the shared file
  // buffer, then the decoder) and keeps the pictures until all are done, as the cache
  // keeps the pass's.
  std::vector<Image*> decoded(f.names.size());
  auto oneThread = [&] {
    for (size_t i = 0; i < f.names.size(); ++i) {
      decoded[i] = loadCachedImage(f.names[i].c_str(), nullptr, false, true);
      complete = complete && decoded[i] && decoded[i]->width == kWidth;
    }
    for (Image*& image : decoded) freeImage(&image);
  };
  auto pass = [&] {
    purgeImageCache({});
    runLookaheadPass(0);
  };
  double cpuOneThread = 0, cpuPass = 0;
  auto addCpu = [](double& total, auto& work) {
    const double t0 = processCpuSeconds();
    work();
    total += processCpuSeconds() - t0;
  };
  runPaired(
      state, "speedup", [&] { addCpu(cpuOneThread, oneThread); }, [&] { addCpu(cpuPass, pass); });
  for (const std::string& name : f.names) {
    int kind = 0;
    complete = complete && peekCachedImage(name.c_str(), &kind) != nullptr;
  }
  purgeImageCache({});
  if (!complete) state.SkipWithError("a file was not decoded or not cached");
  if (cpuOneThread > 0) state.counters["cpu"] = cpuPass / cpuOneThread;
  state.counters["workers"] = workers;
  state.counters["target"] = 0.7 * workers;
}
// Argument 0: W = min(4, processors); 1: one worker, which shows the pass's own cost.
BENCHMARK(BM_LookaheadPass)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
