// Box blur: every pixel becomes the average of the box around it, clipped to the image.
// 24-bit images average all four bytes; others weight the colour by alpha.
#include "images/blur.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "images/blend.h"
#include "images/image.h"
#include "images/image_ops_messages.h"
#include "images/blur_average.h"


int blurImage(Image* image, int rx, int ry) {
  if (!image || !image->pixels) {
    imageOpMessage("-BLR: ", kImageCannotRead);
    return 0;
  }
  if (rx < 0 || ry < 0) return 0;
  ensureAlphaTables();
  int w = image->width, h = image->height;
  bool weighted = image->bits != 24;
  bool small = (2LL * rx + 1) * (2LL * ry + 1) < 256;
  std::vector<uint32_t> source(image->pixels, image->pixels + image->pixelCount);
  std::vector<uint64_t> columns(static_cast<size_t>(w) * 4, 0);
  std::vector<uint64_t> prefix(static_cast<size_t>(w + 1) * 4, 0);
  auto addRow = [&](int row, int sign) {
    const uint32_t* p = source.data() + static_cast<size_t>(row) * w;
    uint32_t c[4];
    for (int x = 0; x < w; ++x) {
      contribution(p[x], weighted, c);
      for (int k = 0; k < 4; ++k)
        columns[x * 4 + k] += sign > 0 ? c[k] : -static_cast<uint64_t>(c[k]);
    }
  };
  for (int r = 0; r <= ry && r < h; ++r) addRow(r, 1);
  for (int y = 0; y < h; ++y) {
    int top = y - ry < 0 ? 0 : y - ry;
    int bottom = y + ry >= h ? h - 1 : y + ry;
    uint32_t rowsN = static_cast<uint32_t>(bottom - top + 1);
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 4; ++k) prefix[(x + 1) * 4 + k] = prefix[x * 4 + k] + columns[x * 4 + k];
    uint32_t* out = image->pixels + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      int left = x - rx < 0 ? 0 : x - rx;
      int right = x + rx >= w ? w - 1 : x + rx;
      uint32_t n = rowsN * static_cast<uint32_t>(right - left + 1);
      uint32_t avg[4];
      for (int k = 0; k < 4; ++k)
        avg[k] = averageOfSum(prefix[(right + 1) * 4 + k] - prefix[left * 4 + k], n, small);
      out[x] = pixelOfAverages(avg, weighted, true);
    }
    if (y - ry >= 0) addRow(y - ry, -1);
    if (y + ry + 1 < h) addRow(y + ry + 1, 1);
  }
  return 1;
}


// Average of a sum over n pixels: the small kernels multiply by 65536 / n, the large divide.
uint32_t averageOfSum(uint64_t s, uint32_t n, bool small) {
  uint64_t h = n >> 1;
  if (small) return static_cast<uint32_t>(((s + h) * (65536u / n)) >> 16);
  return static_cast<uint32_t>((s + h) / n);
}

// Packs four averages into a pixel; weighted colours are divided back by the alpha when
// `divide` is set (blur), kept premultiplied otherwise (mosaic).
uint32_t pixelOfAverages(const uint32_t avg[4], bool weighted, bool divide) {
  uint32_t a = avg[3] & 0xFF;
  uint32_t c[3];
  for (int k = 0; k < 3; ++k)
    c[k] = weighted && divide ? g_alphaDivideTable[a * 256 + (avg[k] & 0xFF)] : avg[k] & 0xFF;
  return a << 24 | c[2] << 16 | c[1] << 8 | c[0];
}

