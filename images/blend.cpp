// Blend modes: blendImage, the per-mode kernels, copyImageRect and the cross-fade.
#include "images/blend.h"

#include <algorithm>
#include <cstring>

#include "images/blend_placement.h"
#include "images/image.h"
#include "images/image_ops_limits.h"
#include "images/image_ops_messages.h"

// Blends a source image onto a target under one of the modes, copies rectangles, and cross-fades
// two pixel buffers. Each rectangle kernel first calls checkBlendArguments to validate its input
// and find the overlap, then walks that overlap row by row through overlapTargetRow and
// overlapSourceRow. blendImage picks a kernel from g_blendOps by mode and passes it to
// runGrowingKernel, which may first swap *target for a larger canvas. The alpha and table kernels
// read lookup tables, so they call ensureAlphaTables (and ensureModeTable) before their pixel
// loops.
BlendKernel g_alphaBlendImage = blendAlpha;
CrossFadeKernel g_crossFadeImages = crossFadeImages;

// Returns false, with a message under tag, when an image or its pixels are missing or when nothing
// overlaps; on true, o holds the overlap.
bool checkBlendArguments(Image* target, const Image* source, int x, int y, const char* tag,
                         ImageOverlap* o) {
  if (!target || !source || !target->pixels || !source->pixels) {
    imageOpMessage(tag, kImageNotLoaded);
    return false;
  }
  if (!findOverlap(target, source, x, y, o)) {
    imageOpMessage(tag, kImageBadCoordinates);
    return false;
  }
  return true;
}

int copyImageRect(Image* target, const Image* source, int x, int y) {
  ImageOverlap o;
  if (!checkBlendArguments(target, source, x, y, "-CMP: ", &o)) return 0;
  // memmove still works when the rows overlap, as when target and source share pixels.
  for (int r = 0; r < o.rows; ++r)
    memmove(overlapTargetRow(target, o, r), overlapSourceRow(source, o, r),
            static_cast<size_t>(o.columns) * 4);
  return 1;
}

int blendCopy(Image* target, const Image* source, int x, int y, int opacity) {
  ImageOverlap o;
  if (!checkBlendArguments(target, source, x, y, "-BLD: ", &o)) return 0;
  // Opacity 0 draws nothing but still reports success.
  if (opacity == 0) return 1;
  bool partial = isPartialOpacity(opacity);
  for (int r = 0; r < o.rows; ++r) {
    uint32_t* d = overlapTargetRow(target, o, r);
    const uint32_t* s = overlapSourceRow(source, o, r);
    if (!partial) {
      memmove(d, s, static_cast<size_t>(o.columns) * 4);
      continue;
    }
    for (int i = 0; i < o.columns; ++i) {
      // The target pixel is replaced, not mixed: the source colour is kept and its alpha scaled by
      // opacity/256, so alpha 255 at opacity 128 gives (255*128)>>8 = 127.
      uint32_t a = ((s[i] >> 24) * static_cast<uint32_t>(opacity)) >> 8;
      d[i] = (s[i] & 0xFFFFFF) | a << 24;
    }
  }
  return 1;
}

int blendAlpha(Image* target, const Image* source, int x, int y, int opacity) {
  ImageOverlap o;
  if (!checkBlendArguments(target, source, x, y, "-BLD: ", &o)) return 0;
  if (opacity == 0) return 1;
  bool partial = isPartialOpacity(opacity);
  ensureAlphaTables();
  const uint8_t* resultAlpha = g_blendTables[2];
  for (int r = 0; r < o.rows; ++r) {
    uint32_t* d = overlapTargetRow(target, o, r);
    const uint32_t* s = overlapSourceRow(source, o, r);
    for (int i = 0; i < o.columns; ++i) {
      uint32_t sp = s[i], dp = d[i];
      uint32_t sa = sp >> 24, da = dp >> 24;
      if (partial) sa = (sa * static_cast<uint32_t>(opacity)) >> 8;
      if (sa == 0) continue;
      // A fully covering source or an empty target takes the source colour with its effective
      // alpha.
      if (sa == 255 || da == 0) {
        d[i] = partial ? (sp & 0xFFFFFF) | sa << 24 : sp;
      } else if (da == 255) {
        uint32_t out = 0xFF000000;
        for (int sh = 0; sh < 24; sh += 8) {
          uint32_t sc = (sp >> sh) & 0xFF, dc = (dp >> sh) & 0xFF;
          // Over an opaque target each channel is (dc*(255-sa)+sc*sa)/255, with +1, *257 and >>16
          // standing in for the division: sa 128, dc 0, sc 255 gives 32641*257>>16 = 128.
          out |= (((dc * (255 - sa) + sc * sa + 1) * 257) >> 16) << sh;
        }
        d[i] = out;
      } else {
        // When both pixels are translucent, table 2 gives the result alpha from (sa, da), and
        // g_alphaWeight256 turns that alpha and sa into a 0-256 colour weight for a >>8 mix.
        uint32_t a = resultAlpha[sa * 256 + da];
        uint32_t w = static_cast<uint32_t>(g_alphaWeight256[a * 256 + sa]);
        uint32_t out = a << 24;
        for (int sh = 0; sh < 24; sh += 8) {
          uint32_t sc = (sp >> sh) & 0xFF, dc = (dp >> sh) & 0xFF;
          out |= ((dc * (256 - w) + sc * w) >> 8) << sh;
        }
        d[i] = out;
      }
    }
  }
  return 1;
}

// p is a table index, not the mode number; g_blendTables[p][dc*256+sc] is the mode's result for
// one channel pair.
int blendByTable(Image* target, const Image* source, int x, int y, int opacity, int p, const char* tag) {
  ImageOverlap o;
  if (!checkBlendArguments(target, source, x, y, tag, &o)) return 0;
  if (opacity == 0) return 1;
  bool partial = isPartialOpacity(opacity);
  ensureAlphaTables();
  ensureModeTable(p);
  const uint8_t* table = g_blendTables[p];
  const uint8_t* outside = g_blendTables[0];
  const uint8_t* overlap = g_blendTables[1];
  for (int r = 0; r < o.rows; ++r) {
    uint32_t* d = overlapTargetRow(target, o, r);
    const uint32_t* s = overlapSourceRow(source, o, r);
    for (int i = 0; i < o.columns; ++i) {
      uint32_t sp = s[i], dp = d[i];
      uint32_t sa = sp >> 24, da = dp >> 24;
      if (partial) sa = (sa * static_cast<uint32_t>(opacity)) >> 8;
      if (sa == 0) continue;
      // Over a transparent target the source is placed with its effective alpha and the mode is
      // not applied.
      if (da == 0) {
        d[i] = (sp & 0xFFFFFF) | sa << 24;
        continue;
      }
      uint32_t out;
      // When both pixels are opaque, each channel comes straight from the mode table.
      if (da == 255 && sa == 255) {
        out = 0xFF000000;
        for (int sh = 0; sh < 24; sh += 8)
          out |= static_cast<uint32_t>(table[((dp >> sh) & 0xFF) * 256 + ((sp >> sh) & 0xFF)])
                 << sh;
      } else if (da == 255) {
        out = 0xFF000000;
        for (int sh = 0; sh < 24; sh += 8) {
          uint32_t sc = (sp >> sh) & 0xFF, dc = (dp >> sh) & 0xFF, b = table[dc * 256 + sc];
          // Over an opaque target the mode result b is mixed with the target channel by sa, using
          // the same /255 rounding as blendAlpha.
          out |= (((b * sa + dc * (255 - sa) + 1) * 257) >> 16) << sh;
        }
      } else if (sa == 255) {
        out = 0xFF000000;
        for (int sh = 0; sh < 24; sh += 8) {
          uint32_t sc = (sp >> sh) & 0xFF, dc = (dp >> sh) & 0xFF, b = table[dc * 256 + sc];
          // An opaque source over a translucent target mixes b with the source channel by da, and
          // the result is opaque.
          out |= (((b * da + sc * (255 - da) + 1) * 257) >> 16) << sh;
        }
      } else {
        // In the general case the result alpha is sa + ov. Each channel sums the source alone (sa
        // - t), the mode result (t) and the target (ov), then multiplies by g_alphaReciprocal[a]
        // and shifts by 16.
        uint32_t ov = outside[sa * 256 + da], t = overlap[sa * 256 + da], a = sa + ov;
        uint32_t recip = static_cast<uint32_t>(g_alphaReciprocal[a]);
        out = a << 24;
        for (int sh = 0; sh < 24; sh += 8) {
          uint32_t sc = (sp >> sh) & 0xFF, dc = (dp >> sh) & 0xFF, b = table[dc * 256 + sc];
          out |= ((((sa - t) * sc + t * b + ov * dc + 1) * recip) >> 16) << sh;
        }
      }
      d[i] = out;
    }
  }
  return 1;
}

// Each generated kernel forwards to blendByTable with a fixed table index; blendAdd, for example,
// uses 3.
#define TABLE_KERNEL(name, table)                                         \
  int name(Image* target, const Image* source, int x, int y, int opacity) { \
    return blendByTable(target, source, x, y, opacity, table, "-BLD: "); \
  }
TABLE_KERNEL(blendAdd, 3)
TABLE_KERNEL(blendSubtract, 8)
TABLE_KERNEL(blendMultiply, 9)
TABLE_KERNEL(blendDivide, 10)
TABLE_KERNEL(blendScreen, 11)
TABLE_KERNEL(blendLighten, 13)
TABLE_KERNEL(blendDarken, 12)
TABLE_KERNEL(blendDifference, 14)
TABLE_KERNEL(blendExclusion, 15)
TABLE_KERNEL(blendColorDodge, 5)
TABLE_KERNEL(blendLinearBurn, 4)
TABLE_KERNEL(blendColorBurn, 6)
TABLE_KERNEL(blendOverlay, 16)
TABLE_KERNEL(blendHardLight, 17)
TABLE_KERNEL(blendSoftLight, 18)
TABLE_KERNEL(blendVividLight, 19)
TABLE_KERNEL(blendLinearLight, 20)
TABLE_KERNEL(blendPinLight, 21)
TABLE_KERNEL(blendHardMix, 22)
#undef TABLE_KERNEL

BlendKernel g_blendOps[kBlendModeCount] = {
    blendCopy,       blendAlpha,       blendAdd,        blendSubtract,   blendMultiply,
    blendDivide,     blendScreen,      blendLighten,    blendDarken,     blendDifference,
    blendExclusion,  blendAdd,         blendColorDodge, blendLinearBurn, blendColorBurn,
    blendOverlay,    blendHardLight,   blendSoftLight,  blendVividLight, blendLinearLight,
    blendPinLight,   blendHardMix,
};

int blendImage(Image** target, const Image* source, int mode, int x, int y, int opacity,
               int grow) {
  // Modes outside the table are refused rather than indexing past it.
  if (mode < 0 || mode >= kBlendModeCount) return 0;
  // canvasBits 0 makes any grown canvas take the target's bits.
  return runGrowingKernel(target, source, x, y, opacity, grow, g_blendOps[mode], "-BLD: ", 0);
}

int runGrowingKernel(Image** target, const Image* source, int x, int y, int opacity, int grow,
                     int (*kernel)(Image*, const Image*, int, int, int), const char* tag, int canvasBits) {
  Image* t = target ? *target : nullptr;
  // Without grow, the kernel gets *target as it is, and a null target is reported by the kernel's
  // own check.
  if (!grow) return kernel(t, source, x, y, opacity);
  if (!t || !source) {
    imageOpMessage(tag, kImageNotLoaded);
    return 0;
  }
  int sw = source->width, sh = source->height;
  if (!(x < 0 || y < 0 || int64_t(x) + sw > t->width || int64_t(y) + sh > t->height))
    return kernel(t, source, x, y, opacity);
  // The width is the furthest right edge plus the part lying left of 0. A 100-wide target with a
  // 50-wide source at x = -20 gives max(100,30)+20 = 120; the old picture goes to column 20 and
  // the source to column 0.
  int64_t wide = std::max<int64_t>(t->width, int64_t(x) + sw) + std::max<int64_t>(-int64_t(x), 0);
  int64_t high = std::max<int64_t>(t->height, int64_t(y) + sh) + std::max<int64_t>(-int64_t(y), 0);
  // A canvas beyond the decoders' limit counts as a failed allocation.
  bool allowed = wide <= kMaxDecodeSide && high <= kMaxDecodeSide &&
                 decodeSizeAllowed(static_cast<int>(wide), static_cast<int>(high));
  int width = allowed ? static_cast<int>(wide) : 0;
  int height = allowed ? static_cast<int>(high) : 0;
  Image* canvas = createImage(width, height, canvasBits ? canvasBits : t->bits);
  if (!canvas) {
    imageOpMessage(tag, kImageOutOfMemory);
    return 0;
  }
  // The canvas is cleared to transparent before the old picture is copied in.
  memset(canvas->pixels, 0, static_cast<size_t>(canvas->pixelCount) * 4);
  copyImageRect(canvas, t, std::max(-x, 0), std::max(-y, 0));
  int result = kernel(canvas, source, std::max(x, 0), std::max(y, 0), opacity);
  // The old target is freed only after the kernel has read nothing more from it, and the canvas
  // replaces *target whatever the kernel returned.
  freeImage(target);
  *target = canvas;
  return result;
}

// Reads out->pixelCount pixels from each buffer. The weight is the share of second: 0 gives first,
// 256 gives second.
int crossFadeImages(Image* out, const uint32_t* first, const uint32_t* second, int weight) {
  if (!out || !first || !second || !out->pixels) {
    imageOpMessage("-BLD: ", kImageNotLoaded);
    return 0;
  }
  // Weights outside 0-256 would index past the alpha tables.
  uint32_t f = static_cast<uint32_t>(std::clamp(weight, 0, 256));
  ensureAlphaTables();
  const uint8_t* resultAlpha = g_blendTables[2];
  uint32_t* o = out->pixels;
  for (int i = 0, n = out->pixelCount; i < n; ++i) {
    uint32_t p = first[i], q = second[i];
    uint32_t pa = p >> 24, qa = q >> 24;
    // Identical pixels come out unchanged at any weight.
    if (p == q) {
      o[i] = p;
      continue;
    }
    if (qa == 0) {
      // If second is transparent, first's alpha fades by (256-f)/256; pa 255 at f 64 gives
      // 255*192>>8 = 191.
      o[i] = pa == 0 ? 0 : (p & 0xFFFFFF) | ((pa * (256 - f)) >> 8) << 24;
      continue;
    }
    if (pa == 0) {
      o[i] = (q & 0xFFFFFF) | ((qa * f) >> 8) << 24;
      continue;
    }
    uint32_t w, a;
    // Both pixels nearly opaque: the alpha is forced to 255 and the colour weight is qa*f>>8.
    if (pa >= 254 && qa >= 254) {
      w = (qa * f) >> 8;
      a = 255;
    } else {
      uint32_t qw = (qa * f) >> 8, pw = (pa * (256 - f)) >> 8;
      // Otherwise the two weighted alphas are combined through table 2 and g_alphaWeight256, as in
      // blendAlpha's translucent case.
      a = resultAlpha[qw * 256 + pw];
      w = static_cast<uint32_t>(g_alphaWeight256[a * 256 + qw]);
    }
    uint32_t r = a << 24;
    for (int sh = 0; sh < 24; sh += 8) {
      uint32_t pc = (p >> sh) & 0xFF, qc = (q >> sh) & 0xFF;
      r |= ((pc * (256 - w) + qc * w) >> 8) << sh;
    }
    o[i] = r;
  }
  return 1;
}
