// Trimming the transparent margins of an image.
#include "images/trim.h"

#include <algorithm>

#include "images/clip.h"
#include "images/image.h"
#include "images/image_ops_messages.h"

namespace {

// Grows a span so its size is a multiple of align; only 2 and 4 change anything. For 4, remainders
// 1 and 2 also move the start back one, so the widening falls on both sides: size 5 at 10 becomes
// size 8 at 9.
void alignSpan(int align, int* start, int* size) {
  if (align == 2) {
    if (*size % 2) *size += 1;
  } else if (align == 4) {
    switch (*size % 4) {
      case 1: *size += 3; *start -= 1; break;
      case 2: *size += 2; *start -= 1; break;
      case 3: *size += 1; break;
    }
  }
}

}  // namespace

int trimmingImage(Image** target, const Image* source, int sides, int symmetric, int align) {
  if (!source || !source->pixels) {
    imageOpMessage("-TRM: ", kImageCannotRead);
    return 0;
  }
  int width = source->width, height = source->height;
  // Minimums start past the image and maximums at 0, so if no pixel has nonzero alpha a top trim
  // sets y to height and h below 1, which the clamps after each axis reset to 0 and 1.
  int minX = width, minY = height, maxX = 0, maxY = 0;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = source->pixels + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x)
      if (row[x] >> 24) {
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
      }
  }
  int x = 0, y = 0, w = width, h = height;
  // Symmetric trimming takes the smaller margin from both ends: height 10 with visible rows 2 to 6
  // has margins 2 and 3, giving y 2 and h 6.
  if ((symmetric & 1) && (sides & 3) == 3) {
    int m = std::min(minY, height - 1 - maxY);
    y = m;
    h -= 2 * m;
  } else {
    if (sides & 1) {
      y = minY;
      h -= minY;
    }
    if (sides & 2) h -= height - 1 - maxY;
  }
  if (y >= height) y = 0;
  if (h < 1) h = 1;
  if ((symmetric & 2) && (sides & 12) == 12) {
    int m = std::min(minX, width - 1 - maxX);
    x = m;
    w -= 2 * m;
  } else {
    if (sides & 4) {
      x = minX;
      w -= minX;
    }
    if (sides & 8) w -= width - 1 - maxX;
  }
  if (x >= width) x = 0;
  if (w < 1) w = 1;
  alignSpan(align, &x, &w);
  alignSpan(align, &y, &h);
  return clippingImage(target, source, x, y, w, h);
}

int trimmingImage2(Image** image, int sides, int symmetric, int align) {
  Image* result = nullptr;
  if (!trimmingImage(&result, image ? *image : nullptr, sides, symmetric, align)) return 0;
  freeImage(image);
  *image = result;
  return 1;
}
