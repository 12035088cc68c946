// Limits the decoders put on what a file may ask for, so a bogus header cannot make them
// allocate without bound.
#pragma once
#include <cstdint>

constexpr int kMaxDecodeSide = 32768;
constexpr int64_t kMaxDecodePixels = int64_t(1) << 26;  // 64 M pixels, 256 MB of buffer

inline bool decodeSizeAllowed(int width, int height) {
  return width >= 1 && height >= 1 && width <= kMaxDecodeSide && height <= kMaxDecodeSide &&
         int64_t(width) * height <= kMaxDecodePixels;
}
