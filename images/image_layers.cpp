// Difference images on their bases, overlays, and the sprite image effects.
#include "images/image_layers.h"

#include <cstdint>

#include "images/blur.h"
#include "images/colour.h"
#include "images/composite.h"
#include "images/flip.h"
#include "images/image.h"
#include "images/image_cache.h"
#include "images/mosaic.h"
#include "images/rotate.h"
#include "runtime/crc.h"
#include "runtime/files.h"
#include "runtime/paths.h"
#include "script/script.h"

namespace {

// Backslashes made slashes; the second byte of a double-byte character (表, ソ) stays.
std::string withSlashes(std::string path) {
  toForwardSlashes(path.data());
  return path;
}

bool overlayExists(const std::string& path) {
  if (g_archivesPresent && g_dataFileIndex.contains(crc64_hash(path.c_str()))) return true;
  return getPathKind(path.c_str()) == 0;
}

// Composites layer onto *result at its own Left, Top (low 16 bits, unsigned) and Mode.
void layOn(Image** result, const Image* layer) {
  // Left and Top are masked to their low 16 bits, so a Left of -1 arrives as 65535.
  compositeImage(result, layer, layer->mode, layer->left & 0xFFFF, layer->top & 0xFFFF, 0);
}

}  // namespace

std::vector<std::string> splitImageSpec(const std::string& spec) {
  // Starts with one empty part, so the result is never empty: "a?b" gives {"a", "b"}, and a
  // trailing '?' adds an empty part.
  std::vector<std::string> parts(1);
  for (char c : spec) {
    if (c == '?')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

std::string imageFolderOf(const std::string& path) {
  if (path.size() < 2) return {};
  // The last separator with a byte after it, double-byte characters stepped over whole.
  const int at = findLastSeparator(path.c_str());
  // A path with no separator (at 0 and its first byte not one) has no folder.
  return at == 0 && !isPathSeparator(path[0]) ? std::string() : path.substr(0, static_cast<size_t>(at) + 1);
}

int composeImageLayers(const std::vector<std::string>& parts, Image** image, int* kind, bool useCache) {
  if (!image || !*image) return 0;
  // A record with an empty name is a whole picture and is returned as it is.
  if ((*image)->name[0] == 0) return 1;
  const std::string folder = withSlashes(imageFolderOf(parts.empty() ? std::string() : parts[0]));
  // Without a base part, the difference image's own name field names its base, looked up in the
  // folder of part 0.
  const std::string baseName = parts.size() >= 2 ? parts[1] : std::string((*image)->name);
  Image* base = loadCachedImage(withSlashes(folder + baseName).c_str(), kind, useCache, true);
  if (!base) {
    freeImage(image);
    return 0;
  }
  // The difference is laid onto the base, then the composed base replaces *image.
  layOn(&base, *image);
  freeImage(image);
  *image = base;
  for (size_t i = 2; i < parts.size(); ++i) {
    const std::string path = withSlashes(folder + parts[i]);
    // A missing overlay ends the list with success; later parts are not tried.
    if (!overlayExists(path)) return 1;
    Image* layer = loadCachedImage(path.c_str(), kind, useCache, true);
    if (!layer) {
      // On failure the composed picture is released, leaving *image null.
      freeImage(image);
      return 0;
    }
    layOn(image, layer);
    freeImage(&layer);
  }
  return 1;
}

void applyImageEffects(Image** image, int negative, int gray, int rotation, int brightContrast, int color, int hsl,
                       int blur, int mosaic) {
  if (!image || !*image) return;
  if (negative) negaposiImage(*image);
  if (gray) grayscalImage(*image);
  if (rotation == 1) flipHorizontalImage2(image);
  if (rotation == 2) flipVerticalImage2(image);
  if (rotation == 3) rotateImage2(image, 180.0, 0.0, 1);
  // The flip and rotate calls take Image**, so *image is checked again before the effects that
  // work on it in place.
  if (!*image) return;
  if (brightContrast)
    bcImage(*image, static_cast<int8_t>(brightContrast >> 8), static_cast<int8_t>(brightContrast & 0xFF));
  if (color)
    colorImage(*image, static_cast<int8_t>(color >> 16), static_cast<int8_t>(color >> 8), static_cast<int8_t>(color));
  if (hsl) hslImage(*image, static_cast<int16_t>(hsl >> 16), static_cast<int8_t>(hsl >> 8), static_cast<int8_t>(hsl));
  // Blur and mosaic each take two unsigned 16-bit halves, high then low.
  if (blur) blurImage(*image, (blur >> 16) & 0xFFFF, blur & 0xFFFF);
  if (mosaic) mosaicImage(*image, (mosaic >> 16) & 0xFFFF, mosaic & 0xFFFF);
}
