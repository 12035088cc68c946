// Sums and averages shared by the blur and the mosaic.
#pragma once
#include <cstdint>

// The four sums a pixel adds: blue, green, red, alpha (colour premultiplied when weighted).
inline void contribution(uint32_t v, bool weighted, uint32_t out[4]) {
  uint32_t a = v >> 24;
  if (!weighted) {
    out[0] = v & 0xFF;
    out[1] = (v >> 8) & 0xFF;
    out[2] = (v >> 16) & 0xFF;
    out[3] = a;
    return;
  }
  uint32_t w = a + (a >> 7);
  out[0] = ((v & 0xFF) * w) >> 8;
  out[1] = (((v >> 8) & 0xFF) * w) >> 8;
  out[2] = (((v >> 16) & 0xFF) * w) >> 8;
  out[3] = a;
}


// Average of a sum over n pixels: the small kernels (area below 256) multiply by 65536 / n,
// the large ones divide.
uint32_t averageOfSum(uint64_t s, uint32_t n, bool small);
// Packs four averages (blue, green, red, alpha) into a pixel; weighted colours are divided
// back by the alpha when `divide` is set (blur), kept as they are otherwise (mosaic).
uint32_t pixelOfAverages(const uint32_t avg[4], bool weighted, bool divide);
