// An image into the tile textures of a sprite object: tile sizes under the device's
// texture rules, the tile quads, the upload, a mip level and the mask textures.
#include <cmath>
#include <cstring>
#include <string>

#include "graphics/d3d_results.h"
#include "graphics/device.h"
#include "graphics/sprites/sprites.h"
#include "graphics/texture_writes.h"
#include "images/image.h"
#include "images/resize.h"
#include "script/script.h"

namespace {

// Makes a texture in the managed pool with the device's texture format. On failure the error is
// reported and null is returned.
GpuTexture* makeTileTexture(int width, int height, int levels) {
  GpuTexture* texture = nullptr;
  GpuResult r = gpuCreateTexture(g_pDevice, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                 static_cast<uint32_t>(levels), 0, g_textureFormat, kGpuPoolManaged, &texture);
  if (r != kGpuOk) {
    reportDeviceError("CreateTexture ", r);
    return nullptr;
  }
  return texture;
}

// Frees the object without the pixel buffer, which stays with the caller.
void dropObject(Sprite** entry) {
  (*entry)->pixels = nullptr;
  destroySprite(entry);
}


// Rounds up to an even number: 5 gives 6, 6 stays 6.
int evenCeiling(int v) { return (v + 1) & ~1; }

// Level 0 of the object's textures from pixels, or from source with pixels filled on the way.
void writeImage(const Sprite* s, uint32_t* pixels, const uint32_t* source, int width, int height) {
  // With a source, the pixels are read from source and also written into pixels on the way;
  // without one, pixels itself is read.
  writeSpriteTileSet(s, s->textures, source ? source : pixels, 0, width, height, source ? pixels : nullptr);
}

}  // namespace

bool spriteTexturesReusable(const Sprite* s, int width, int height, int cellLayout, uint32_t flags) {
  // A null object is never reusable. Two levels are needed only when the sprite asks for mipmaps
  // and mipmapping is in effect.
  const int levels = (flags & kSpriteMipMapped) && g_mipMapInEffect ? 2 : 1;
  return s && s->imageWidth == width && s->imageHeight == height && s->textures[0] && !s->renderSurface &&
         s->cellLayout == cellLayout && s->textureLevels == levels && s->tileCount >= 1;
}

bool buildSpriteTextures(Sprite** entry, uint32_t* pixels, int W, int H, int L, int kind, uint32_t flags,
                         const uint32_t* source) {
  if (!entry || !pixels || W < 1 || H < 1) return false;
  const bool mip = (flags & kSpriteMipMapped) && g_mipMapInEffect;
  const int levels = mip ? 2 : 1;
  // Reuse path: the image is written into the existing textures, an old pixel buffer other than
  // pixels is freed, and the object takes ownership of pixels.
  if (spriteTexturesReusable(*entry, W, H, L, flags)) {
    Sprite* s = *entry;
    writeImage(s, pixels, source, W, H);
    if (s->pixels && s->pixels != pixels) freeImagePixels(s->pixels);
    s->pixels = pixels;
    if (mip) buildSpriteMipLevel(entry, 1);
    s->resolutionKind = kind;
    s->transformDirty = 1;
    return true;
  }
  if (*entry) {
    releaseSpriteTextures(entry);
  } else if (!(*entry = allocateSprite())) {
    return false;
  }
  Sprite* s = *entry;
  s->cellLayout = L;
  s->resolutionKind = kind;
  s->transformDirty = 1;
  s->textureLevels = levels;
  // L holds columns minus one from bit 4 up and rows minus one in its low 4 bits: 0x21 gives 3
  // columns and 2 rows.
  const int columns = (L >> 4) + 1, rows = (L & 15) + 1;
  int maxW = g_maxTextureSize, maxH = g_maxTextureSize;
  // A cell sheet with several columns or rows that is larger than g_maxTextureSize may use the
  // device's own maximum instead.
  if (columns > 1 && W > g_maxTextureSize) maxW = g_deviceMaxTextureWidth;
  if (rows > 1 && H > g_maxTextureSize) maxH = g_deviceMaxTextureHeight;
  if (maxW < 1 || maxH < 1) {
    dropObject(entry);
    return false;
  }
  int tw = powerOfTwoCeiling(W), th = powerOfTwoCeiling(H);
  if (g_textureSquareInEffect) tw = th = tw > th ? tw : th;
  // Tiling starts only when the limit is below the power-of-two size: W = 1500 with limit 1024
  // gives tw = 2048 and 2 tiles, while W = 1024 stays 1 tile.
  const int64_t tilesX = maxW < tw ? (int64_t{W} + maxW - 1) / maxW : 1;
  const int64_t tilesY = maxH < th ? (int64_t{H} + maxH - 1) / maxH : 1;
  if (tilesX * tilesY > kMaxSpriteTiles) {
    errorc("Sprite Size Over " + std::to_string(tilesX) + "," + std::to_string(tilesY), 1);
    dropObject(entry);
    return false;
  }
  s->tilesX = static_cast<int32_t>(tilesX);
  s->tilesY = static_cast<int32_t>(tilesY);
  s->tileCount = s->tilesX * s->tilesY;
  // Integer division: W = 300 with 3 columns gives cells 100 wide.
  s->cellWidth = W / columns;
  s->cellHeight = H / rows;
  s->imageWidth = W;
  s->imageHeight = H;
  const float ax = static_cast<float>(s->anchorX), ay = static_cast<float>(s->anchorY);

  if (s->tileCount == 1) {
    // A single tile is sized to a power of two, or only rounded up to an even number when
    // power-of-two textures are not in effect.
    int texW = g_texturePow2InEffect ? tw : evenCeiling(W);
    int texH = g_texturePow2InEffect ? th : evenCeiling(H);
    if (g_textureSquareInEffect) texW = texH = texW > texH ? texW : texH;
    s->texWidth = s->tileTexWidth[0] = texW;
    s->texHeight = s->tileTexHeight[0] = texH;
    s->tileWidth[0] = W;
    s->tileHeight[0] = H;
    // fu is the part of the texture one cell covers: a cell 100 wide on a texture 128 wide gives
    // 0.78125. With several columns the quad and u end at one cell. With a single column the quad
    // is 2 wide, the full quad template, and keeps the template u.
    const float fu = static_cast<float>(s->cellWidth) / static_cast<float>(texW);
    const float fv = static_cast<float>(s->cellHeight) / static_cast<float>(texH);
    SpriteVertex* v = startTileQuad(s, 0);
    const float left = -ax * fu, top = ay * fv;
    v[0].x = v[1].x = left;
    v[2].x = v[3].x = columns > 1 ? left + 2.0f * fu : left + 2.0f;
    if (columns > 1) v[2].u = v[3].u = v[2].maskU = v[3].maskU = fu;
    v[0].y = v[2].y = top;
    v[1].y = v[3].y = rows > 1 ? top - 2.0f * fv : top - 2.0f;
    if (rows > 1) v[1].v = v[3].v = v[1].maskV = v[3].maskV = fv;
    if (!(s->textures[0] = makeTileTexture(texW, texH, levels))) {
      dropObject(entry);
      return false;
    }
  } else {
    s->texWidth = maxW;
    s->texHeight = maxH;
    // The last tile holds the remainder: 1500 with limit 1024 leaves 476, and an exact multiple
    // leaves a full tile.
    const int remX = W % maxW ? W % maxW : maxW, remY = H % maxH ? H % maxH : maxH;
    const int cx = s->cellWidth % maxW, cy = s->cellHeight % maxH;
    const float fx = 2.0f * static_cast<float>(cx) / static_cast<float>(maxW);
    const float fy = 2.0f * static_cast<float>(cy) / static_cast<float>(maxH);
    // ox and oy shift the tile grid by the anchor times its extent, less a and b when the cell
    // size is not a multiple of the tile size.
    const float a = fx != 0.0f ? 1.0f - fx / 2.0f : 0.0f, b = fy != 0.0f ? 1.0f - fy / 2.0f : 0.0f;
    const float ox = ax * (static_cast<float>(s->tilesX) - a), oy = ay * (static_cast<float>(s->tilesY) - b);
    for (int ty = 0; ty < s->tilesY; ++ty) {
      for (int tx = 0; tx < s->tilesX; ++tx) {
        const int i = ty * s->tilesX + tx;
        const bool lastColumn = tx == s->tilesX - 1, lastRow = ty == s->tilesY - 1;
        s->tileWidth[i] = lastColumn ? remX : maxW;
        s->tileHeight[i] = lastRow ? remY : maxH;
        // Only the last column and the last row shrink, to the power-of-two size of the remainder.
        int texW = lastColumn ? powerOfTwoCeiling(remX) : maxW;
        int texH = lastRow ? powerOfTwoCeiling(remY) : maxH;
        if (g_textureSquareInEffect) texW = texH = texW > texH ? texW : texH;
        s->tileTexWidth[i] = texW;
        s->tileTexHeight[i] = texH;
        SpriteVertex* v = startTileQuad(s, i);
        const float left = 2.0f * static_cast<float>(tx) - ox, top = oy - 2.0f * static_cast<float>(ty);
        // A tile spans 2 units, except in the last column or row when a cell ends part of the way
        // into a tile; then the span is scaled from the remaining texture width or height.
        const float kx = (lastColumn && fx != 0.0f)
                             ? 2.0f * static_cast<float>(texW - cx) / static_cast<float>(maxW) + fx
                             : 2.0f;
        const float ky = (lastRow && fy != 0.0f)
                             ? 2.0f * static_cast<float>(texH - cy) / static_cast<float>(maxH) + fy
                             : 2.0f;
        v[0].x = v[1].x = left;
        if (columns > 1) {
          v[2].u = v[3].u = v[2].maskU = v[3].maskU = static_cast<float>(s->cellWidth) / static_cast<float>(texW);
          v[2].x = v[3].x = left + static_cast<float>(s->cellWidth) * kx / static_cast<float>(texW);
        } else {
          v[2].x = v[3].x = left + kx;
        }
        v[0].y = v[2].y = top;
        if (rows > 1) {
          v[1].v = v[3].v = v[1].maskV = v[3].maskV = static_cast<float>(s->cellHeight) / static_cast<float>(texH);
          v[1].y = v[3].y = top - static_cast<float>(s->cellHeight) * ky / static_cast<float>(texH);
        } else {
          v[1].y = v[3].y = top - ky;
        }
        if (!(s->textures[i] = makeTileTexture(texW, texH, levels))) {
          dropObject(entry);  // releases the tiles made before
          return false;
        }
      }
    }
  }
  // The object keeps pixels only after every tile has been made. A mip build then writes level 1.
  writeImage(s, pixels, source, W, H);
  s->pixels = pixels;
  if (mip) buildSpriteMipLevel(entry, 1);
  return true;
}

// Wraps the object's own pixel buffer as a 32-bit image without copying it.
Image spritePixelsImage(const Sprite* s) {
  Image image{};
  image.width = s->imageWidth;
  image.height = s->imageHeight;
  image.bits = 32;
  image.pixelCount = s->imageWidth * s->imageHeight;
  image.pixels = s->pixels;
  return image;
}

// Each level halves the image size: 300 at level 1 gives 150. A zero dimension, or a failed
// resize, leaves the level unwritten.
void buildSpriteMipLevel(Sprite** entry, int level) {
  Sprite* s = entry ? *entry : nullptr;
  if (!s || !s->pixels) return;
  const int w = s->imageWidth >> level, h = s->imageHeight >> level;
  if (w == 0 || h == 0) return;
  const Image source = spritePixelsImage(s);
  Image* reduced = nullptr;
  if (!resizeImage(&reduced, &source, w, h, 1, 1, 2) || !reduced) {
    freeImage(&reduced);
    return;
  }
  // Gets the full image size, and the level, so the writer works out each tile's size at that
  // level.
  writeSpriteTextures(entry, reduced->pixels, level, s->imageWidth, s->imageHeight);
  freeImage(&reduced);
}

bool writeMaskTextures(Sprite** entry, const uint32_t* pixels, int width, int height) {
  Sprite* s = entry ? *entry : nullptr;
  if (!s || !pixels || s->tileCount < 1) return false;
  // made marks only textures created by this call, so a failure releases those and keeps mask
  // textures that existed before.
  bool made[kMaxSpriteTiles] = {};
  auto fail = [&]() {
    for (int i = 0; i < kMaxSpriteTiles; ++i)
      if (made[i]) {
        gpuReleaseTexture(s->maskTextures[i]);
        s->maskTextures[i] = nullptr;
      }
    return false;
  };
  if (s->tileCount == 1) {
    if (!s->maskTextures[0]) {
      // A single tile's mask uses the object's texture size and is written with the mask's own
      // width and height.
      if (!(s->maskTextures[0] = makeTileTexture(s->texWidth, s->texHeight, 1))) return fail();
      made[0] = true;
    }
    const int32_t w = width, h = height;
    writeTexture2(&s->maskTextures[0], pixels, 0, &w, &h, &s->texWidth, &s->texHeight);
    return true;
  }
  for (int r = 0; r < s->tilesY; ++r) {
    for (int c = 0; c < s->tilesX; ++c) {
      const int i = r * s->tilesX + c;
      if (!s->maskTextures[i]) {
        if (!(s->maskTextures[i] = makeTileTexture(s->tileTexWidth[i], s->tileTexHeight[i], 1))) return fail();
        made[i] = true;
      }
    }
  }
  writeSpriteTileSet(s, s->maskTextures, pixels, 0, width, height);
  return true;
}

void writeSpriteTileSet(const Sprite* s, GpuTexture* const* textures, const uint32_t* pixels, int level, int width,
                        int height, uint32_t* copy) {
  if (!s || !pixels) return;
  // A single tile is written whole at the size the level gives. Several tiles are written one by
  // one, and the writing stops at kMaxSpriteTiles.
  if (s->tileCount <= 1) {
    writeTextureLevel(textures[0], "writeTexture2", pixels, static_cast<size_t>(levelSize(width, level)), level,
                      levelSize(width, level), levelSize(height, level), levelSize(s->texHeight, level), true, copy);
    return;
  }
  // Tiles lie texWidth x texHeight apart: the tile limit of this object, which is the
  // device limit rather than g_maxTextureSize for wide or tall cell sheets.
  for (int r = 0; r < s->tilesY; ++r) {
    for (int c = 0; c < s->tilesX; ++c) {
      const int i = r * s->tilesX + c;
      if (i >= kMaxSpriteTiles) return;
      writeTextureTile(textures[i], "writeTexture3", pixels, level, width, s->texWidth, s->texHeight, c, r,
                       s->tileWidth[i], s->tileHeight[i], s->tileTexHeight[i], copy);
    }
  }
}

void writeSpriteTextures(Sprite** entry, const uint32_t* pixels, int level, int width, int height) {
  // A null entry or object writes nothing, and no copy of the pixels is made.
  if (entry && *entry) writeSpriteTileSet(*entry, (*entry)->textures, pixels, level, width, height);
}
