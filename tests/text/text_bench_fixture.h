// What the text benchmarks share: a fake-driver device to draw into, and their anchor,
// FreeType alone (IPA Gothic at a size, the load-embolden-render of each glyph) timed
// beside our rasterisers in the same loop.
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/graphics.h"
#include "platform/gpu_fake.h"
#include "runtime/paths.h"
#include "shell/screen_command.h"

#include "platform/font_lookup.h"
#include "runtime/dbcs.h"
#include "text/text.h"
#include FT_OUTLINE_H

// Once per process: a 640 x 360 device on the fake driver, with a data folder of its own
// under /tmp named after the benchmark.
inline bool setUpFakeDevice(const char* name) {
  static int done = -1;
  if (done >= 0) return done == 1;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string pattern = std::string("/tmp/") + name + "_XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s/", pattern.c_str());
  gpuUseFakeDriver(true);
  g_canvasWidth = 640;
  g_canvasHeight = 360;
  installRendererHooks();  // the renderer's rooms, as start-up fills them
  done = createDevice() && createRenderTargets(0) ? 1 : 0;
  g_screenScale = 1.0f;
  return done == 1;
}

struct FreeTypeAnchor {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  explicit FreeTypeAnchor(int size) {
    FT_Init_FreeType(&library);
    FontFileRef file;
    if (fontFindFamily("IPAGothic", 0, &file) && FT_New_Face(library, file.path.c_str(), file.index, &face) == 0)
      FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
  }
  ~FreeTypeAnchor() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  FreeTypeAnchor(const FreeTypeAnchor&) = delete;
  FreeTypeAnchor& operator=(const FreeTypeAnchor&) = delete;
  void render(int code, int strength) const {
    const uint32_t unicode = code < 256 ? uint32_t(code) : g_dbcsToUnicode[code];
    FT_Load_Glyph(face, FT_Get_Char_Index(face, unicode), FT_LOAD_NO_BITMAP);
    FT_Outline_Embolden(&face->glyph->outline, strength);
    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
    benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
  }
};
