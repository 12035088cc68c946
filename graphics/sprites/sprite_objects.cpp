// Sprite objects: allocation in its forms, release, the default state, the state copy
// and the vertex colours.
#include <cstring>

#include "graphics/canvas.h"
#include "graphics/d3d_results.h"
#include "graphics/device.h"
#include "graphics/sprites/sprites.h"
#include "images/image.h"
#include "script/script.h"
#include "runtime/screen_state.h"

namespace {

// Empties an existing object (keeping its state) or allocates a new one.
bool emptyOrAllocate(Sprite** entry) {
  // An existing object loses its textures and pixels but keeps its other fields, such as its
  // position and anchors.
  if (*entry) {
    releaseSpriteTextures(entry);
    return true;
  }
  *entry = allocateSprite();
  return *entry != nullptr;
}

}  // namespace

// The memory arrives zeroed. Only the anchors are raised to 1 (centred); everything else starts at
// zero. A failure is reported before null is returned.
Sprite* allocateSprite() {
  Sprite* s = zeroedSpriteMemory();
  if (!s) {
    errorc("Sprite Create", 1);
    return nullptr;
  }
  s->anchorX = s->anchorY = 1;
  return s;
}

// Without pow2 the texture matches the picture. In square mode the larger side is used for both,
// so 512 x 256 becomes 512 x 512.
void spriteTextureSize(int width, int height, bool pow2, int* tw, int* th) {
  *tw = width, *th = height;
  if (!pow2) return;
  *tw = powerOfTwoCeiling(width);
  *th = powerOfTwoCeiling(height);
  if (g_textureSquareInEffect && *tw != *th) *tw = *th = *tw > *th ? *tw : *th;
}

// Bit 1 of flags asks for power-of-two textures. Bit 2 marks resolutionKind 1 when the screen
// scale is not 1.
bool createSprite(Sprite** entry, int width, int height, int flags) {
  if (!emptyOrAllocate(entry)) return false;
  Sprite* s = *entry;
  s->tileCount = s->tilesX = s->tilesY = 1;
  s->cellLayout = 0;
  s->resolutionKind = ((flags & 2) && g_screenScale != 1.0f) ? 1 : 0;
  s->cellWidth = width;
  s->cellHeight = height;
  s->transformDirty = 1;
  int tw = 0, th = 0;
  spriteTextureSize(width, height, (flags & 1) != 0, &tw, &th);
  s->texWidth = s->tileTexWidth[0] = tw;
  s->texHeight = s->tileTexHeight[0] = th;
  // The quad spans 2.0 units, and the anchor shifts it by the picture's share of the texture. For
  // example, width 300 in a 512 texture with anchor 1 gives left -0.5859375.
  SpriteVertex* v = startTileQuad(s, 0);
  const float left = -(static_cast<float>(width) / static_cast<float>(tw)) * static_cast<float>(s->anchorX);
  const float top = (static_cast<float>(height) / static_cast<float>(th)) * static_cast<float>(s->anchorY);
  v[0].x = v[1].x = left;
  v[2].x = v[3].x = left + 2.0f;
  v[0].y = v[2].y = top;
  v[1].y = v[3].y = top - 2.0f;
  return true;
}

bool createSpriteTexture(Sprite** entry, int width, int height, int flags) {
  // Power-of-two sizing is forced whenever g_texturePow2InEffect is set, whatever the caller
  // passed.
  if (!createSprite(entry, width, height, flags | (g_texturePow2InEffect ? 1 : 0))) return false;
  Sprite* s = *entry;
  s->imageLeft = s->imageTop = 0;
  s->imageWidth = width;
  s->imageHeight = height;
  GpuResult r = gpuCreateTexture(g_pDevice, static_cast<uint32_t>(s->texWidth), static_cast<uint32_t>(s->texHeight), 1,
                                 0, g_textureFormat, kGpuPoolManaged, &s->textures[0]);
  // On failure the object is destroyed and *entry is left null.
  if (r != kGpuOk) {
    reportDeviceError("CreateTexture ", r);
    destroySprite(entry);
    return false;
  }
  return true;
}

// With flag 8 the texture follows the screen scale (640 at 1.5 gives 960) and the kind is 0. With
// flag 4 and a screen scale above 1, it follows g_assetScale and the kind is 2. imageWidth and
// imageHeight keep the unscaled size, and only bits 1 and 2 reach createSprite.
bool createRenderSprite(Sprite** entry, int width, int height, int flags) {
  int w = width, h = height, kind = 1;
  if (flags & 8) {
    w = static_cast<int>(static_cast<float>(width) * g_screenScale + 0.5f);
    h = static_cast<int>(static_cast<float>(height) * g_screenScale + 0.5f);
    kind = 0;
  } else if ((flags & 4) && g_screenScale > 1.0f) {
    w = static_cast<int>(static_cast<float>(width) * g_assetScale + 0.5f);
    h = static_cast<int>(static_cast<float>(height) * g_assetScale + 0.5f);
    kind = 2;
  }
  if (!createSprite(entry, w, h, flags & 3)) return false;
  Sprite* s = *entry;
  s->resolutionKind = kind;
  s->imageLeft = s->imageTop = 0;
  s->imageWidth = width;
  s->imageHeight = height;
  s->textures[0] = createRenderTexture(static_cast<uint32_t>(s->texWidth), static_cast<uint32_t>(s->texHeight),
                                       &s->renderSurface);
  if (!s->textures[0]) {
    // The surface belongs to the texture, so it is cleared rather than released separately.
    s->renderSurface = nullptr;
    destroySprite(entry);
    return false;
  }
  return true;
}

bool createBlankSprite(Sprite** entry, int width, int height, int cellLayout) {
  if (*entry) {
    releaseSpriteTextures(entry);
  } else {
    // A new blank object keeps zero anchors and has no tiles.
    *entry = zeroedSpriteMemory();
    if (!*entry) {
      errorc("Sprite Create", 1);
      return false;
    }
  }
  Sprite* s = *entry;
  s->imageLeft = s->imageTop = 0;
  s->cellLayout = cellLayout;
  // The texture and cell sizes equal the given size, and no GPU texture is created.
  s->resolutionKind = 1;
  s->imageWidth = s->cellWidth = s->texWidth = width;
  s->imageHeight = s->cellHeight = s->texHeight = height;
  return true;
}

void releaseSpriteTextures(Sprite** entry) {
  Sprite* s = entry ? *entry : nullptr;
  if (!s) return;
  // The count is capped at the array size, and index 0 is always visited.
  const int count = s->tileCount < kMaxSpriteTiles ? s->tileCount : kMaxSpriteTiles;
  // A render-target or text object may hold textures[0] with a tile count of 0.
  for (int i = 0; i < (count > 1 ? count : 1); ++i) {
    gpuReleaseTexture(s->textures[i]);
    s->textures[i] = nullptr;
    gpuReleaseTexture(s->maskTextures[i]);
    s->maskTextures[i] = nullptr;
  }
  s->renderSurface = nullptr;  // level 0 of textures[0], gone with it
  if (s->pixels) freeImagePixels(s->pixels);
  s->pixels = nullptr;
}

void destroySprite(Sprite** entry) {
  if (!entry || !*entry) return;
  releaseSpriteTextures(entry);
  releaseSpriteMemory(*entry);
  *entry = nullptr;
}

// Only the drawing state is reset; geometry, textures and pixels are kept. Position goes to the
// screen centre, and every vertex becomes opaque white.
void resetSpriteState(Sprite** entry, uint32_t flags) {
  Sprite* s = *entry;
  if (!s) return;
  s->flags = flags;
  s->parent = 0;
  s->alpha = 255;
  s->blendMode = 1;
  s->cell = 0;
  s->shaderIndex = 0;
  s->color = 0;
  s->anchorX = s->anchorY = 1;
  s->x = g_screenCenterX;
  s->y = g_screenCenterY;
  s->scaleX = s->scaleY = 1.0f;
  s->rotX = s->rotY = s->rotZ = 0.0f;
  s->maskValue1 = s->maskValue2 = 0;
  s->maskMode = 0;
  for (auto& tile : s->vertices)
    for (SpriteVertex& v : tile) v.color = 0xFFFFFFFFu;
  s->tileColor = 0xFFFFFFFFu;
}

void copySpriteState(Sprite** destination, Sprite** source) {
  Sprite* d = *destination;
  const Sprite* s = *source;
  // Copying an object onto itself, or to or from a null entry, does nothing.
  if (!d || !s || d == s) return;
  d->flags = s->flags;
  d->parent = s->parent;
  d->alpha = s->alpha;
  d->blendMode = s->blendMode;
  d->cell = s->cell;
  d->shaderIndex = s->shaderIndex;
  d->color = s->color;
  d->anchorX = s->anchorX;
  d->anchorY = s->anchorY;
  d->cellWidth = s->cellWidth;
  d->cellHeight = s->cellHeight;
  d->x = s->x;
  d->y = s->y;
  d->scaleX = s->scaleX;
  d->scaleY = s->scaleY;
  d->rotX = s->rotX;
  d->rotY = s->rotY;
  d->rotZ = s->rotZ;
  d->maskValue1 = s->maskValue1;
  d->maskValue2 = s->maskValue2;
  d->maskMode = s->maskMode;
  d->texWidth = s->texWidth;
  d->texHeight = s->texHeight;
  d->tileCount = s->tileCount;
  d->tilesX = s->tilesX;
  d->tilesY = s->tilesY;
  d->imageLeft = s->imageLeft;
  d->imageTop = s->imageTop;
  d->imageWidth = s->imageWidth;
  d->imageHeight = s->imageHeight;
  d->cellLayout = s->cellLayout;
  d->resolutionKind = s->resolutionKind;
  // Tile arrays are copied only up to the source's tile count; entries past it keep the
  // destination's old values.
  const int count = s->tileCount < kMaxSpriteTiles ? s->tileCount : kMaxSpriteTiles;
  for (int i = 0; i < count; ++i) {
    d->tileWidth[i] = s->tileWidth[i];
    d->tileHeight[i] = s->tileHeight[i];
    d->tileTexWidth[i] = s->tileTexWidth[i];
    d->tileTexHeight[i] = s->tileTexHeight[i];
    // Whole vertices are copied, colours and texture coordinates included.
    std::memcpy(d->vertices[i], s->vertices[i], sizeof d->vertices[i]);
  }
  d->tileColor = s->tileColor;
  // The destination's matrices are rebuilt on next use, and applySpriteAlpha is run on it with the
  // copied state.
  d->transformDirty = 1;
  applySpriteAlpha(d, nullptr, false);
}

