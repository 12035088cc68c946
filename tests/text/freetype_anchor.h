// The anchor of the text benchmarks: FreeType alone, IPA Gothic at a size, the
// load-embolden-render of each glyph, timed beside our rasterisers in the same loop.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/font_lookup.h"
#include "runtime/dbcs.h"
#include "text/text.h"
#include FT_OUTLINE_H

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
