// A full save state (100 sprites with 3 motions each, 200 backlog entries with 16 sprite
// snapshots each, 500 variables):
// building its text against zlib's compress2 at level 9 of the same text ("vs_compress":
// compress time / build time; at least 2 is the target), and checking plus parsing a
// stored container against uncompress of the stored file ("vs_uncompress": at least 0.25).
// The gpu layer's fake driver holds the sprites; both sides are timed in thread processor time.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_paired.h"
#include "graphics/graphics.h"
#include "graphics/motion/motion.h"
#include "graphics/sprites/sprites.h"
#include "persist/save_format.h"
#include "persist/save_state.h"
#include "platform/gpu_fake.h"
#include "runtime/keyvalue.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "shell/screen_command.h"
#include "text/backlog.h"

namespace {

// Zeroes the whole Motion first, so every field this helper does not set starts at zero; motion(0,
// 100) then runs from 0 to 100 over 500 with one repeat.
Motion motion(int32_t from, int32_t to) {
  Motion m;
  std::memset(&m, 0, sizeof m);
  m.startValue = from;
  m.endValue = to;
  m.duration = 500;
  m.repeatCount = 1;
  return m;
}

// Both benchmarks call this, and the static flag makes the fill run once per process. The flag is
// set only at the end, so a failed attempt returns false and leaves the next call to try again.
bool setUp() {
  static bool done = false;
  if (done) return true;
  // This is set before createDevice so the video layer starts without a window; the third argument
  // overwrites any value already set.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  char pattern[] = "/tmp/bench_save_XXXXXX";
  if (!mkdtemp(pattern)) return false;
  // The folder is kept with a trailing slash, like the other data folders set in this document.
  std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s/", pattern);
  gpuUseFakeDriver(true);
  g_canvasWidth = 640;
  g_canvasHeight = 360;
  installRendererHooks();  // the renderer's rooms, as start-up fills them
  if (!createDevice() || !createRenderTargets(0)) return false;
  g_screenScale = 1.0f;
  // Sprites 1 to 100 each get a 64 x 64 render sprite, a source name such as
  // "image/sprite001.png", a place in group 0 and three-motion chains on X, alpha and Z rotation.
  for (int n = 1; n <= 100; ++n) {
    if (!createRenderSprite(&g_sprites[n][0], 64, 64, 0)) return false;
    SpriteSlot& slot = g_spriteSlots[n];
    std::snprintf(slot.sourceName, sizeof slot.sourceName, "image/sprite%03d.png", n);
    g_spriteGroups[0][n] = n;
    g_motionX[n] = {motion(0, 100), motion(100, 0), motion(0, 50)};
    g_motionA[n] = {motion(0, 255), motion(255, 0), motion(0, 255)};
    g_motionRZ[n] = {motion(0, 360), motion(360, 0), motion(0, 90)};
    // There is one bit per motion kind, at its kMotion index; only the three kinds filled above
    // are marked as running.
    slot.runningMotions = (1u << kMotionX) | (1u << kMotionA) | (1u << kMotionRZ);
  }
  // Every backlog entry is filled: the names cycle through seven speakers, each text is one
  // sentence six times, and the script keys differ entry by entry.
  for (int e = 0; e < kLogEntries; ++e) {
    std::snprintf(g_logName[e], kLogNameBytes, "Speaker %d", e % 7);
    for (int k = 0; k < 6; ++k)
      std::strcat(g_logText[e], "The evening light fell across the harbour and the gulls. ");
    g_logScript[e] = 0x123456789ABCDEFull + e;
    g_logLine[e] = static_cast<uint16_t>(e * 3);
    for (int r = 0; r < kLogImagesPerEntry; ++r) {
      LogImage& image = g_logImages[e][r];
      std::snprintf(image.imageName, sizeof image.imageName, "image/chara%02d_face%d.png", r, e % 5);
      // Only r = 0, 4, 8 and so on get a mask name, so the text carries records both with and
      // without one.
      if (r % 4 == 0) std::snprintf(image.maskName, sizeof image.maskName, "image/mask%02d.png", r);
      image.kindBlend = 0x11;
      image.x = static_cast<int16_t>(r * 40 - 300);
      image.y = static_cast<int16_t>(-e);
      image.scaleX = image.scaleY = static_cast<int16_t>(100 + r);
      image.rotZ = static_cast<int16_t>(r * 15);
      image.clipW = 640, image.clipH = 360;
      // Each value is shifted left by two with 1 in the low field: 256 << 2 | 1 is 1025, and 512
      // << 2 | 1 is 2049.
      image.sizeAnchorX = 256 << 2 | 1, image.sizeAnchorY = 512 << 2 | 1;
      image.cellInfo = 0x0101;
      image.alpha = 255;
      image.idPacked = static_cast<uint32_t>((r + 1) << 16);
      image.colorPacked = 0xFFFFFF;
      image.effects[0] = 0x80008000;
    }
  }
  // The save-state test shows that the entry at g_logIndex is left out of the text, as the one
  // being written.
  g_logIndex = 0;
  // Odd indices become integers (i * 7919) and even ones strings; every name carries the "g_"
  // prefix of the variables the state text writes.
  for (int i = 0; i < 500; ++i) {
    const std::string name = "g_var" + std::to_string(i);
    if (i % 2) *declareIntVariable(name) = i * 7919;
    else *declareStringVariable(name) = "value number " + std::to_string(i);
  }
  done = true;
  return true;
}

void BM_BuildStateText(benchmark::State& state) {
  if (!setUp()) return state.SkipWithError("no fake device");
  // The text is built once before timing so the zlib side has it to compress; compressBound gives
  // zlib's worst-case output size, so compress2 never runs short of room.
  std::string text = buildSaveStateText(100000);
  std::string packed(compressBound(text.size()), '\0');
  runPaired(
      state, "vs_compress",
      [&] {
        // The length is reset on each run because compress2 overwrites it with the compressed
        // size.
        uLongf length = packed.size();
        compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(text.data()),
                  text.size(), 9);
        benchmark::DoNotOptimize(length);
      },
      [&] {
        // Reassigning text keeps the last build, whose size the "bytes" counter reports after the
        // loop.
        text = buildSaveStateText(100000);
        benchmark::DoNotOptimize(text.data());
      },
      threadCpuSeconds);
  state.counters["bytes"] = static_cast<double>(text.size());
}
// With UseManualTime, the reported time is the one runPaired measures through threadCpuSeconds,
// not wall-clock time.
BENCHMARK(BM_BuildStateText)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CheckAndParse(benchmark::State& state) {
  if (!setUp()) return state.SkipWithError("no fake device");
  // The Comment line is appended because the check refuses a container without one. A non-null
  // result is the problem text, and then the benchmark is skipped.
  const std::string container = buildSaveStateText(100000) + "Comment=bench\n";
  if (checkSaveContainer(container)) return state.SkipWithError("the state does not pass the check");
  std::string packed(compressBound(container.size()), '\0');
  uLongf packedLength = packed.size();
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLength,
            reinterpret_cast<const Bytef*>(container.data()), container.size(), 9);
  // The buffer is sized to the exact original length, which is all uncompress needs to restore it.
  std::string unpacked(container.size(), '\0');
  runPaired(
      state, "vs_uncompress",
      [&] {
        uLongf length = unpacked.size();
        uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &length,
                   reinterpret_cast<const Bytef*>(packed.data()), packedLength);
        benchmark::DoNotOptimize(length);
      },
      [&] {
        // A load checks every state and keeps the current one's lines for the restore.
        KeyValueViews map;
        // Passing the map makes the check also record the key/value views; DoNotOptimize on both
        // results keeps the work from being dropped.
        const char* problem = checkSaveContainer(container, &map);
        benchmark::DoNotOptimize(problem);
        benchmark::DoNotOptimize(map.keys.size());
      },
      threadCpuSeconds);
  state.counters["bytes"] = static_cast<double>(container.size());
}
BENCHMARK(BM_CheckAndParse)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
