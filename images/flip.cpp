// Mirroring an image left to right or top to bottom into a target record.
#include "images/flip.h"

#include <algorithm>
#include <cstring>

#include "images/clip.h"
#include "images/image.h"
#include "images/image_ops_messages.h"

namespace {

// A horizontal flip reverses each row; a vertical flip copies rows in reverse order.
int flipInto(Image** target, const Image* source, bool horizontal) {
  if (!source || !source->pixels || !target) {
    imageOpMessage("-ROT: ", kImageCannotRead);
    return 0;
  }
  // Flipping an image onto itself goes through a fresh record.
  Image* fresh = nullptr;
  // Writing into the source itself would overwrite rows still to be read; a vertical flip would
  // lose row 0 before copying it to the bottom. So the result goes to a fresh record first.
  Image** out = *target == source ? &fresh : target;
  if (!prepareTargetImage(out, source->width, source->height, source->bits)) {
    imageOpMessage("-ROT: ", kImageOutOfMemory);
    return 0;
  }
  int w = source->width, h = source->height;
  uint32_t* d = (*out)->pixels;
  for (int r = 0; r < h; ++r) {
    const uint32_t* s = source->pixels + static_cast<size_t>(horizontal ? r : h - 1 - r) * w;
    uint32_t* row = d + static_cast<size_t>(r) * w;
    if (horizontal)
      std::reverse_copy(s, s + w, row);
    else
      memcpy(row, s, static_cast<size_t>(w) * 4);
  }
  if (fresh) {
    // The source record has the same size as fresh, so the whole result is copied back into it.
    memcpy((*target)->pixels, fresh->pixels, static_cast<size_t>(fresh->pixelCount) * 4);
    freeImage(&fresh);
  }
  return 1;
}

// Flips into a new record, frees the old one and replaces *image; on failure *image is left as it
// was.
int flipReplacing(Image** image, bool horizontal) {
  Image* result = nullptr;
  if (!flipInto(&result, image ? *image : nullptr, horizontal)) return 0;
  freeImage(image);
  *image = result;
  return 1;
}

}  // namespace

int flipHorizontalImage(Image** target, const Image* source) {
  return flipInto(target, source, true);
}
int flipVerticalImage(Image** target, const Image* source) {
  return flipInto(target, source, false);
}
int flipHorizontalImage2(Image** image) { return flipReplacing(image, true); }
int flipVerticalImage2(Image** image) { return flipReplacing(image, false); }
