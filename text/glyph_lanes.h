// The vector kernels of the anti-aliased rasterisers, built for three register widths
// (SSE2, AVX2, AVX-512) and chosen once from the processor. Every width gives the same
// integers; only the number of pixels per step differs.
#pragma once
#include <cstdint>

// What reaches one row of a glyph's box in the edge pass: the covered source rows whose
// offsets land in it, in source order. Run g's offsets are shift[begin[g]..end[g]) (box
// column - glyph column, dx - the shape's least dx, descending): row[g][ub - shift] is the
// transparency (max - coverage) that reaches box column ub through that offset. A run reaches
// box columns lo[g]..hi[g]; its row is readable 72 columns either side of them.
struct EdgeSources {
  int runs = 0;
  const uint16_t* row[8];
  int lo[8], hi[8], begin[8], end[8];
  int shift[24];
};

// The edge pass over one row of a glyph's box, pixels p[first..last] (box columns): each
// pixel's transparency (max - alpha) takes the sources in order, t = ceil(t * source / max),
// into clear[first..last]. Blocks of `width` pixels from first on that were all zero take
// the edge colour with the accumulated alpha where it is not 0; the others are left as they
// were and flagged in held[block] for the caller.
template <typename Pixel>
using EdgeRow = void (*)(Pixel* p, uint16_t* clear, int first, int last, const EdgeSources& sources, uint32_t edge,
                         uint8_t* held);

// Blends a body row of 32-bit pixels p[0..n) with coverage cov[0..n) over what the edge pass
// left (the rules of drawSmooth's body pass, edge colour `edge`, body colour `body`).
using BodyBlend32 = void (*)(uint32_t* p, const uint8_t* cov, int n, uint32_t body, uint32_t edge);

struct GlyphLanes {
  int width;  // pixels per edge block: 8, 16 or 32
  EdgeRow<uint32_t> edge32;
  EdgeRow<uint16_t> edge16;
  BodyBlend32 body32;
};

// The kernels in use: the widest the processor runs, until useGlyphLanes picks others.
const GlyphLanes& glyphLanes();
// Picks the kernels of the given width (8, 16, 32) when the processor runs them; false
// otherwise, and nothing changes.
bool useGlyphLanes(int width);
