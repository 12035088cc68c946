// Glyph rendering against FreeType itself: SetChar of 70 kana, kanji and ASCII glyphs of
// IPA Gothic in the anti-aliased styles, and DrawRubyString of a 40-character line with
// two ruby groups, each timed in the same loop as FreeType's own load, embolden and
// render of the same glyphs at the same sizes ("vs_freetype": anchor time / measured).
// The glyph textures live on the gpu layer's fake driver (their CPU copies). Both sides run
// on the calling thread alone and are timed by its processor time, which other processes'
// load does not inflate.
#include <benchmark/benchmark.h>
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
#include "shell/screen_command.h"
#include "text/text.h"

namespace {

const char kFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

// 30 hiragana, 20 kanji, 20 ASCII letters.
std::vector<int> glyphCodes() {
  std::vector<int> codes;
  for (int k = 0; k < 30; ++k) codes.push_back(0x82A0 + k);
  for (int k = 0; k < 20; ++k) codes.push_back(0x88A0 + k);
  for (int k = 0; k < 20; ++k) codes.push_back('A' + k);
  return codes;
}

void BM_SetChar(benchmark::State& state) {
  const int size = int(state.range(0)), style = int(state.range(1));
  if (!setUpFakeDevice("bench_text")) {
    state.SkipWithError("no device");
    return;
  }
  const std::vector<int> codes = glyphCodes();
  CString& t = g_messageText;
  t.Create(kFace, size, style, int(codes.size()), 0);
  if (!t.ftFace) {
    state.SkipWithError("no face");
    return;
  }
  for (size_t i = 0; i < codes.size(); ++i) t.pCode[i] = codes[i];
  for (size_t i = 0; i < codes.size(); ++i) t.SetChar(int(i));  // the textures exist from here on
  FreeTypeAnchor anchor(size);
  const int strength = t.emboldenStrength[t.bold];
  runPaired(
      state, "vs_freetype",
      [&] {
        for (int code : codes) anchor.render(code, strength);
      },
      [&] {
        for (size_t i = 0; i < codes.size(); ++i) t.SetChar(int(i));
      },
      threadCpuSeconds);
  t.Release();
}

void BM_DrawRubyString(benchmark::State& state) {
  if (!setUpFakeDevice("bench_text")) {
    state.SkipWithError("no device");
    return;
  }
  CString& t = g_spriteText;
  t.Create(kFace, 26, kStyleAntiAlias | kStyleOutline | kStyleShadow, 0, 0);
  g_spriteRuby.Create(kFace, 13, kStyleOutline | kStyleShadow, 0, 0);
  // 40 characters, two of the groups' bases with their readings.
  std::string line = "{\x8a\xbf\x8e\x9a/\x82\xa9\x82\xf1\x82\xb6}";
  for (int k = 0; k < 30; ++k) line += std::string(1, char(0x82)) + char(0xA0 + k);
  line += "{\x90\x55/\x82\xd3}ABCDEFG";
  std::vector<int> base, reading = {0x82A9, 0x82F1, 0x82B6, 0x82D3};
  base = {0x8ABF, 0x8E9A};
  for (int k = 0; k < 30; ++k) base.push_back(0x82A0 + k);
  base.push_back(0x9055);
  for (int k = 0; k < 7; ++k) base.push_back('A' + k);
  const int w = 26 * 42, h = 64;
  std::vector<uint32_t> bitmap(size_t(w * h));
  FreeTypeAnchor big(26), small(13);
  runPaired(
      state, "vs_freetype",
      [&] {
        for (int code : base) big.render(code, 0);
        for (int code : reading) small.render(code, 0);
      },
      [&] {
        t.DrawRubyString(reinterpret_cast<uint8_t*>(bitmap.data()), w * 4, line.data(), int(line.size()), w * h * 4, 0,
                         20, &g_spriteRuby);
      },
      threadCpuSeconds);
  t.Release();
  g_spriteRuby.Release();
}

}  // namespace

BENCHMARK(BM_SetChar)->Args({26, 16})->Args({26, 30})->Args({52, 62})->UseManualTime();
BENCHMARK(BM_DrawRubyString)->UseManualTime();
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  releaseTextObjects();
  shutdownRenderer();
  return 0;
}
