// Message lines against their anchors, paired in the same loop (bench_paired.h):
// - a message line laid out in fast-forward (no glyphs: the already-read step, the layout
//   and the backlog copy) against glibc iconv converting the same bytes from CP932 to
//   UTF-8 ("vs_iconv" = anchor time / measured time; at least 1 is the target);
// - a full page of 3 x 23 full-width characters in style 30 (shadow, outline, gradient,
//   anti-aliasing) against FreeType's own load, embolden and render of the same glyphs
//   ("vs_freetype"; at least 1 / 1.8 = 0.56 is the target).
// Processor time of this thread; the glyph textures live on the gpu layer's fake driver.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_paired.h"
#include "text/text_bench_fixture.h"
#include "graphics/graphics.h"
#include "platform/font_lookup.h"
#include "platform/gpu_fake.h"
#include "runtime/dbcs.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "shell/screen_command.h"
#include "text/text.h"

namespace {

const char kFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr int kRepeats = 64;  // lines per timed run, so that a run is well above the clock's step

// A fresh page and backlog entry (the cursor only: the layout writes what it reads).
void resetPage() {
  g_messTextPos = g_penColumn = g_penX = g_messIndent = g_messLineCount = 0;
  g_pendingBreaks = g_pageMessageCount = g_messWait = 0;
  g_logTextPos = 0;
  g_logIndex = 0;
}

// Full-width text: kana and kanji, a comma and a full stop.
std::string fullWidth(int count) {
  std::string s;
  for (int k = 0; k < count; ++k) {
    const int code = k % 11 == 10 ? 0x8141 : (k % 2 ? 0x82A0 + k % 40 : 0x88A0 + k % 60);
    s += char(code >> 8);
    s += char(code & 0xFF);
  }
  return s;
}

void BM_FastForwardLine(benchmark::State& state) {
  if (!setUpFakeDevice("bench_message")) return state.SkipWithError("no device");
  // A message line of 40 characters with a ruby group, an inline wait-free break and ASCII.
  const std::string line = "\x81\x79\x83\x41\x83\x8a\x83\x58\x81\x7a{\x8a\xbf\x8e\x9a/\x82\xa9\x82\xf1\x82\xb6}" +
                           fullWidth(28) + "Hello, world";
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == iconv_t(-1)) return state.SkipWithError("no iconv CP932");
  std::vector<char> utf8(line.size() * 3 + 16);
  ReadBlockMap reads{{0, 1u}};
  g_messColumns = 46;
  g_jumpMode = 1;
  runPaired(
      state, "vs_iconv",
      [&] {
        for (int r = 0; r < kRepeats; ++r) {
          char* in = const_cast<char*>(line.data());
          size_t inLeft = line.size(), outLeft = utf8.size();
          char* out = utf8.data();
          iconv(cd, nullptr, nullptr, nullptr, nullptr);
          iconv(cd, &in, &inLeft, &out, &outLeft);
          benchmark::DoNotOptimize(out);
        }
      },
      [&] {
        for (int r = 0; r < kRepeats; ++r) {
          resetPage();
          markAlreadyRead(0, reads);
          layoutMessageLine(line.c_str(), int(line.size()), 0, 0);
          benchmark::DoNotOptimize(g_logText[0][0]);
        }
      },
      threadCpuSeconds);
  g_jumpMode = 0;
  iconv_close(cd);
}

void BM_FullPage(benchmark::State& state) {
  if (!setUpFakeDevice("bench_message")) return state.SkipWithError("no device");
  const int size = 26, style = 30;
  CString& t = g_messageText;
  if (t.Create(kFace, size, style, 128, 0) != 1 || !t.ftFace) return state.SkipWithError("no face");
  g_messageRuby.Create(kFace, size / 2, style, 64, 0);
  g_messColumns = 23;  // full-width characters a line
  g_messFontSize = size;
  g_messGlyphHeight = size;
  const std::string page = fullWidth(69);
  std::vector<int> codes;
  for (size_t i = 0; i < page.size(); i += 2) codes.push_back((uint8_t(page[i]) << 8) | uint8_t(page[i + 1]));
  FreeTypeAnchor anchor(size);
  const int strength = t.emboldenStrength[t.bold];
  runPaired(
      state, "vs_freetype",
      [&] {
        for (int code : codes) anchor.render(code, strength);
      },
      [&] {
        t.Clear();
        resetPage();
        layoutMessageLine(page.c_str(), int(page.size()), 0, 0);
        benchmark::DoNotOptimize(t.glyphCount);
      },
      threadCpuSeconds);
  if (t.glyphCount != 69 || t.pY[22] != 0 || t.pY[23] <= 0 || t.pY[45] != t.pY[23] || t.pY[46] <= t.pY[45] ||
      t.pY[68] != t.pY[46])
    state.SkipWithError(("the page did not lay out as 3 x 23 glyphs: " + std::to_string(t.glyphCount) + " glyphs, " +
                         std::to_string(g_messLineCount) + " lines, y " + std::to_string(t.pY[22]) + " " +
                         std::to_string(t.pY[23]) + " " + std::to_string(t.pY[45]) + " " + std::to_string(t.pY[46]) +
                         " " + std::to_string(t.pY[68]))
                            .c_str());
  t.Release();
  g_messageRuby.Release();
}

}  // namespace

BENCHMARK(BM_FastForwardLine)->UseManualTime();
BENCHMARK(BM_FullPage)->UseManualTime();
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  releaseTextObjects();
  shutdownRenderer();
  return 0;
}
