// A picture of the screen for screenshots: the drawn canvas read back, or, while the
// script runs forward without drawing, the stage's sprites composed in software.
#include <cstring>
#include <string>

#include "graphics/device_settings.h"
#include "graphics/sprites/sprite_geometry.h"
#include "graphics/sprites/sprite_images.h"
#include "graphics/sprites/sprite_messages.h"
#include "graphics/texture_writes.h"
#include "images/blend.h"
#include "images/clip.h"
#include "images/image.h"
#include "images/resize.h"
#include "runtime/log.h"
#include "script/script.h"
#include "runtime/screen_state.h"

namespace {

// The canvas as drawn, cropped to 16:9 when asked; null when it cannot be read.
Image* readCanvas(bool crop) {
  Image* picture = createImage(g_canvasWidth, g_canvasHeight, 24);
  if (!picture) return nullptr;
  int w = picture->width, h = picture->height;
  if (!getRenderImage(picture->pixels, &w, &h)) {
    freeImage(&picture);
    return nullptr;
  }
  for (int i = 0; i < picture->pixelCount; ++i) picture->pixels[i] |= 0xFF000000u;
  const int croppedHeight = picture->width * 9 / 16;
  if (crop && croppedHeight < picture->height)
    clippingImage2(&picture, 0, 0, picture->width, croppedHeight);
  return picture;
}

// The stage's sprites painted back to front with their alpha (no scales, rotations,
// cells, groups or movies).
Image* composeStage(bool crop) {
  const int width = g_gameSize[0];
  const int height = crop ? width * 9 / 16 : g_gameSize[1];
  Image* picture = createImage(width, height, 24);
  if (!picture) return nullptr;
  std::memset(picture->pixels, 0, static_cast<size_t>(picture->pixelCount) * 4);
  auto stage = g_spriteOrder.find(0);
  if (stage == g_spriteOrder.end()) return picture;
  for (const auto& [key, n] : stage->second) {
    if (!validSpriteNumber(n)) continue;
    const Sprite* s = frontSprite(n);
    const SpriteSlot& slot = g_spriteSlots[n];
    const uint8_t kind = spriteSourceKind(slot);
    if (!s || s->alpha == 0 || (s->flags & kSpriteWindowLayer) || kind == kSourceMovie || slot.fontSize != 0 ||
        kind == kSourceGroup)
      continue;
    Image* image = nullptr;
    if (kind == kSourceSwitch) {
      int w = s->imageWidth, h = s->imageHeight, loaded = 1;
      image = loadImage3(slot.sourceName, slot, &w, &h, &loaded);
    } else {
      int loaded = 1;
      buildSlotImage(slot.sourceName, &image, slot, &loaded, s->flags, true);
    }
    if (!image) continue;
    const int x = static_cast<int>(s->x) - s->anchorX * s->imageWidth / 2;
    const int y = static_cast<int>(s->y) - s->anchorY * s->imageHeight / 2;
    g_alphaBlendImage(picture, image, x, y, s->alpha);
    freeImage(&image);
  }
  return picture;
}

}  // namespace

void captureScreenImage(Image** out, int width, int height, bool crop) {
  if (!out) return;
  freeImage(out);
  Image* picture = g_jumpMode ? nullptr : readCanvas(crop);
  if (!picture) picture = composeStage(crop);
  if (!picture) {
    reportError(kMsgScreenShotMemory);
    return;
  }
  if (width > 0 && height > 0 && (width != picture->width || height != picture->height))
    resizeImage2(&picture, width, height, 1, 1, 2);
  *out = picture;
}
