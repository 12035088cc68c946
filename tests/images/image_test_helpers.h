// Shared by the image tests: owned images, their pixels, and channel packing.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "images/images.h"

struct ImageDeleter {
  // freeImage nulls only the local copy p; the unique_ptr releases its own pointer afterwards.
  void operator()(Image* p) const { freeImage(&p); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

// pixels should hold no more than the w × h words createImage allocates.
inline ImagePtr makeImage(int w, int h, std::vector<uint32_t> pixels, int bits = 32) {
  Image* image = createImage(w, h, bits);
  std::memcpy(image->pixels, pixels.data(), pixels.size() * 4);
  return ImagePtr(image);
}
inline std::vector<uint32_t> pixelsOf(const Image* image) {
  // Copies pixelCount words, leaving out the spare row.
  return std::vector<uint32_t>(image->pixels, image->pixels + image->pixelCount);
}
// argb(0xFF, 1, 2, 3) is 0xFF010203; ch(p, 0) is blue and ch(p, 3) alpha.
inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
inline uint32_t ch(uint32_t p, int n) { return (p >> (8 * n)) & 0xFF; }
