// The vector kernels of the anti-aliased rasterisers, built for three register widths
// (SSE2, AVX2, AVX-512) and chosen once from the processor. Every width gives the same
// integers; only the number of pixels per step differs.
#pragma once
#include <cstdint>

// One source of the edge fold: row[ub] is the transparency (max - coverage) that reaches
// box column ub through one offset; it can differ from "clear" only for ub in lo..hi. The
// row is readable from lo - 64 to hi + 64.
struct EdgeSource {
  const uint16_t* row;
  int lo, hi;
};

// Folds the sources, in the order given, into the transparencies clear[first..last]:
// t = ceil(t * source / max) per pixel. clear is writable up to last + 31; the lanes past
// last take any value.
using EdgeFold = void (*)(uint16_t* clear, int first, int last, const EdgeSource* sources, int n);

// Blends a body row of 32-bit pixels p[0..n) with coverage cov[0..n) over what the edge pass
// left (the rules of drawSmooth's body pass, edge colour `edge`, body colour `body`).
using BodyBlend32 = void (*)(uint32_t* p, const uint8_t* cov, int n, uint32_t body, uint32_t edge);

struct GlyphLanes {
  int width;  // 16-bit lanes per edge step: 8, 16 or 32
  EdgeFold fold255, fold15;
  BodyBlend32 body32;
};

// The kernels in use: the widest the processor runs, until useGlyphLanes picks others.
const GlyphLanes& glyphLanes();
// Picks the kernels of the given width (8, 16, 32) when the processor runs them; false
// otherwise, and nothing changes.
bool useGlyphLanes(int width);
