// Cutting a rectangle out of an image into a target record.
#include "images/clip.h"

#include <algorithm>
#include <cstring>

#include "images/image.h"
#include "images/image_ops_limits.h"
#include "images/image_ops_messages.h"

// Only width and height are compared, so a kept target retains its own bits and its old pixels,
// and the caller must overwrite or clear them.
bool prepareTargetImage(Image** target, int width, int height, int bits) {
  if (*target && (*target)->width == width && (*target)->height == height) return true;
  // Sizes beyond what any decoder accepts are treated as a failed allocation.
  if (!decodeSizeAllowed(width, height)) return false;
  freeImage(target);
  *target = createImage(width, height, bits);
  return *target != nullptr;
}

// Cuts a width x height rectangle whose top left sits at (x, y) in the source into *target. The
// target's left and top record where it was cut. Returns 1 on success, 0 after a message.
int clippingImage(Image** target, const Image* source, int x, int y, int width, int height) {
  if (!source || !source->pixels || !target) {
    imageOpMessage("-CUT: ", kImageCannotRead);
    return 0;
  }
  // A width or height below 1 means the source's full width or height.
  if (width < 1) width = source->width;
  if (height < 1) height = source->height;
  if (!prepareTargetImage(target, width, height, source->bits)) {
    imageOpMessage("-CUT: ", kImageOutOfMemory);
    return 0;
  }
  Image* t = *target;
  t->left = x;
  t->top = y;
  // The sums are taken in long long so x + width cannot overflow int. For example, with a source
  // 100 wide, x = 90 and width = 20 give right = 100, so the rectangle is clipped.
  long long right = std::min<long long>(static_cast<long long>(x) + width, source->width);
  long long bottom = std::min<long long>(static_cast<long long>(y) + height, source->height);
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  bool clipped = right < static_cast<long long>(x) + width ||
                 bottom < static_cast<long long>(y) + height || x < 0 || y < 0;
  // Zeroing is only needed when part of the rectangle lies outside the source. Otherwise the copy
  // below writes every target pixel.
  if (clipped) memset(t->pixels, 0, static_cast<size_t>(t->pixelCount) * 4);
  // A rectangle outside the source copies nothing and leaves the target transparent.
  if (right <= x0 || bottom <= y0) return 1;
  size_t bytes = static_cast<size_t>(right - x0) * 4;
  // Source row r lands on target row r - y, shifted by x0 - x columns. With x = -5, the copied
  // pixels start at target column 5, and columns 0-4 stay transparent.
  for (long long r = y0; r < bottom; ++r)
    memmove(t->pixels + static_cast<size_t>(r - y) * width + (x0 - x),
            source->pixels + static_cast<size_t>(r) * source->width + x0, bytes);
  return 1;
}

// Cuts into a new record and then replaces *image with it. On failure, *image is left as it was.
int clippingImage2(Image** image, int x, int y, int width, int height) {
  Image* result = nullptr;
  if (!clippingImage(&result, image ? *image : nullptr, x, y, width, height)) return 0;
  // Carries the source's mode over to the cut record before the source is freed.
  result->mode = (*image)->mode;
  freeImage(image);
  *image = result;
  return 1;
}
