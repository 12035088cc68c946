// Pixels into textures and the canvas back into memory. Image pixels are 32-bit words
// (B, G, R, A bytes); the writers convert them to the texture's format. The writers may
// run on any thread (movie frames); they touch only the texture's CPU copy.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/gpu.h"

extern "C" {
// A whole width x height image into level `level` of one texture; the rest of each row
// and the rows below it, up to textureHeight, become transparent black. textureWidth is
// not read. Nothing is written outside the locked level.
void writeTexture2(GpuTexture** texture, const uint32_t* pixels, uint8_t level, const int32_t* width,
                   const int32_t* height, const int32_t* textureWidth, const int32_t* textureHeight);
// The part of an image imageWidth wide that belongs to tile (column, row), tiles being
// g_maxTextureSize pixels apart, into level `level` of the tile's texture.
void writeTexture3(GpuTexture** texture, const uint32_t* pixels, uint8_t level, const int32_t* imageWidth,
                   const int32_t* imageHeight, const int32_t* tileTextureWidth, const int32_t* tileTextureHeight,
                   const int32_t* column, const int32_t* row, const int32_t* tileWidth, const int32_t* tileHeight);
}

// A size at a mip level (v >> level; 0 for sizes that are not positive).
inline int levelSize(int32_t v, int level) { return v > 0 ? (v >> level) : 0; }
// `rows` rows of `columns` pixels from `source` (stride sourceStride pixels) into the level,
// the rest of every row and the rows below up to `clearRows` set to 0; failures are
// reported with `name` in front. single: one converter call when the row size matches the
// pitch. copy (same layout as source, or null): each row is copied there first and
// converted from there while it is still in the cache.
void writeTextureLevel(GpuTexture* texture, const char* name, const uint32_t* source, size_t sourceStride, int level,
                       int columns, int rows, int clearRows, bool single, uint32_t* copy = nullptr);
// Tile (column, row) of an image imageWidth wide whose tiles are stepX x stepY apart.
void writeTextureTile(GpuTexture* texture, const char* name, const uint32_t* pixels, int level, int imageWidth,
                      int stepX, int stepY, int column, int row, int tileWidth, int tileHeight, int tileTextureHeight,
                      uint32_t* copy = nullptr);
// The stage surface as width x height 32-bit pixels (16-bit canvases widened with alpha
// 0xFF); 1 on success.
int getRenderImage(uint32_t* destination, int* width, int* height);
