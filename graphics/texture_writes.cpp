// Texture writers and the canvas read-back.
#include "graphics/texture_writes.h"

#include <cstring>
#include <string>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "graphics/canvas.h"
#include "graphics/d3d_results.h"
#include "graphics/device.h"
#include "runtime/cpu.h"
#include "runtime/log.h"
#include "script/script.h"

namespace {

using RowConverter = void* (*)(void* dst, const void* src, size_t count);

// Converter and bytes per texel of a texture format; null for formats not handled.
RowConverter converterFor(GpuFormat format, int* texelBytes) {
  // 32-bit formats are copied as they are, and the two 16-bit formats get a narrowing row
  // converter. texelBytes is set only when a converter is returned. Every converter is given its
  // length in source bytes, 4 per pixel.
  switch (format) {
    case kGpuFmtA8R8G8B8:
    case kGpuFmtX8R8G8B8:
      *texelBytes = 4;
      return memcpy_simd;
    case kGpuFmtR5G6B5:
      *texelBytes = 2;
      return rowX8R8G8B8ToR5G6B5;
    case kGpuFmtA4R4G4B4:
      *texelBytes = 2;
      return rowA8R8G8B8ToA4R4G4B4;
    default:
      return nullptr;
  }
}

// A row of 32-bit pixels into two places at once. Streaming stores keep the two
// destinations (each written once, read much later) from being read into the cache
// first, which a plain copy into each would do; the source is read once.
void copyRowTwice(void* first, void* second, const void* source, size_t bytes) {
#ifdef __SSE2__
  // The vector path needs all three pointers 16-byte aligned, because the aligned load and the
  // streaming stores require it; any misaligned pointer falls through to two plain copies.
  if (((reinterpret_cast<uintptr_t>(first) | reinterpret_cast<uintptr_t>(second) |
        reinterpret_cast<uintptr_t>(source)) & 15) == 0) {
    const size_t vectors = bytes / 16;
    const __m128i* in = static_cast<const __m128i*>(source);
    __m128i* a = static_cast<__m128i*>(first);
    __m128i* b = static_cast<__m128i*>(second);
    for (size_t i = 0; i < vectors; ++i) {
      const __m128i v = _mm_load_si128(in + i);
      _mm_stream_si128(a + i, v);
      _mm_stream_si128(b + i, v);
    }
    // The tail below one vector is copied plainly: 1000 bytes give 62 vectors (992 bytes) and an
    // 8-byte tail.
    const size_t done = vectors * 16;
    std::memcpy(static_cast<uint8_t*>(first) + done, static_cast<const uint8_t*>(source) + done, bytes - done);
    std::memcpy(static_cast<uint8_t*>(second) + done, static_cast<const uint8_t*>(source) + done, bytes - done);
    return;
  }
#endif
  std::memcpy(first, source, bytes);
  std::memcpy(second, source, bytes);
}

}  // namespace

void writeTextureLevel(GpuTexture* texture, const char* name, const uint32_t* source, size_t sourceStride, int level,
                       int columns, int rows, int clearRows, bool single, uint32_t* copy) {
  const std::string prefix(name);
  // A missing texture is reported as an invalid GetLevelDesc call; every failure is reported
  // through errorc and ends the write.
  if (!texture) {
    errorc(prefix + " GetLevelDesc " + d3dErrorName(kGpuErrInvalidCall), 1);
    return;
  }
  int texel = 0;
  RowConverter convert = converterFor(gpuGetTextureFormat(texture), &texel);
  if (!convert) {
    errorc(prefix + " not D3DFMT", 1);
    return;
  }
  GpuLockedRect locked{};
  // A discarding lock is tried first, then a plain lock if that fails.
  GpuResult r = gpuLockRect(texture, static_cast<uint32_t>(level), &locked, nullptr, kGpuLockDiscard);
  if (r != kGpuOk) r = gpuLockRect(texture, static_cast<uint32_t>(level), &locked, nullptr, 0);
  if (r != kGpuOk) {
    errorc(prefix + " LockRect " + d3dErrorName(r), 1);
    return;
  }
  // The locked level bounds every write.
  uint32_t levelWidth = 0, levelHeight = 0;
  gpuGetTextureSize(texture, &levelWidth, &levelHeight);
  // Each level's size is the base size shifted down, never below 1: a width of 256 at level 9
  // gives 0, which is kept as 1.
  levelWidth = levelWidth >> level ? levelWidth >> level : 1;
  levelHeight = levelHeight >> level ? levelHeight >> level : 1;
  if (columns > static_cast<int>(levelWidth)) columns = static_cast<int>(levelWidth);
  if (rows > static_cast<int>(levelHeight)) rows = static_cast<int>(levelHeight);
  if (clearRows > static_cast<int>(levelHeight)) clearRows = static_cast<int>(levelHeight);
  // Negative counts write nothing; a negative clearRows just leaves the clearing loop idle.
  if (columns < 0) columns = 0;
  if (rows < 0) rows = 0;
  uint8_t* bits = static_cast<uint8_t*>(locked.bits);
  const size_t pitch = static_cast<size_t>(locked.pitch);
  const size_t rowBytes = static_cast<size_t>(columns) * texel;
  // With single set, one converter call covers the level only when there is no copy and both
  // source and level rows lie back to back, e.g. 256 columns of 32-bit texels with pitch 1024 and
  // stride 256.
  if (single && !copy && rowBytes == pitch && sourceStride == static_cast<size_t>(columns)) {
    if (rows > 0) convert(bits, source, static_cast<size_t>(columns) * 4 * rows);
  } else {
    for (int y = 0; y < rows; ++y) {
      uint8_t* line = bits + pitch * y;
      const uint32_t* from = source + sourceStride * y;
      // With a copy and a 32-bit level, one pass over the source fills both the copy and the level
      // row.
      if (copy && columns > 0 && texel == 4) {
        copyRowTwice(copy + sourceStride * y, line, from, static_cast<size_t>(columns) * 4);
      } else {
        if (copy && columns > 0) {
          std::memcpy(copy + sourceStride * y, from, static_cast<size_t>(columns) * 4);
          from = copy + sourceStride * y;
        }
        if (columns > 0) convert(line, from, static_cast<size_t>(columns) * 4);
      }
      // The bytes between the written texels and the row's pitch are zeroed, so padding never
      // keeps old pixels.
      std::memset(line + rowBytes, 0, pitch - rowBytes);
    }
  }
  // Rows from the image's end down to clearRows are zeroed whole; nothing happens when rows
  // already reaches clearRows.
  for (int y = rows; y < clearRows; ++y) std::memset(bits + pitch * y, 0, pitch);
#ifdef __SSE2__
  if (copy) _mm_sfence();  // the streamed rows are in memory before the unlock publishes them
#endif
  r = gpuUnlockRect(texture, static_cast<uint32_t>(level));
  if (r != kGpuOk) errorc(prefix + " UnlockRect " + d3dErrorName(r), 1);
}

void writeTextureTile(GpuTexture* texture, const char* name, const uint32_t* pixels, int level, int imageWidth,
                      int stepX, int stepY, int column, int row, int tileWidth, int tileHeight, int tileTextureHeight,
                      uint32_t* copy) {
  // Offsets are in pixels of the level's image: with imageWidth 3000, steps 2048, level 1 and tile
  // (1, 0), the stride is 1500 and the tile starts 1024 pixels in.
  const size_t stride = static_cast<size_t>(levelSize(imageWidth, level));
  const size_t start = static_cast<size_t>(row) * levelSize(stepY, level) * stride +
                       static_cast<size_t>(column) * levelSize(stepX, level);
  // Tiles never take the one-call path, and the copy is offset by the same start, so it keeps the
  // source's layout.
  writeTextureLevel(texture, name, pixels + start, stride, level, levelSize(tileWidth, level),
                    levelSize(tileHeight, level), levelSize(tileTextureHeight, level), false, copy ? copy + start : nullptr);
}

extern "C" void writeTexture2(GpuTexture** texture, const uint32_t* pixels, uint8_t level, const int32_t* width,
                              const int32_t* height, const int32_t* /*textureWidth*/, const int32_t* textureHeight) {
  if (!texture || !pixels || !width || !height || !textureHeight) return;
  // The image starts at the texture's left edge, so its level width is also the source stride.
  const int w = levelSize(*width, level);
  writeTextureLevel(*texture, "writeTexture2", pixels, static_cast<size_t>(w), level, w, levelSize(*height, level),
                    levelSize(*textureHeight, level), true);
}

extern "C" void writeTexture3(GpuTexture** texture, const uint32_t* pixels, uint8_t level, const int32_t* imageWidth,
                              const int32_t* /*imageHeight*/, const int32_t* /*tileTextureWidth*/,
                              const int32_t* tileTextureHeight, const int32_t* column, const int32_t* row,
                              const int32_t* tileWidth, const int32_t* tileHeight) {
  if (!texture || !pixels || !imageWidth || !tileTextureHeight || !column || !row || !tileWidth || !tileHeight)
    return;
  // Tiles are g_maxTextureSize apart on both axes, and no copy is kept.
  writeTextureTile(*texture, "writeTexture3", pixels, level, *imageWidth, g_maxTextureSize, g_maxTextureSize, *column,
                   *row, *tileWidth, *tileHeight, *tileTextureHeight);
}

int getRenderImage(uint32_t* destination, int* width, int* height) {
  // Returns 0 without reading when a pointer, the device or the stage surface is missing, or when
  // a size is not positive.
  if (!destination || !width || !height || !g_pDevice || !g_pStageSurface || *width <= 0 || *height <= 0) return 0;
  const int w = *width, h = *height;
  // Only an R5G6B5 canvas is read at 2 bytes per texel; any other format is read at 4.
  const bool narrow = g_canvasFormat == kGpuFmtR5G6B5;
  const int texel = narrow ? 2 : 4;
  std::vector<uint8_t> rows(static_cast<size_t>(w) * h * texel);
  const GpuRect rect{0, 0, w, h};
  // The rectangle starts at the surface's corner, and a pitch of w*texel packs the rows with no
  // padding.
  GpuResult r = gpuReadSurface(g_pDevice, g_pStageSurface, &rect, rows.data(), w * texel);
  if (r != kGpuOk) {
    reportError("GetRenderTargetData " + d3dErrorName(r));
    return 0;
  }
  uint8_t* out = reinterpret_cast<uint8_t*>(destination);
  // Each canvas row becomes w 32-bit pixels of the destination through g_readSurfaceRow.
  for (int y = 0; y < h; ++y)
    g_readSurfaceRow(out + static_cast<size_t>(y) * w * 4, rows.data() + static_cast<size_t>(y) * w * texel,
                     static_cast<size_t>(w) * 4);
  return 1;
}
