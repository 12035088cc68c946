// Mosaic: every tile (cut at the image edge) filled with its average pixel.
#include "images/mosaic.h"

#include <algorithm>

#include "images/blur_average.h"
#include "images/image.h"
#include "images/image_ops_messages.h"

int mosaicImage(Image* image, int tileWidth, int tileHeight) {
  if (!image || !image->pixels) {
    imageOpMessage("-BLR: ", kImageCannotRead);
    return 0;
  }
  // A zero tile side leaves the image untouched and reports success. A negative side is refused
  // with 0.
  if (tileWidth == 0 || tileHeight == 0) return 1;
  if (tileWidth < 0 || tileHeight < 0) return 0;
  int w = image->width, h = image->height;
  // Any image that is not 24-bit has its pixels passed to contribution and pixelOfAverages with
  // weighting on.
  bool weighted = image->bits != 24;
  // The product is taken in 64 bits so large tile sides cannot overflow. A tile of under 256
  // pixels, such as 15 x 16, sets the small flag passed to averageOfSum.
  bool small = static_cast<long long>(tileWidth) * tileHeight < 256;
  for (int ty = 0; ty < h; ty += tileHeight) {
    // Tiles are cut at the bottom edge. With height 10 and tiles 4 high, the last row of tiles
    // starts at 8 and is 2 high.
    int th = std::min(tileHeight, h - ty);
    for (int tx = 0; tx < w; tx += tileWidth) {
      int tw = std::min(tileWidth, w - tx);
      uint64_t sums[4] = {0, 0, 0, 0};
      uint32_t c[4];
      for (int y = ty; y < ty + th; ++y)
        for (int x = tx; x < tx + tw; ++x) {
          contribution(image->pixels[static_cast<size_t>(y) * w + x], weighted, c);
          for (int k = 0; k < 4; ++k) sums[k] += c[k];
        }
      // tw and th are at least 1 here, so n is never zero.
      uint32_t n = static_cast<uint32_t>(tw * th), avg[4];
      for (int k = 0; k < 4; ++k) avg[k] = averageOfSum(sums[k], n, small);
      uint32_t v = pixelOfAverages(avg, weighted, false);
      for (int y = ty; y < ty + th; ++y)
        for (int x = tx; x < tx + tw; ++x) image->pixels[static_cast<size_t>(y) * w + x] = v;
    }
  }
  return 1;
}
