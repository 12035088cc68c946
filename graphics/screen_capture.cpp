// Screen picture: canvas read-back, or the stage composed on the processor in jump mode.
#include "graphics/screen_capture.h"

#include <algorithm>
#include <cstring>

#include "graphics/device_settings.h"
#include "graphics/commands/draw_messages.h"
#include "graphics/sprites/sprites.h"
#include "graphics/texture_writes.h"
#include "images/blend.h"
#include "images/image.h"
#include "images/resize.h"
#include "runtime/log.h"
#include "script/script.h"
#include "shell/display_modes.h"

namespace {

// The top width x (width * 9 / 16) part of a picture, as a picture of its own.
Image* topSixteenByNine(Image* whole) {
  const int height = std::min(whole->height, whole->width * 9 / 16);
  Image* top = createImage(whole->width, height > 0 ? height : 1, 24);
  if (top) std::memcpy(top->pixels, whole->pixels, static_cast<size_t>(top->pixelCount) * 4);
  freeImage(&whole);
  return top;
}

Image* readCanvas(int crop) {
  int width = g_canvasWidth, height = g_canvasHeight;
  Image* image = createImage(width, height, 24);
  if (!image) return nullptr;
  if (!getRenderImage(image->pixels, &width, &height)) {
    freeImage(&image);
    return nullptr;
  }
  return crop ? topSixteenByNine(image) : image;
}

// Jump mode: the stage's sprites back to front, each with its alpha, from the pixels the
// sprite holds; window-layer, string and movie sprites are left out, and so are scales,
// rotations, cells and groups.
Image* composeStage(int crop) {
  const int width = g_gameSize[0];
  const int height = crop ? width * 9 / 16 : g_gameSize[1];
  Image* image = createImage(width, height, 24);
  if (!image) return nullptr;
  for (int i = 0; i < image->pixelCount; ++i) image->pixels[i] = 0xFF000000u;
  auto stage = g_spriteOrder.find(0);
  if (stage == g_spriteOrder.end()) return image;
  for (const auto& [key, n] : stage->second) {
    if (!validSpriteNumber(n)) continue;
    const SpriteSlot& slot = g_spriteSlots[n];
    const Sprite* o = frontSprite(n);
    const uint8_t kind = spriteSourceKind(slot);
    if (!o || o->alpha == 0 || (o->flags & kSpriteWindowLayer) || slot.fontSize != 0 || (kind & kSourceMovie) ||
        !o->pixels || o->imageWidth <= 0 || o->imageHeight <= 0)
      continue;
    Image source{};
    source.width = o->imageWidth;
    source.height = o->imageHeight;
    source.bits = 32;
    source.pixelCount = o->imageWidth * o->imageHeight;
    source.pixels = o->pixels;
    const int x = static_cast<int>(o->x) - o->anchorX * o->imageWidth / 2;
    const int y = static_cast<int>(o->y) - o->anchorY * o->imageHeight / 2;
    g_alphaBlendImage(image, &source, x, y, o->alpha);
  }
  return image;
}

}  // namespace

int captureScreenImage(Image** out, int width, int height, int crop) {
  freeImage(out);
  Image* picture = g_jumpMode ? nullptr : readCanvas(crop);
  if (!picture) picture = composeStage(crop);
  if (picture && width > 0 && height > 0 && (width != picture->width || height != picture->height) &&
      !resizeImage2(&picture, width, height, 1, 1, 2))
    freeImage(&picture);
  if (!picture) {
    reportError(kMsgScreenShotMemory);
    return 0;
  }
  *out = picture;
  return 1;
}
