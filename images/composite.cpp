// Composite kinds, copyImage, eraseImage and differenceImage.
#include "images/composite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "images/blend.h"
#include "images/blend_placement.h"
#include "images/image.h"
#include "images/image_ops_messages.h"

namespace {

// These adapters give the three rectangle copies the kernel signature; the opacity argument is
// ignored.
int copyRectKind(Image* target, const Image* source, int x, int y, int) {
  return copyImageRect(target, source, x, y);
}
int opaqueRectKind(Image* target, const Image* source, int x, int y, int) {
  return copyImageRectOpaque(target, source, x, y);
}
int xorRectKind(Image* target, const Image* source, int x, int y, int) {
  return xorImageRect(target, source, x, y);
}

}  // namespace

// The table index is the composite kind: 0-2 are the rectangle copies and 4-8 are the blend
// kernels.
CompositeKernel g_compositeOps[9] = {
    copyRectKind, opaqueRectKind, xorRectKind,  nullptr,    blendAlpha,
    blendMultiply, blendDarken,   blendAdd,     blendScreen,
};

// Source pixels with alpha 0 leave the target pixel as it is. Any other pixel replaces it
// entirely, partial alpha included.
int copyImageRectOpaque(Image* target, const Image* source, int x, int y) {
  ImageOverlap o;
  // checkBlendArguments fills o with the overlapping rows and columns, or reports and refuses.
  if (!checkBlendArguments(target, source, x, y, "-CMP: ", &o)) return 0;
  for (int r = 0; r < o.rows; ++r) {
    uint32_t* d = overlapTargetRow(target, o, r);
    const uint32_t* s = overlapSourceRow(source, o, r);
    for (int i = 0; i < o.columns; ++i)
      if (s[i] >> 24) d[i] = s[i];
  }
  return 1;
}

int xorImageRect(Image* target, const Image* source, int x, int y) {
  ImageOverlap o;
  if (!checkBlendArguments(target, source, x, y, "-CMP: ", &o)) return 0;
  for (int r = 0; r < o.rows; ++r) {
    uint32_t* d = overlapTargetRow(target, o, r);
    const uint32_t* s = overlapSourceRow(source, o, r);
    // XOR covers all 32 bits, so alpha is combined too.
    for (int i = 0; i < o.columns; ++i) d[i] ^= s[i];
  }
  return 1;
}

int compositeImage(Image** target, const Image* source, int kind, int x, int y, int grow) {
  // Kind 3 and kinds outside the table have no operation: reported, nothing changed.
  if (kind < 0 || kind > 8 || !g_compositeOps[kind]) {
    imageOpMessage("-CMP: ", kImageBadCompositeKind);
    return 0;
  }
  // Every kind runs with opacity 255 through runGrowingKernel, which receives the grow flag.
  return runGrowingKernel(target, source, x, y, 255, grow, g_compositeOps[kind], "-CMP: ", 32);
}

// A target of the same size is reused in place, keeping its bits. Otherwise it is freed and
// recreated with the source's size and bits.
int copyImage(Image** target, const Image* source) {
  if (!source || !target) return 0;
  Image* t = *target;
  size_t bytes = static_cast<size_t>(source->pixelCount) * 4;
  if (t && t->width == source->width && t->height == source->height) {
    // Copying an image onto itself is skipped.
    if (t != source) memmove(t->pixels, source->pixels, bytes);
    return 1;
  }
  freeImage(target);
  Image* n = createImage(source->width, source->height, source->bits);
  if (!n) return 0;
  memcpy(n->pixels, source->pixels, bytes);
  *target = n;
  return 1;
}

// Erased pixels become 0, which is transparent black. A width or height below 1 means the full
// image.
int eraseImage(Image* image, int x, int y, int width, int height) {
  if (!image) {
    imageOpMessage("-ERS: ", kImageCannotRead);
    return 0;
  }
  if (width < 1) width = image->width;
  if (height < 1) height = image->height;
  // Clip to the image; a rectangle outside it erases nothing.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The sum is taken in long long so a large x + width does not overflow before clamping.
  int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + width, image->width));
  int y1 =
      static_cast<int>(std::min<long long>(static_cast<long long>(y) + height, image->height));
  for (int r = y0; r < y1; ++r)
    if (x1 > x0)
      memset(image->pixels + static_cast<size_t>(r) * image->width + x0, 0,
             static_cast<size_t>(x1 - x0) * 4);
  return 1;
}

namespace {

// Pixels that match the base become the key colour: transparent 0 when keyColour is -1 (32-bit),
// otherwise that colour made opaque (24-bit). Returns whether any pixel differs.
bool differenceColourKey(Image* t, const Image* b, int keyColour) {
  uint32_t key = 0;
  if (keyColour == -1) {
    t->bits = 32;
  } else {
    key = static_cast<uint32_t>(keyColour) | 0xFF000000u;
    t->bits = 24;
  }
  bool changed = false;
  for (int i = 0; i < t->pixelCount; ++i) {
    uint32_t& tp = t->pixels[i];
    uint32_t bp = b->pixels[i];
    if (bp >> 24) {
      if (tp == bp) {
        tp = key;
      } else {
        changed = true;
        // A differing target pixel that is fully transparent is raised to alpha 1 so it stays
        // distinct from a key of 0.
        if ((tp >> 24) == 0) tp = 0x01000000;
      }
    } else if (tp >> 24) {
      changed = true;
    } else {
      tp = key;
    }
  }
  t->mode = 1;
  return changed;
}

// Identical pixels XOR to 0; differing ones keep the bits that changed.
bool differenceXor(Image* t, const Image* b) {
  bool changed = false;
  for (int i = 0; i < t->pixelCount; ++i) {
    if (t->pixels[i] != b->pixels[i]) changed = true;
    t->pixels[i] ^= b->pixels[i];
  }
  t->mode = 2;
  return changed;
}

}  // namespace

// Returns 0 both for errors and when the images do not differ, each with its own message. Modes
// outside 0-8 change nothing and report the images as the same.
int differenceImage(Image** target, const Image* base, int mode, int keyColour) {
  Image* t = target ? *target : nullptr;
  if (!t || !base) {
    imageOpMessage("-DIF: ", kImageNotLoaded);
    return 0;
  }
  if (t->width != base->width || t->height != base->height) {
    imageOpMessage("-DIF: ", kImageSizesDiffer);
    return 0;
  }
  t->mode = 0;
  bool changed = false;
  uint32_t* tp = t->pixels;
  const uint32_t* bp = base->pixels;
  int n = t->pixelCount;
  switch (mode) {
    case 0:
      // This mode only compares and stops at the first difference. A transparent base pixel is
      // matched by any transparent target pixel.
      for (int i = 0; i < n && !changed; ++i)
        changed = (bp[i] >> 24) ? tp[i] != bp[i] : (tp[i] >> 24) != 0;
      break;
    case 1:
      changed = differenceColourKey(t, base, keyColour);
      break;
    case 2:
      changed = differenceXor(t, base);
      break;
    // Looks for the first pixel that is fully transparent in the target while the base has alpha
    // above 2. If one exists, it prints details about that pixel and uses XOR; otherwise it uses
    // the colour key.
    case 3: {
      int found = -1;
      for (int i = 0; i < n; ++i)
        if ((tp[i] >> 24) == 0 && (bp[i] >> 24) > 2) {
          found = i;
          break;
        }
      if (found >= 0) {
        printf("%d, d%d, s%d\n", found * 4 + 3, static_cast<int>(tp[found] >> 24),
               static_cast<int>(bp[found] >> 24));
        // Flushed so the line appears at once on stdout.
        fflush(stdout);
        changed = differenceXor(t, base);
      } else {
        changed = differenceColourKey(t, base, keyColour);
      }
      break;
    }
    case 4:
    case 7:
    case 8:
      // These modes leave the pixels alone; they only need some visible target pixel to count as
      // changed.
      for (int i = 0; i < n && !changed; ++i) changed = (tp[i] >> 24) != 0;
      t->mode = mode;
      if (mode != 4) t->bits = 32;
      break;
    // Visible target pixels are laid over white and made opaque. Transparent ones become
    // transparent white, opaque white or the base pixel, depending on the base's alpha.
    case 5:
    case 6:
      for (int i = 0; i < n; ++i) {
        uint32_t a = tp[i] >> 24;
        if (a) {
          changed = true;
          uint32_t out = 0xFF000000;
          for (int sh = 0; sh < 24; sh += 8) {
            uint32_t c = (tp[i] >> sh) & 0xFF;
            // Computes c * a + 255 * (255 - a), divided by 255. For example, c = 0 and a = 128
            // give 127.
            out |= (((c * a + (255 - a) * 255 + 1) * 257) >> 16) << sh;
          }
          tp[i] = out;
        } else {
          uint32_t ba = bp[i] >> 24;
          tp[i] = ba == 0 ? 0x00FFFFFF : ba == 255 ? 0xFFFFFFFF : bp[i];
        }
      }
      t->mode = mode;
      t->bits = 32;
      break;
    default:
      break;
  }
  if (!changed) {
    imageOpMessage("-SP3: ", kSameImage);
    return 0;
  }
  return 1;
}
