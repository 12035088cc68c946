// The glyph rasterisers: FreeType renders a glyph, and its body, shadow and outline are
// composed into a 32-bit (A8R8G8B8) or 16-bit (A4R4G4B4) bitmap. Every write is clipped
// to the target (targetWidth x targetHeight) and the mask to glyphMask.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/dbcs.h"
#include "runtime/log.h"
#include "text/glyph_compose.h"
#include "text/glyph_lanes.h"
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

// x / 15 for 0 <= x <= 225 without dividing.
inline int div15(int x) { return (x * 0x8889) >> 19; }

// The pixel types: 32-bit A8R8G8B8 and 16-bit A4R4G4B4.
template <typename Pixel>
struct Format;
template <>
struct Format<uint32_t> {
  static constexpr int kMax = 255;
  static constexpr int kShift = 24;
  static uint32_t rgbMask() { return 0xFFFFFF; }
};
template <>
struct Format<uint16_t> {
  static constexpr int kMax = 15;
  static constexpr int kShift = 12;
  static uint32_t rgbMask() { return 0xFFF; }
};

// e + (b - e) * w / 16 per channel of a 16-bit colour, rounded down.
uint32_t mix16(uint32_t e, uint32_t b, int w) {
  uint32_t out = 0;
  for (int shift = 0; shift < 12; shift += 4) {
    const int ec = static_cast<int>((e >> shift) & 15), bc = static_cast<int>((b >> shift) & 15);
    out |= static_cast<uint32_t>(ec + (((bc - ec) * w) >> 4)) << shift;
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

// Coverage rows of the edge pass as transparencies (max - coverage, max = 255 or 15), with
// kPad fully clear pixels on either side so the vector kernels read whole blocks around
// any covered pixel, and each row's first and last covered column (first > last for an
// empty row).
constexpr int kPad = 80;
struct Coverage {
  std::vector<uint16_t> clear;
  std::vector<int> first, last;
  int pitch = 0;
  const uint16_t* row(int r) const {
    return clear.data() + static_cast<size_t>(r) * static_cast<size_t>(pitch) + kPad;
  }
};

// Scratch of the anti-aliased rasterisers, kept between glyphs and grown when a glyph needs
// more: mono bitmaps widened to bytes, the coverage, and of the edge pass the transparencies
// over the glyph's box, its blocks with their box rows, and copies of the blocks that end
// the rows.
std::vector<uint8_t> g_widened;
Coverage g_coverage;
std::vector<uint16_t> g_edgeClear;
std::vector<EdgeBlock> g_edgeBlocks;
struct BlockPlace {
  int vb, ub, count;  // box row, first box column, pixels of the row in the block
};
std::vector<BlockPlace> g_edgePlaces;
std::vector<uint32_t> g_edgeTails;

// Coverage (bytes 0..255, rows `pitch` apart) of an edge pass into the target's range.
template <typename Pixel>
void loadCoverage(const uint8_t* src, int srcPitch, int w, int rows) {
  constexpr int max = Format<Pixel>::kMax, shift = max == 15 ? 4 : 0;
  Coverage& cv = g_coverage;
  cv.pitch = w + 2 * kPad;
  // One more row, all clear: what reaches a box row where no source row does.
  const size_t size = static_cast<size_t>(cv.pitch) * static_cast<size_t>(rows + 1);
  if (cv.clear.size() < size) cv.clear.resize(size);
  std::fill(cv.clear.begin() + static_cast<long>(cv.pitch) * rows, cv.clear.begin() + static_cast<long>(size),
            static_cast<uint16_t>(max));
  cv.first.resize(static_cast<size_t>(rows));
  cv.last.resize(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    const uint8_t* in = src + static_cast<long>(r) * srcPitch;
    uint16_t* out = cv.clear.data() + static_cast<size_t>(r) * static_cast<size_t>(cv.pitch) + kPad;
    std::fill(out - kPad, out, static_cast<uint16_t>(max));
    for (int c = 0; c < w; ++c) out[c] = static_cast<uint16_t>(max - (in[c] >> shift));
    std::fill(out + w, out + w + kPad, static_cast<uint16_t>(max));
    // The covered span, found eight source bytes at a time.
    constexpr uint64_t counted = shift ? 0xF0F0F0F0F0F0F0F0u : ~uint64_t{0};
    auto eight = [&](int c) {
      uint64_t word;
      std::memcpy(&word, in + c, sizeof word);
      return word & counted;
    };
    int first = 0, last = w - 1;
    while (first + 8 <= w && !eight(first)) first += 8;
    while (first < w && out[first] == max) ++first;
    while (last - 7 > first && !eight(last - 7)) last -= 8;
    while (last >= first && out[last] == max) --last;
    cv.first[static_cast<size_t>(r)] = first;
    cv.last[static_cast<size_t>(r)] = last;
  }
}

// The edge pass: every covered pixel p adds its coverage at p + offset for each offset of the
// shape, in source order (rows, then columns). The pass runs a whole row of the glyph's box at
// a time: its transparencies take the coverage of each source row and offset that reaches
// them, source rows in order (dy descending) and, as a pixel reached from one row through two
// offsets gets the smaller dx's contribution later (it comes from the pixel further right),
// offsets by dx descending. Every pixel reached by coverage takes the edge colour with the
// accumulated alpha, an opaque one too (an earlier glyph's body under this glyph's edge). A
// pixel clear before is reached exactly when its transparency dropped; for the others the
// largest coverage reaching them is looked up.
template <typename Pixel>
void edgePass(Pixel* origin, int stride, int tw, int th, int w, int rows, int left, int top, const EdgeShape& shape,
              uint32_t edge) {
  using F = Format<Pixel>;
  Offset order[24] = {};
  std::copy(shape.at, shape.at + shape.count, order);
  std::sort(order, order + shape.count, [](Offset a, Offset b) { return a.dy != b.dy ? a.dy > b.dy : a.dx > b.dx; });
  const int n = shape.count;
  int minDx = 0, maxDx = 0;
  for (int k = 0; k < n; ++k) minDx = std::min(minDx, order[k].dx), maxDx = std::max(maxDx, order[k].dx);
  const int minDy = std::min(0, order[n - 1].dy), maxDy = std::max(0, order[0].dy);
  // The offsets in runs of one dy (source rows in order), each run's dx descending.
  EdgeRuns runs;
  int runDy[8];
  for (int k = 0; k < n; ++k) {
    if (k == 0 || order[k].dy != order[k - 1].dy) {
      runDy[runs.runs] = order[k].dy;
      runs.begin[runs.runs++] = k;
    }
    runs.end[runs.runs - 1] = k + 1;
    runs.shift[k] = order[k].dx - minDx;
  }
  // The box: glyph columns minDx..w - 1 + maxDx and rows minDy..rows - 1 + maxDy; box pixel
  // (ub, vb) lies at target (left + minDx + ub, top + minDy + vb).
  const int boxW = w + maxDx - minDx, boxH = rows + maxDy - minDy;
  const GlyphLanes& kernels = glyphLanes();
  const int lanes = kernels.width, planePitch = boxW + lanes;
  const size_t planeSize = static_cast<size_t>(planePitch) * static_cast<size_t>(boxH);
  if (g_edgeClear.size() < planeSize) g_edgeClear.resize(planeSize);
  if (g_edgeTails.size() < static_cast<size_t>(boxH * lanes)) g_edgeTails.resize(static_cast<size_t>(boxH * lanes));
  const size_t blocks = static_cast<size_t>(boxH) * static_cast<size_t>(boxW / lanes + 1);
  if (g_edgeBlocks.size() < blocks) g_edgeBlocks.resize(blocks), g_edgePlaces.resize(blocks);
  int count = 0;
  const Coverage& cv = g_coverage;
  const uint16_t* const blank = cv.row(rows);
  const int ubLo = std::max(0, -(left + minDx)), ubHi = std::min(boxW - 1, tw - 1 - (left + minDx));
  // Every box row inside the target: the source rows reaching it and the columns they reach.
  for (int vb = 0; vb < boxH; ++vb) {
    const int ty = top + minDy + vb;
    if (ty < 0 || ty >= th) continue;
    const uint16_t* from[8];
    int first = INT32_MAX, last = INT32_MIN, firstRun = runs.runs, lastRun = 0;
    for (int g = 0; g < runs.runs; ++g) {
      from[g] = blank;
      const int r = vb + minDy - runDy[g];
      if (r < 0 || r >= rows) continue;
      const int f = cv.first[static_cast<size_t>(r)], l = cv.last[static_cast<size_t>(r)];
      if (f > l) continue;
      from[g] = cv.row(r);
      first = std::min(first, f + runs.shift[runs.end[g] - 1]);
      last = std::max(last, l + runs.shift[runs.begin[g]]);
      firstRun = std::min(firstRun, g);
      lastRun = g + 1;
    }
    first = std::max(first, ubLo);
    last = std::min(last, ubHi);
    if (first > last) continue;
    Pixel* const p = origin + static_cast<long>(ty) * stride + left + minDx;
    for (int ub = first; ub <= last; ub += lanes, ++count) {
      EdgeBlock& b = g_edgeBlocks[static_cast<size_t>(count)];
      const int pixels = std::min(lanes, last + 1 - ub);
      b.pixels = p + ub;
      if (pixels < lanes) {
        // The row's last pixels through a block padded with empty pixels.
        Pixel* tail = reinterpret_cast<Pixel*>(g_edgeTails.data() + static_cast<size_t>(vb * lanes));
        for (int i = 0; i < lanes; ++i) tail[i] = i < pixels ? p[ub + i] : Pixel{0};
        b.pixels = tail;
      }
      b.clear = g_edgeClear.data() + static_cast<size_t>(vb) * static_cast<size_t>(planePitch) + ub;
      for (int g = 0; g < runs.runs; ++g) b.from[g] = from[g] + ub;
      b.first = firstRun;
      b.last = lastRun;
      g_edgePlaces[static_cast<size_t>(count)] = {vb, ub, pixels};
    }
  }
  if constexpr (sizeof(Pixel) == 4) {
    kernels.edge32(g_edgeBlocks.data(), count, runs, edge);
  } else {
    kernels.edge16(g_edgeBlocks.data(), count, runs, edge);
  }
  // Row ends back from their copies, and the blocks that held pixels pixel by pixel. The
  // largest coverage reaching box pixel (ub, vb).
  auto most = [&](int ub, int vb) {
    int m = 0;
    for (int k = 0; k < n; ++k) {
      const int c = ub + minDx - order[k].dx, r = vb + minDy - order[k].dy;
      if (c >= 0 && c < w && r >= 0 && r < rows) m = std::max(m, F::kMax - cv.row(r)[c]);
    }
    return m;
  };
  for (int i = 0; i < count; ++i) {
    const EdgeBlock& b = g_edgeBlocks[static_cast<size_t>(i)];
    const BlockPlace at = g_edgePlaces[static_cast<size_t>(i)];
    Pixel* const p = origin + static_cast<long>(top + minDy + at.vb) * stride + left + minDx + at.ub;
    const Pixel* const pixels = static_cast<const Pixel*>(b.pixels);
    if (pixels != p)
      for (int j = 0; j < at.count; ++j) p[j] = pixels[j];
    if (!b.held) continue;
    for (int j = 0; j < at.count; ++j) {
      const int old = static_cast<int>(p[j] >> F::kShift), alpha = F::kMax - b.clear[j];
      if (old == 0) {
        if (alpha == 0) continue;
      } else {
        if (most(at.ub + j, at.vb) == 0) continue;
      }
      p[j] = static_cast<Pixel>((static_cast<uint32_t>(alpha) << F::kShift) | edge);
    }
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
  const int sel = t.outline * 2 + t.shadow;
  // Coverage bytes: a gray bitmap's own, anything else widened.
  const uint8_t* src = bm.buffer;
  int srcPitch = bm.pitch;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) {
    if (g_widened.size() < static_cast<size_t>(w) * static_cast<size_t>(rows)) g_widened.resize(static_cast<size_t>(w) * static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < w; ++c) g_widened[static_cast<size_t>(r * w + c)] = static_cast<uint8_t>(coverage(bm, c, r));
    src = g_widened.data();
    srcPitch = w;
  }
  constexpr int shift = small ? 4 : 0;
  // Bitmap columns that land inside the target.
  const int c0 = std::max(0, -left), c1 = std::min(w, tw - left);
  if (sel != 0) {
    const EdgeShape& shape = kAaShapes[sel];
    loadCoverage<Pixel>(src, srcPitch, w, rows);
    edgePass<Pixel>(origin, stride, tw, th, w, rows, left, top, shape, edge);
  }
  for (int r = 0; r < rows; ++r) {
    const int py = top + r;
    if (py < 0 || py >= th) continue;
    const uint8_t* cov = src + static_cast<long>(r) * srcPitch;
    Pixel* p = origin + static_cast<long>(py) * stride + left;
    const uint32_t b = useRamp ? static_cast<uint32_t>(t.ramp[clampRow(py - y)]) : body;
    if (sel == 0) {
      // A select rather than a branch: the compiler runs it in vector lanes.
      for (int c = c0; c < c1; ++c) {
        const int a = cov[c] >> shift;
        p[c] = a > 0 ? static_cast<Pixel>((static_cast<uint32_t>(a) << F::kShift) | b) : p[c];
      }
      continue;
    }
    if constexpr (!small) {
      if (c1 > c0) glyphLanes().body32(p + c0, cov + c0, c1 - c0, b, edge);
    } else {
      for (int c = c0; c < c1; ++c) {
        const int a = cov[c] >> shift;
        if (a == 0) continue;
        const int a0 = static_cast<int>(p[c] >> F::kShift);
        uint32_t out;
        if (a == F::kMax) {
          out = (static_cast<uint32_t>(F::kMax) << F::kShift) | b;
        } else if (a0 == 0) {
          out = (static_cast<uint32_t>(a) << F::kShift) | b;
        } else if (a0 == F::kMax) {
          out = (static_cast<uint32_t>(F::kMax) << F::kShift) | mix16(edge, b, a);
        } else {
          const int A = a + div15(a0 * (15 - a));
          out = (static_cast<uint32_t>(A) << F::kShift) | mix16(edge, b, CString::divTable16[a][A]);
        }
        p[c] = static_cast<Pixel>(out);
      }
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
  if (!ftFace) return blankAdvance(*this, code);
  // A glyph measured before at this scale is not rendered again (ruby readings are measured
  // and then drawn unsmoothed, string sprites measured and then drawn).
  const WidthKey key{ftFace, ftFace->size->metrics.x_scale, ftFace->size->metrics.y_scale, emboldenStrength[bold]};
  if (!(key == widthKey)) {
    widths.clear();
    widthKey = key;
  }
  const FT_UInt index = FT_Get_Char_Index(ftFace, charCodeToUnicode(code));
  if (const auto it = widths.find(index); it != widths.end()) return it->second + 2 * outline;
  renderGlyph(code, false);
  const FT_GlyphSlot g = ftFace->glyph;
  const int width = g->bitmap_left + static_cast<int>(g->bitmap.width);
  widths.emplace(index, width);
  return width + 2 * outline;
}

void CString::forgetWidths() {
  widths.clear();
  widthKey = {};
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
