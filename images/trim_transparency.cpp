// Tidying the colour under fully transparent pixels: clearing it, or spreading the
// neighbouring colours into it (so filtering and scaling see no stray colours).
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "images/composite.h"
#include "images/image.h"
#include "images/image_ops_messages.h"
#include "images/trim.h"

namespace {

// Clears transparent pixels with no visible pixel within n (a square) around them.
void clearFarTransparent(Image* image, int n) {
  int w = image->width, h = image->height;
  // Counts of visible pixels, summed over the rectangle above and left of each corner.
  std::vector<int64_t> sum(static_cast<size_t>(w + 1) * (h + 1), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      sum[(y + 1) * static_cast<size_t>(w + 1) + x + 1] =
          sum[y * static_cast<size_t>(w + 1) + x + 1] + sum[(y + 1) * static_cast<size_t>(w + 1) + x] -
          sum[y * static_cast<size_t>(w + 1) + x] +
          ((image->pixels[static_cast<size_t>(y) * w + x] >> 24) != 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t& p = image->pixels[static_cast<size_t>(y) * w + x];
      if ((p >> 24) != 0 || p == 0) continue;
      int x0 = std::max(0, x - n), x1 = std::min(w - 1, x + n);
      int y0 = std::max(0, y - n), y1 = std::min(h - 1, y + n);
      size_t W = static_cast<size_t>(w + 1);
      int64_t visible = sum[(y1 + 1) * W + x1 + 1] - sum[y0 * W + x1 + 1] -
                        sum[(y1 + 1) * W + x0] + sum[y0 * W + x0];
      if (visible == 0) p = 0;
    }
}

// One spreading pass: zero pixels of `write` take the first coloured neighbour of `read`
// (below, right, left, above).
void spreadPass(const uint32_t* read, uint32_t* write, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t i = static_cast<size_t>(y) * w + x;
      if (write[i] != 0) continue;
      uint32_t c = 0;
      if (y + 1 < h && (c = read[i + w] & 0xFFFFFF)) {
      } else if (x + 1 < w && (c = read[i + 1] & 0xFFFFFF)) {
      } else if (x > 0 && (c = read[i - 1] & 0xFFFFFF)) {
      } else if (y > 0 && (c = read[i - w] & 0xFFFFFF)) {
      }
      write[i] = c;
    }
}

}  // namespace

int DurtyTransparency(Image* image, int n) {
  if (!image || !image->pixels) {
    imageOpMessage("-DTP: ", kImageCannotRead);
    return 0;
  }
  if (image->bits != 32) return 1;
  uint32_t* p = image->pixels;
  int count = image->pixelCount;
  bool opaque = true;
  for (int i = 0; i < count && opaque; ++i) opaque = (p[i] >> 24) == 255;
  if (opaque) {
    image->bits = 24;
    return 1;
  }
  if (n > 0) {
    clearFarTransparent(image, n);
    return 1;
  }
  for (int i = 0; i < count; ++i)
    if ((p[i] >> 24) == 0) p[i] = 0;
  if (n == 0) return 1;
  Image* copy = nullptr;
  if (!copyImage(&copy, image)) return 1;
  int passes = -n;
  bool wroteCopy = false;
  for (int k = 0; k < passes; ++k) {
    wroteCopy = (k % 2) == 0;
    if (wroteCopy)
      spreadPass(image->pixels, copy->pixels, image->width, image->height);
    else
      spreadPass(copy->pixels, image->pixels, image->width, image->height);
  }
  if (wroteCopy) std::swap(image->pixels, copy->pixels);
  freeImage(&copy);
  return 1;
}
