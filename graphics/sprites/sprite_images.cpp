// Images into sprites.
#include "graphics/sprites/sprite_images.h"

#include <cstring>
#include <string>
#include <vector>

#include "graphics/sprites/sprite_messages.h"
#include "images/blend.h"
#include "images/clip.h"
#include "images/flip.h"
#include "images/image.h"
#include "images/image_cache.h"
#include "images/image_layers.h"
#include "images/resize.h"
#include "images/rotate.h"
#include "images/trim.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "runtime/screen_state.h"

namespace {

// Backslashes made slashes; the second byte of a double-byte character (表, ソ) stays.
std::string withSlashes(const char* spec) {
  // A null spec becomes an empty string, so the split below always has text to work on.
  std::string s(spec ? spec : "");
  scriptPathToSlashes(s.data());
  return s;
}

// Rounds to the nearest pixel: 101 at an asset scale of 1.5 gives 151.5 + 0.5, truncated to 152.
int scaled(int v) { return static_cast<int>(static_cast<float>(v) * g_assetScale + 0.5f); }

// Hands the image's pixel buffer over (to a sprite object) and frees the record.
void releaseRecordKeepPixels(Image** image) {
  (*image)->pixels = nullptr;
  // The pointer is cleared first so the buffer, now held by the sprite object, outlives the
  // record.
  freeImage(image);
}

// Image modes 5, 6, 7 and 8 ask for blend modes 4, 7, 2 and 5. Every other mode gives 0, which
// callers take as "keep the current blendMode".
int blendModeOfImageMode(int mode) {
  switch (mode) {
    case 5: return 4;
    case 6: return 7;
    case 7: return 2;
    case 8: return 5;
    default: return 0;
  }
}

}  // namespace

// The length must be strictly below the field size to leave room for the terminator. A null spec
// is reported as an empty name.
bool specFitsSlot(const char* spec) {
  if (spec && std::strlen(spec) < sizeof(SpriteSlot{}.sourceName)) return true;
  errorc(std::string(spec ? spec : "") + kMsgNameTooLong, 1);
  return false;
}

// parts[0] is the base file; composeImageLayers adds the remaining spec parts onto it. *out is
// freed and replaced only on success; on any failure it is left as it was.
bool buildSlotImage(const char* spec, Image** out, const SpriteSlot& slot, int* kind, uint32_t flags, bool resolve) {
  const std::vector<std::string> parts = splitImageSpec(withSlashes(spec));
  const bool useCache = !(flags & kSpriteNoCache);
  int loadedKind = 1;
  Image* image = loadCachedImage(parts[0].c_str(), &loadedKind, useCache, resolve);
  if (!image) return false;
  if (!composeImageLayers(parts, &image, &loadedKind, useCache)) return false;
  if (slot.clipW != 0 && slot.clipH != 0) {
    int cx = slot.clipX, cy = slot.clipY, cw = slot.clipW, ch = slot.clipH;
    // For the high-resolution variant, a clip rectangle given in game pixels is scaled to asset
    // pixels. An x of -1 is kept unscaled because it means "centre".
    if (loadedKind == 2 && g_screenScale > 1.0f) {
      if (cx != -1) cx = scaled(cx);
      cy = scaled(cy);
      cw = scaled(cw);
      ch = scaled(ch);
    }
    // For example, an image 800 wide with a 200-wide clip is cut from x 300.
    if (cx == -1) cx = (image->width - cw) >> 1;
    if (!clippingImage2(&image, cx, cy, cw, ch)) {
      freeImage(&image);
      return false;
    }
  }
  // Mask 12 trims left and right, and 3 trims top and bottom; both flags together give 15.
  if (flags & (kSpriteTrimVertical | kSpriteTrimHorizontal))
    trimmingImage2(&image, ((flags & kSpriteTrimHorizontal) ? 12 : 0) | ((flags & kSpriteTrimVertical) ? 3 : 0), 0, 0);
  applyImageEffects(&image, slot.effectNegative & 0xFF, slot.effectGray & 0xFF, slot.effectRotation & 0xFF,
                    slot.effectBrightContrast, slot.effectColor, slot.effectHsl, slot.effectBlur, slot.effectMosaic);
  // The effects can replace the image, so it is checked again before it is handed over.
  if (!image) return false;
  if (kind) *kind = loadedKind;
  freeImage(out);
  *out = image;
  return true;
}

namespace {

// The slot changes nothing about a picture: no clip, no trimming, no effect.
bool plainSlot(const SpriteSlot& slot, uint32_t flags) {
  return (slot.clipW == 0 || slot.clipH == 0) && !(flags & (kSpriteTrimVertical | kSpriteTrimHorizontal)) &&
         !(slot.effectNegative & 0xFF) && !(slot.effectGray & 0xFF) && !(slot.effectRotation & 0xFF) &&
         !slot.effectBrightContrast && !slot.effectColor && !slot.effectHsl && !slot.effectBlur && !slot.effectMosaic;
}

// A cached whole picture loaded as it is: its rows go to the object's own buffer and to
// its textures in one pass instead of a copy and then an upload. -1 when the load has
// to take the ordinary way.
int loadCachedPicture(const std::string& file, Sprite** entry, const SpriteSlot& slot, int cellLayout,
                      uint32_t flags) {
  // The fast path is taken only when the cache may be used and the slot alters nothing. Anything
  // else falls back to the full build.
  if ((flags & kSpriteNoCache) || !plainSlot(slot, flags)) return -1;
  int kind = 1;
  const Image* cached = peekCachedImage(file.c_str(), &kind);
  if (!cached || cached->name[0] != 0) return -1;
  // A same-size reload overwrites the object's own buffer.
  const bool reuse = spriteTexturesReusable(*entry, cached->width, cached->height, cellLayout, flags) &&
                     (*entry)->pixels;
  // Reuse needs both matching textures and an existing buffer; otherwise a fresh buffer is
  // allocated for this load.
  uint32_t* pixels = reuse ? (*entry)->pixels : allocImagePixels(cached->width, cached->height);
  if (!pixels) return -1;
  if (!buildSpriteTextures(entry, pixels, cached->width, cached->height, cellLayout, kind, flags, cached->pixels)) {
    // Only a fresh buffer is freed here, since a reused one still belongs to the object. Returning
    // 0 rather than -1 stops the caller from trying the ordinary way after a failed texture build.
    if (!reuse) freeImagePixels(pixels);
    return 0;
  }
  Sprite* s = *entry;
  s->imageLeft = cached->left;
  s->imageTop = cached->top;
  if (const int blend = blendModeOfImageMode(cached->mode)) s->blendMode = blend;
  // Modes 5 to 8 report the resulting blend mode, as the ordinary path does; other modes report 1.
  return cached->mode > 4 ? s->blendMode : 1;
}

}  // namespace

int loadSpriteImage(const char* spec, Sprite** entry, SpriteSlot& slot, int cellLayout, uint32_t flags) {
  const std::vector<std::string> parts = splitImageSpec(withSlashes(spec));
  // Any value of 0 or more ends the call here, a failure included; only -1 goes on to the full
  // build.
  if (const int r = loadCachedPicture(parts[0], entry, slot, cellLayout, flags); r >= 0) return r;
  Image* image = nullptr;
  int kind = 1;
  if (!buildSlotImage(spec, &image, slot, &kind, flags, true)) return 0;
  if (!buildSpriteTextures(entry, image->pixels, image->width, image->height, cellLayout, kind, flags)) {
    freeImage(&image);
    return 0;
  }
  Sprite* s = *entry;
  s->imageLeft = image->left;
  s->imageTop = image->top;
  int r = 1;
  if (const int blend = blendModeOfImageMode(image->mode)) s->blendMode = blend;
  if (image->mode > 4) r = s->blendMode;
  // The sprite object now owns the pixel buffer, so only the image record is freed.
  releaseRecordKeepPixels(&image);
  return r;
}

int loadImageIntoSprite(int n, SpriteSlot& slot, const char* spec, uint32_t flags, int cellLayout) {
  if (!validSpriteNumber(n) || !specFitsSlot(spec)) return 0;
  const std::string path = withSlashes(spec);
  Sprite** back = &backSprite(n);
  Sprite** front = &frontSprite(n);
  int r = 0;
  // While nothing is drawn, a 1 x 1 blank takes the place of the picture, so no file is loaded.
  if (g_jumpMode)
    r = createBlankSprite(back, 1, 1, cellLayout) ? 1 : 0;
  else
    r = loadSpriteImage(path.c_str(), back, slot, cellLayout, flags);
  // Returning before attachSprite leaves the front object and the slot as they were.
  if (r == 0) return 0;
  attachSprite(back, front, slot, n, flags);
  // The blend mode from a Mode 5-8 image is set again after attaching.
  if (r > 1 && *back) (*back)->blendMode = r;
  std::snprintf(slot.sourceName, sizeof slot.sourceName, "%s", path.c_str());
  slot.faceOrKind[0] = static_cast<char>(kSourceImage);
  return r;
}

Image* loadImage3(const char* spec, const SpriteSlot& slot, int* width, int* height, int* kind) {
  Image* image = nullptr;
  int loadedKind = 1;
  // Flags 0 mean the cache is used and nothing is trimmed.
  if (!buildSlotImage(spec, &image, slot, &loadedKind, 0, true)) return nullptr;
  if (kind) *kind = loadedKind;
  if (loadedKind == 2 && g_screenScale > 1.0f) {
    *width = scaled(*width);
    *height = scaled(*height);
  }
  // A size that holds no picture is the script's mistake, not a lack of memory.
  const bool sized = *width > 0 && *height > 0;
  Image* canvas = sized ? createImage(*width, *height, 32) : nullptr;
  if (!canvas) {
    errorc(std::string(spec ? spec : "") + " loadImage3\n" + std::to_string(*width) + "," + std::to_string(*height) +
               (sized ? kMsgMemory : kMsgNoPictureSize),
           1);
    freeImage(&image);
    return nullptr;
  }
  // The canvas is cleared to transparent. The image sits centred across and on the bottom edge: a
  // 200 x 300 image on a 640 x 480 canvas goes to left 220, top 180.
  std::memset(canvas->pixels, 0, static_cast<size_t>(canvas->pixelCount) * 4);
  canvas->top = canvas->height - image->height;
  canvas->left = (canvas->width - image->width) >> 1;
  copyImageRect(canvas, image, canvas->left, canvas->top);
  freeImage(&image);
  return canvas;
}

int loadTexture2(Sprite** entry, const SpriteSlot& slot, int x, int y) {
  if (g_jumpMode) return 1;
  Sprite* s = entry ? *entry : nullptr;
  if (!s) return 0;
  // Only resolutionKind 2 asks the cache for the loaded kind; the null pointer otherwise tells it
  // no kind is wanted.
  const bool highRes = s->resolutionKind == 2;
  int kind = 1;
  Image* image = loadCachedImage(slot.maskName, highRes ? &kind : nullptr, true, true);
  if (!image) return 0;
  // The low byte of effectRotation gives 1 for a horizontal flip, 2 for a vertical flip and 3 for
  // a 180-degree turn.
  const int flip = slot.effectRotation & 0xFF;
  if (flip == 1) flipHorizontalImage2(&image);
  if (flip == 2) flipVerticalImage2(&image);
  if (flip == 3) rotateImage2(&image, 180.0, 0.0, 1);
  // A high-resolution object given a mask without a high-resolution variant has the mask enlarged
  // by g_assetScale to match.
  if (image && highRes && kind != 2)
    resizeImage2(&image, static_cast<double>(image->width) * g_assetScale,
                 static_cast<double>(image->height) * g_assetScale, 1, 1, 1);
  // A mask of another size, or one placed at an offset, is copied onto a cleared canvas of the
  // texture's size. High-resolution offsets are scaled first. If the canvas cannot be made, the
  // image becomes null and the error path below reports it.
  if (image && (image->width != s->texWidth || image->height != s->texHeight || x != 0 || y != 0)) {
    if (highRes) {
      x = scaled(x);
      y = scaled(y);
    }
    Image* canvas = createImage(s->texWidth, s->texHeight, 32);
    if (canvas) {
      std::memset(canvas->pixels, 0, static_cast<size_t>(canvas->pixelCount) * 4);
      copyImageRect(canvas, image, x, y);
    }
    freeImage(&image);
    image = canvas;
  }
  if (!image || !writeMaskTextures(entry, image->pixels, image->width, image->height)) {
    freeImage(&image);
    reportError(std::string("loadTexture2 ") + slot.maskName);
    return 0;
  }
  freeImage(&image);
  return 1;
}

bool rebuildSwitchSprite(Sprite** q, SpriteSlot& slot) {
  Sprite* s = *q;
  // The cell size is reset to the recorded image size before loadImage3 scales its copies (w, h)
  // for a high-resolution variant.
  s->cellWidth = s->imageWidth;
  s->cellHeight = s->imageHeight;
  const int width = s->imageWidth, height = s->imageHeight;
  int w = width, h = height, kind = 1;
  Image* image = loadImage3(slot.sourceName, slot, &w, &h, &kind);
  if (!image) return false;
  if (!buildSpriteTextures(q, image->pixels, image->width, image->height, 0, kind, s->flags)) {
    freeImage(&image);
    return false;
  }
  // The object now owns the pixels. The recorded image size is set again afterwards, so the
  // unscaled size stays recorded.
  releaseRecordKeepPixels(&image);
  (*q)->imageWidth = width;
  (*q)->imageHeight = height;
  return true;
}
