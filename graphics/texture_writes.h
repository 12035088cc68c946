// Pixels into textures and the canvas back into memory. Image pixels are 32-bit words
// (B, G, R, A bytes); the writers convert them to the texture's format. The writers may
// run on any thread (movie frames); they touch only the texture's CPU copy.
#pragma once
#include <cstdint>

#include "platform/gpu.h"

struct Sprite;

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
// The adapter object and the device, through each pointer that is not null.
void getDirect3D9(GpuSystem** system, GpuDevice** device);
}

// A width x height image into every tile texture of a sprite object at `level`.
void writeSpriteTextures(Sprite** entry, const uint32_t* pixels, int level, int width, int height);
// The same into another set of textures laid out like the object's tiles (its masks).
// copy (or null): a buffer of the image's layout that the pixels are copied into on the
// way, in the same pass.
void writeSpriteTileSet(const Sprite* object, GpuTexture* const* textures, const uint32_t* pixels, int level,
                        int width, int height, uint32_t* copy = nullptr);
// The stage surface as width x height 32-bit pixels (16-bit canvases widened with alpha
// 0xFF); 1 on success.
int getRenderImage(uint32_t* destination, int* width, int* height);
