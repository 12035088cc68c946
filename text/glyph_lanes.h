// The vector kernels of the anti-aliased rasterisers, built for three register widths
// (SSE2, AVX2, AVX-512) and chosen once from the processor. Every width gives the same
// integers; only the number of pixels per step differs.
#pragma once
#include <cstdint>

// The edge pass over a glyph's box runs block by block: `width` pixels of one box row. Every
// box row takes the same runs of offsets: one run per source row offset (dy), in source order,
// and run g's offsets shift[begin[g]..end[g]) (box column - glyph column, dx descending).
struct EdgeRuns {
  int runs = 0;
  int begin[8], end[8];
  int shift[24];
};

// One block: from[g][-shift] is the transparency (max - coverage) that reaches the block's
// first pixel through an offset of run g (a row of clear pixels where nothing does), readable
// 72 columns either side; only runs first..last-1 can reach it.
struct EdgeBlock {
  void* pixels;     // the block's pixels (32- or 16-bit)
  uint16_t* clear;  // their transparencies after the pass
  const uint16_t* from[8];
  int first, last;
  bool held;  // set by the pass: a pixel of the block held anything before
};

// The edge pass over n blocks: each pixel's transparency (max - alpha) takes the runs' sources
// in order, t = ceil(t * source / max), into clear. Blocks that were all zero take the edge
// colour with the accumulated alpha where it is not 0; the others are left as they were, with
// held set, for the caller.
using EdgeBlocks = void (*)(EdgeBlock* blocks, int n, const EdgeRuns& runs, uint32_t edge);

// Blends a body row of 32-bit pixels p[0..n) with coverage cov[0..n) over what the edge pass
// left (the rules of drawSmooth's body pass, edge colour `edge`, body colour `body`).
using BodyBlend32 = void (*)(uint32_t* p, const uint8_t* cov, int n, uint32_t body, uint32_t edge);

struct GlyphLanes {
  int width;  // pixels per edge block: 8, 16 or 32
  EdgeBlocks edge32, edge16;
  BodyBlend32 body32;
};

// The kernels in use: the widest the processor runs, until useGlyphLanes picks others.
const GlyphLanes& glyphLanes();
// Picks the kernels of the given width (8, 16, 32) when the processor runs them; false
// otherwise, and nothing changes.
bool useGlyphLanes(int width);
