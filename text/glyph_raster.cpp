// The glyph rasterisers: FreeType renders a glyph, and its body, shadow and outline are
// composed into a 32-bit (A8R8G8B8) or 16-bit (A4R4G4B4) bitmap. Every write is clipped
// to the target (targetWidth x targetHeight) and the mask to glyphMask.
#include <algorithm>
#include <string>
#include <vector>

#include "runtime/dbcs.h"
#include "runtime/log.h"
#include "text/glyph_compose.h"
#include "text/text_object.h"
#include FT_OUTLINE_H

boost::unordered_flat_map<int32_t, uint32_t> g_charRecode;

uint32_t charCodeToUnicode(int code) {
  if (auto it = g_charRecode.find(code); it != g_charRecode.end()) return it->second;
  if (code < 256) {
    if (code >= 0 && code <= 0x7E) return static_cast<uint32_t>(code);
    if (code >= 0xA1 && code <= 0xDF) return 0xFF61u + static_cast<uint32_t>(code - 0xA1);
    return 0;
  }
  return g_dbcsToUnicode[code & 0xFFFF];
}

namespace {

struct Offset {
  int dx, dy;
};
struct EdgeShape {
  int count;
  Offset at[24];
};

// Anti-aliased edge shapes by outline x 2 + shadow: only the pixels the body leaves
// uncovered.
const EdgeShape kAaShapes[6] = {
    {0, {}},
    {3, {{2, 1}, {1, 2}, {2, 2}}},
    {8, {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}},
    {10, {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {2, 0}, {-1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
    {16, {{-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {-2, 2}, {-1, 2}, {0, 2}, {1, 2}, {2, 2},
          {-2, -1}, {-2, 0}, {-2, 1}, {2, -1}, {2, 0}, {2, 1}}},
    {18, {{-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {-2, -1}, {-2, 0}, {-2, 1}, {-2, 2}, {3, -1},
          {3, 0}, {3, 1}, {3, 2}, {-1, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 3}}},
};
// Unsmoothed edge shapes are filled squares lo..hi in both directions (the body covers
// (0, 0) of the shadow square anyway).
const int kMonoLo[6] = {0, 0, -1, -1, -2, -2};
const int kMonoHi[6] = {-1, 2, 1, 2, 2, 3};

int clampRow(int r) { return r < 0 ? 0 : (r > 255 ? 255 : r); }

// x / 255 for 0 <= x <= 65025, and x / 15 for 0 <= x <= 225, without dividing.
inline int div255(int x) { return ((x + 1) + ((x + 1) >> 8)) >> 8; }
inline int div15(int x) { return (x * 0x8889) >> 19; }

// The pixel types: 32-bit A8R8G8B8 and 16-bit A4R4G4B4.
template <typename Pixel>
struct Format;
template <>
struct Format<uint32_t> {
  static constexpr int kMax = 255;
  static constexpr int kShift = 24;
  static constexpr int kBits = 8;
  static uint32_t rgbMask() { return 0xFFFFFF; }
};
template <>
struct Format<uint16_t> {
  static constexpr int kMax = 15;
  static constexpr int kShift = 12;
  static constexpr int kBits = 4;
  static uint32_t rgbMask() { return 0xFFF; }
};

// The alpha accumulation of the over tables: a + old * (max - a) / max.
template <typename Pixel>
inline int overOf(int old, int a) {
  return Format<Pixel>::kMax == 15 ? a + div15(old * (15 - a)) : a + div255(old * (255 - a));
}

// e + (b - e) * w / (kMax + 1) per channel.
template <typename Pixel>
uint32_t mixChannels(uint32_t e, uint32_t b, int w) {
  constexpr int bits = Format<Pixel>::kBits;
  constexpr int m = Format<Pixel>::kMax;
  uint32_t out = 0;
  for (int shift = 0; shift < 3 * bits; shift += bits) {
    const int ec = static_cast<int>((e >> shift) & m), bc = static_cast<int>((b >> shift) & m);
    out |= static_cast<uint32_t>(ec + (((bc - ec) * w) >> bits)) << shift;
  }
  return out;
}

}  // namespace

bool CString::renderGlyph(int code, bool mono) {
  if (!ftFace) return false;
  const FT_UInt index = FT_Get_Char_Index(ftFace, charCodeToUnicode(code));
  FT_Load_Glyph(ftFace, index, mono ? FT_LOAD_DEFAULT : FT_LOAD_NO_BITMAP);
  FT_GlyphSlot slot = ftFace->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&slot->outline, emboldenStrength[bold]);
  FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
  return true;
}

namespace {

// Advance of a glyph drawn without a face: blank at the fixed-pitch width.
int blankAdvance(const CString& t, int code) { return (code > 255 ? t.fontSize : t.fontSize / 2) + 2 * t.outline; }

// Coverage of bitmap pixel (c, r), 0..255, for gray and mono bitmaps.
inline int coverage(const FT_Bitmap& bm, int c, int r) {
  const uint8_t* row = bm.buffer + static_cast<long>(r) * bm.pitch;
  if (bm.pixel_mode == FT_PIXEL_MODE_MONO) return (row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
  return row[c];
}

template <typename Pixel>
int drawMono(CString& t, uint8_t* bits, int pitch, const GlyphImage& g, int x, int y, uint32_t edge, uint32_t body,
             bool useRamp) {
  const FT_Bitmap& bm = *g.bitmap;
  const int w = static_cast<int>(bm.width);
  const int left = x + t.outline + g.left;
  const int top = y + t.baseline - g.top + t.outline;
  int rows = std::min(top + static_cast<int>(bm.rows), y + t.fontSize + t.shadow + t.outline + 2) - top;
  if (w > 0 && rows > kGlyphMaskBytes / w) rows = kGlyphMaskBytes / w;
  if (w <= 0 || rows <= 0 || !bm.buffer) return g.left + w + 2 * t.outline;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < w; ++c) t.glyphMask[r * w + c] = coverage(bm, c, r) >= 128 ? 1 : 0;
  const int tw = t.targetWidth, th = t.targetHeight;
  auto rowAt = [&](int py) { return reinterpret_cast<Pixel*>(bits + static_cast<long>(py) * pitch); };
  const int sel = t.outline * 2 + t.shadow;
  const int lo = kMonoLo[sel], hi = kMonoHi[sel];
  if (hi >= lo) {
    // The squares of a run of set pixels join into one span per row.
    for (int r = 0; r < rows; ++r) {
      const uint8_t* mask = t.glyphMask + r * w;
      for (int c = 0; c < w;) {
        if (!mask[c]) {
          ++c;
          continue;
        }
        const int start = c;
        while (c < w && mask[c]) ++c;
        const int x0 = std::max(0, left + start + lo), x1 = std::min(tw - 1, left + c - 1 + hi);
        for (int py = std::max(0, top + r + lo); py <= std::min(th - 1, top + r + hi); ++py) {
          Pixel* p = rowAt(py);
          for (int px = x0; px <= x1; ++px) p[px] = static_cast<Pixel>(edge);
        }
      }
    }
  }
  for (int r = 0; r < rows; ++r) {
    const int py = top + r;
    if (py < 0 || py >= th) continue;
    Pixel* p = rowAt(py);
    const uint32_t colour = useRamp ? (static_cast<uint32_t>(t.ramp[clampRow(py - y)]) | (edge & ~Format<Pixel>::rgbMask())) : body;
    for (int c = 0; c < w; ++c) {
      const int px = left + c;
      if (t.glyphMask[r * w + c] && px >= 0 && px < tw) p[px] = static_cast<Pixel>(colour);
    }
  }
  return g.left + w + 2 * t.outline;
}

// The edge pass of one covered pixel: coverage accumulates at every offset of the shape.
template <typename Pixel, bool Checked>
inline void edgeAt(Pixel* p, int a, const int* offsets, const Offset* at, int count, uint32_t edge, int px, int py,
                   int tw, int th) {
  using F = Format<Pixel>;
  for (int k = 0; k < count; ++k) {
    if (Checked) {
      const int qx = px + at[k].dx, qy = py + at[k].dy;
      if (qx < 0 || qx >= tw || qy < 0 || qy >= th) continue;
    }
    Pixel& q = p[offsets[k]];
    const int old = static_cast<int>(q >> F::kShift);
    if (old == F::kMax) continue;  // full coverage stays full
    const int alpha = a == F::kMax ? F::kMax : overOf<Pixel>(old, a);
    q = static_cast<Pixel>((static_cast<uint32_t>(alpha) << F::kShift) | edge);
  }
}

template <typename Pixel>
int drawSmooth(CString& t, uint8_t* bits, int pitch, const GlyphImage& g, int x, int y, bool keepInside) {
  using F = Format<Pixel>;
  constexpr bool small = F::kMax == 15;
  const FT_Bitmap& bm = *g.bitmap;
  const int w = static_cast<int>(bm.width);
  int left = x + t.outline + g.left;
  int top = y + t.baseline - g.top + t.outline;
  if (keepInside) {
    left = t.outline + std::max(0, x + g.left);
    top = std::max(top, t.outline);
  }
  const int rowsEnd = std::min(top + static_cast<int>(bm.rows), y + t.fontSize + t.shadow + t.outline + 2);
  const int rows = rowsEnd - top;
  const int advance = g.left + w + 2 * t.outline;
  if (w <= 0 || rows <= 0 || !bm.buffer) return advance;
  const int tw = t.targetWidth, th = t.targetHeight;
  const int stride = pitch / static_cast<int>(sizeof(Pixel));
  const bool useRamp = t.gradient && t.color1 != t.color2;
  const uint32_t body = small ? static_cast<uint32_t>(t.c1_16) : static_cast<uint32_t>(t.color1) & 0xFFFFFF;
  const uint32_t edge = small ? static_cast<uint32_t>(t.c3_16) : static_cast<uint32_t>(t.color3) & 0xFFFFFF;
  Pixel* const origin = reinterpret_cast<Pixel*>(bits);
  // Coverage rows: a gray bitmap is read in place, anything else widened once.
  std::vector<uint8_t> widened;
  const uint8_t* src = bm.buffer;
  int srcPitch = bm.pitch;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) {
    widened.resize(static_cast<size_t>(w) * static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < w; ++c) widened[static_cast<size_t>(r * w + c)] = static_cast<uint8_t>(coverage(bm, c, r));
    src = widened.data();
    srcPitch = w;
  }
  auto rowOf = [&](int r) { return src + static_cast<long>(r) * srcPitch; };
  // Bitmap columns that land inside the target.
  const int c0 = std::max(0, -left), c1 = std::min(w, tw - left);
  const int sel = t.outline * 2 + t.shadow;
  if (sel != 0) {
    const EdgeShape& shape = kAaShapes[sel];
    int offsets[24];
    int minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
    for (int k = 0; k < shape.count; ++k) {
      offsets[k] = shape.at[k].dy * stride + shape.at[k].dx;
      minDx = std::min(minDx, shape.at[k].dx), maxDx = std::max(maxDx, shape.at[k].dx);
      minDy = std::min(minDy, shape.at[k].dy), maxDy = std::max(maxDy, shape.at[k].dy);
    }
    const bool inside = left + minDx >= 0 && top + minDy >= 0 && left + w - 1 + maxDx < tw && top + rows - 1 + maxDy < th;
    const Pixel full = static_cast<Pixel>((static_cast<uint32_t>(F::kMax) << F::kShift) | edge);
    for (int r = 0; r < rows; ++r) {
      const uint8_t* cov = rowOf(r);
      const int py = top + r;
      if (!inside) {
        // Near the target's edges each offset is checked and indexed from the origin.
        for (int c = 0; c < w; ++c) {
          const int a = small ? cov[c] >> 4 : cov[c];
          if (a == 0) continue;
          for (int k = 0; k < shape.count; ++k) {
            const int qx = left + c + shape.at[k].dx, qy = py + shape.at[k].dy;
            if (qx < 0 || qx >= tw || qy < 0 || qy >= th) continue;
            static const int kHere = 0;
            edgeAt<Pixel, false>(origin + static_cast<long>(qy) * stride + qx, a, &kHere, shape.at + k, 1, edge, 0, 0, tw,
                                 th);
          }
        }
        continue;
      }
      Pixel* const at = origin + static_cast<long>(py) * stride + left;
      // Full coverage is absorbing (over[old][max] = over[max][a] = max), so partly covered
      // pixels accumulate in their order and fully covered runs are filled afterwards.
      for (int c = 0; c < w; ++c) {
        const int a = small ? cov[c] >> 4 : cov[c];
        if (a == 0 || a == F::kMax) continue;
        edgeAt<Pixel, false>(at + c, a, offsets, shape.at, shape.count, edge, 0, 0, tw, th);
      }
      for (int c = 0; c < w;) {
        if ((small ? cov[c] >> 4 : cov[c]) != F::kMax) {
          ++c;
          continue;
        }
        const int start = c;
        while (c < w && (small ? cov[c] >> 4 : cov[c]) == F::kMax) ++c;
        for (int k = 0; k < shape.count; ++k) std::fill(at + start + offsets[k], at + c + offsets[k], full);
      }
    }
  }
  for (int r = 0; r < rows; ++r) {
    const int py = top + r;
    if (py < 0 || py >= th) continue;
    const uint8_t* cov = rowOf(r);
    Pixel* p = origin + static_cast<long>(py) * stride + left;
    const uint32_t b = useRamp ? static_cast<uint32_t>(t.ramp[clampRow(py - y)]) : body;
    if (sel == 0) {
      for (int c = c0; c < c1; ++c) {
        const int a = small ? cov[c] >> 4 : cov[c];
        if (a > 0) p[c] = static_cast<Pixel>((static_cast<uint32_t>(a) << F::kShift) | b);
      }
      continue;
    }
    for (int c = c0; c < c1; ++c) {
      const int a = small ? cov[c] >> 4 : cov[c];
      if (a == 0) continue;
      const int a0 = static_cast<int>(p[c] >> F::kShift);
      uint32_t out;
      if (a == F::kMax) {
        out = (static_cast<uint32_t>(F::kMax) << F::kShift) | b;
      } else if (a0 == 0) {
        out = (static_cast<uint32_t>(a) << F::kShift) | b;
      } else if (a0 == F::kMax) {
        out = (static_cast<uint32_t>(F::kMax) << F::kShift) | mixChannels<Pixel>(edge, b, a);
      } else {
        const int A = overOf<Pixel>(a0, a);
        const int share = small ? CString::divTable16[a][A] : CString::divBytes[a][A];
        out = (static_cast<uint32_t>(A) << F::kShift) | mixChannels<Pixel>(edge, b, share);
      }
      p[c] = static_cast<Pixel>(out);
    }
  }
  return advance;
}

}  // namespace

int composeGlyphMono32(CString& t, uint8_t* bits, int pitch, const GlyphImage& g, int x, int y) {
  return drawMono<uint32_t>(t, bits, pitch, g, x, y, (static_cast<uint32_t>(t.color3) & 0xFFFFFF) | 0xFF000000u,
                            (static_cast<uint32_t>(t.color1) & 0xFFFFFF) | 0xFF000000u, t.gradient && t.color1 != t.color2);
}
int composeGlyphMono16(CString& t, uint8_t* bits, int pitch, const GlyphImage& g, int x, int y) {
  return drawMono<uint16_t>(t, bits, pitch, g, x, y, static_cast<uint32_t>(t.c3_16) | 0xF000u,
                            static_cast<uint32_t>(t.c1_16) | 0xF000u, t.gradient && t.color1 != t.color2);
}
int composeGlyphAA32(CString& t, uint8_t* bits, int pitch, const GlyphImage& g, int x, int y) {
  return drawSmooth<uint32_t>(t, bits, pitch, g, x, y, true);
}
int composeGlyphAA16(CString& t, uint8_t* bits, int pitch, const GlyphImage& g, int x, int y) {
  return drawSmooth<uint16_t>(t, bits, pitch, g, x, y, false);
}

namespace {

GlyphImage slotImage(const CString& t) {
  const FT_GlyphSlot g = t.ftFace->glyph;
  return {&g->bitmap, g->bitmap_left, g->bitmap_top};
}

}  // namespace

int CString::DrawGlyphMono32(uint8_t* bits, int pitch, int code, int x, int y) {
  if (!renderGlyph(code, true)) return blankAdvance(*this, code);
  return composeGlyphMono32(*this, bits, pitch, slotImage(*this), x, y);
}

int CString::DrawGlyphMono16(uint8_t* bits, int pitch, int code, int x, int y) {
  if (!renderGlyph(code, true)) return blankAdvance(*this, code);
  return composeGlyphMono16(*this, bits, pitch, slotImage(*this), x, y);
}

int CString::DrawGlyphAA32(uint8_t* bits, int pitch, int code, int x, int y) {
  if (!renderGlyph(code, false)) return blankAdvance(*this, code);
  return composeGlyphAA32(*this, bits, pitch, slotImage(*this), x, y);
}

int CString::DrawGlyphAA16(uint8_t* bits, int pitch, int code, int x, int y) {
  if (!renderGlyph(code, false)) return blankAdvance(*this, code);
  return composeGlyphAA16(*this, bits, pitch, slotImage(*this), x, y);
}

int CString::GlyphWidth(int code) {
  if (code == 0x20) return fontSize / 2;
  if (code == 0x3000 || code == 0x8140) return fontSize;
  if (!renderGlyph(code, false)) return blankAdvance(*this, code);
  const FT_GlyphSlot g = ftFace->glyph;
  return g->bitmap_left + static_cast<int>(g->bitmap.width) + 2 * outline;
}

void CString::SetPixelSize() {
  if (!ftFace) return;
  if (FT_Set_Pixel_Sizes(ftFace, 0, static_cast<FT_UInt>(std::max(fontSize, 1))) != 0) {
    reportError(std::string("FT_Set_Pixel_Sizes ") + fontName + "," + std::to_string(fontSize));
    return;
  }
  const long upem = ftFace->units_per_EM > 0 ? ftFace->units_per_EM : 1;
  baseline = static_cast<int>((upem - 1 + static_cast<long>(ftFace->size->metrics.y_ppem) * ftFace->ascender) / upem);
  // The tallest glyphs plus their outline must start inside the cell.
  renderGlyph(0xE98A, false);
  const int top = ftFace->glyph->bitmap_top;
  const int d = outline + baseline - top;
  if (d < 0) {
    baseline = top - outline;
  } else if (d >= 2) {
    baseline = top - outline + 2;
  }
}
