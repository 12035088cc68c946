// Colour operations over the whole pixel buffer: brightness/contrast, blend by colour,
// tone curves, colour replacement, greyscale, hue/saturation/lightness, inversion.
#include "images/colour.h"

#include <algorithm>
#include <cmath>

#include "images/blend.h"
#include "images/image.h"
#include "images/image_ops_messages.h"

namespace {

// Replaces the three colour bytes of every pixel through per-channel tables.
void applyChannelTables(Image* image, const uint8_t* blue, const uint8_t* green,
                        const uint8_t* red) {
  // Each colour byte indexes its own table; the alpha byte is kept. Blue is the low byte.
  uint32_t* p = image->pixels;
  for (int i = 0, n = image->pixelCount; i < n; ++i) {
    uint32_t v = p[i];
    p[i] = (v & 0xFF000000u) | static_cast<uint32_t>(red[(v >> 16) & 0xFF]) << 16 |
           static_cast<uint32_t>(green[(v >> 8) & 0xFF]) << 8 | blue[v & 0xFF];
  }
}

// Reports a missing image or pixel buffer under the operation's tag.
bool present(const Image* image, const char* tag) {
  if (image && image->pixels) return true;
  imageOpMessage(tag, kImageCannotRead);
  return false;
}

}  // namespace

int bcImage(Image* image, int brightness, int contrast) {
  if (!present(image, "-BC: ")) return 0;
  uint8_t table[256];
  // Contrast 0 gives factor 1.0, -100 gives 0 (every channel becomes 128 + brightness), and +100
  // doubles. For example, i = 200, contrast 50 and brightness 10 give 72 * 1.5 + 10 + 128 = 246.
  double factor = (contrast + 100) / 100.0;
  for (int i = 0; i < 256; ++i) {
    int v = static_cast<int>((i - 128) * factor) + brightness + 128;
    table[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
  }
  applyChannelTables(image, table, table, table);
  return 1;
}

int colImage(Image* image, int kind, uint32_t colour) {
  // Maps kind 1-21 to an index into g_blendTables. Entry 0 is never used because kind 0 is refused
  // below.
  static const int kTableOfKind[22] = {-1, 7,  3,  8,  9,  10, 11, 13, 12, 14, 15,
                                       3,  5,  4,  6,  16, 17, 18, 19, 20, 21, 22};
  // No message for this one; a missing image is refused.
  if (!image || !image->pixels) return 0;
  uint32_t a = colour >> 24;
  // A fully transparent colour or an unknown kind changes nothing but still reports success.
  if (a == 0 || kind < 1 || kind > 21) return 1;
  ensureModeTable(kTableOfKind[kind]);
  const uint8_t* table = g_blendTables[kTableOfKind[kind]];
  uint8_t channel[3][256];
  for (int n = 0; n < 3; ++n) {
    uint32_t c = (colour >> (8 * n)) & 0xFF;
    for (uint32_t v = 0; v < 256; ++v) {
      // The table row is the pixel's channel value and the column is the colour's channel. n = 0
      // is the low (blue) byte.
      uint32_t b = table[v * 256 + c];
      // For a partial alpha, the blended value is mixed with the original by a / 255; (x + 1) *
      // 257 >> 16 stands in for dividing by 255. For example, a = 128, b = 255 and v = 0 give 128.
      channel[n][v] =
          static_cast<uint8_t>(a == 255 ? b : ((b * a + v * (255 - a) + 1) * 257) >> 16);
    }
  }
  applyChannelTables(image, channel[0], channel[1], channel[2]);
  return 1;
}

int colorImage(Image* image, int red, int green, int blue) {
  if (!present(image, "-RGB: ")) return 0;
  uint8_t tables[3][256];
  // Listed blue first to match applyChannelTables' parameter order.
  const int values[3] = {blue, green, red};
  for (int n = 0; n < 3; ++n) {
    // Each channel gets a power curve with exponent 0.5^(value / 100). Value 100 gives a square
    // root, so 64 maps to 127; negative values darken.
    double e = std::pow(0.5, values[n] / 100.0);
    // A value of 0 is the identity (the curve's rounding could lose one otherwise).
    for (int i = 0; i < 256; ++i)
      tables[n][i] = values[n] == 0 ? static_cast<uint8_t>(i)
                                    : static_cast<uint8_t>(std::clamp(
                                          static_cast<int>(std::pow(i / 255.0, e) * 255.0), 0, 255));
  }
  applyChannelTables(image, tables[0], tables[1], tables[2]);
  return 1;
}

int color2colorImage(Image* image, uint32_t from, uint32_t to, int kind) {
  if (!present(image, "-C2C: ")) return 0;
  // Kind 1 takes the colour to replace from the top-left pixel and kind 2 from the top-right
  // pixel. Matching compares all 32 bits, alpha included.
  if (kind == 1) from = image->pixels[0];
  if (kind == 2) from = image->pixels[image->width - 1];
  // A replacement colour with any alpha bits set marks the image as 32-bit.
  if (to >= 0x1000000u) image->bits = 32;
  uint32_t* p = image->pixels;
  for (int i = 0, n = image->pixelCount; i < n; ++i)
    if (p[i] == from) p[i] = to;
  return 1;
}

int grayscalImage(Image* image) {
  if (!present(image, "-GRY: ")) return 0;
  // g_greyWeights is read only after ensureAlphaTables has run.
  ensureAlphaTables();
  const double* r = g_greyWeights[0];
  const double* g = g_greyWeights[1];
  const double* b = g_greyWeights[2];
  uint32_t* p = image->pixels;
  for (int i = 0, n = image->pixelCount; i < n; ++i) {
    uint32_t v = p[i];
    // The three weighted channel values are summed, and the + 0.5 rounds to the nearest grey.
    uint32_t grey =
        static_cast<uint32_t>(g[(v >> 8) & 0xFF] + r[(v >> 16) & 0xFF] + b[v & 0xFF] + 0.5) &
        0xFF;
    p[i] = (v & 0xFF000000u) | grey << 16 | grey << 8 | grey;
  }
  return 1;
}

int negaposiImage(Image* image) {
  if (!present(image, "-REV: ")) return 0;
  uint32_t* p = image->pixels;
  // XOR flips the three colour bytes and leaves alpha alone, so applying it twice restores the
  // image.
  for (int i = 0, n = image->pixelCount; i < n; ++i) p[i] ^= 0x00FFFFFF;
  return 1;
}

int hslImage(Image* image, int hue, int saturation, int lightness) {
  if (!present(image, "-HLB: ")) return 0;
  // Saturation is scaled so that 100% is 256; lightness is scaled so that 100% is 255.
  int satK = (saturation * 256) / 100;
  int lightK = (lightness * 255) / 100;
  // A positive lightK pulls values toward white and a negative one toward black. For example,
  // lightK 51 maps x = 100 to (100 * 204 >> 8) + 51 = 130.
  auto light = [lightK](int x) {
    int v;
    if (lightK == 0)
      v = (x * 255) >> 8;
    else if (lightK < 0)
      v = (x * (255 + lightK)) >> 8;
    else
      v = ((x * (255 - lightK)) >> 8) + lightK;
    // Arguments beyond +-100 would leave the byte range; keep them in it.
    return static_cast<uint32_t>(std::clamp(v, 0, 255));
  };
  uint32_t* p = image->pixels;
  for (int i = 0, n = image->pixelCount; i < n; ++i) {
    uint32_t v = p[i];
    int c0 = v & 0xFF, c1 = (v >> 8) & 0xFF, c2 = (v >> 16) & 0xFF;
    int mx = std::max({c0, c1, c2}), mn = std::min({c0, c1, c2});
    int l = (mx + mn) >> 1, d = mx - mn;
    int h = 0, s = 0;
    if (d != 0) {
      // Saturation is on a 0-256 scale; the divisor switches at the midpoint of lightness.
      s = (d * 256) / (l <= 127 ? mx + mn : 510 - mx - mn);
      // Hue 0 is the colour of the low byte c0, with c1 at 120 and c2 at 240 degrees.
      if (mx == c0)
        h = (c1 - c2) * 60 / d;
      else if (mx == c1)
        h = (c2 - c0) * 60 / d + 120;
      else
        h = (c0 - c1) * 60 / d + 240;
    }
    // A positive satK closes that share of the gap to 256, and a negative one scales s down. For
    // example, s = 100 and satK = 128 give 100 + (156 * 128 >> 8) = 178.
    s = s + (((satK > 0 ? 256 - s : s) * satK) >> 8);
    uint32_t alpha = v & 0xFF000000u;
    // A pixel with no saturation left is a grey at its lightness.
    if (s == 0) {
      uint32_t g = light(l);
      p[i] = alpha | g << 16 | g << 8 | g;
      continue;
    }
    h -= hue;
    if (h >= 360)
      h -= 360;
    else if (h < 0)
      h += 360;
    // Hue arguments far outside one turn still land on the circle.
    h %= 360;
    if (h < 0) h += 360;
    // t2 and t1 are the upper and lower channel levels for lightness l and saturation s.
    int t2 = l >= 128 ? (((256 - s) * l) >> 8) + s : ((s + 256) * l) >> 8;
    int t1 = 2 * l - t2;
    auto r = [&](int k) { return ((t2 - t1) * (h - 60 * k)) / 60; };
    int b0, b1, b2;
    // Each 60-degree sector fixes one channel at t2 and one at t1; r(k) ramps the third channel
    // across the sector.
    switch (h / 60) {
      case 0: b0 = t2; b1 = t1 + r(0); b2 = t1; break;
      case 1: b0 = t2 - r(1); b1 = t2; b2 = t1; break;
      case 2: b0 = t1; b1 = t2; b2 = t1 + r(2); break;
      case 3: b0 = t1; b1 = t2 - r(3); b2 = t2; break;
      case 4: b0 = t1 + r(4); b1 = t1; b2 = t2; break;
      default: b0 = t2; b1 = t1; b2 = t2 - r(5); break;
    }
    p[i] = alpha | light(b2) << 16 | light(b1) << 8 | light(b0);
  }
  return 1;
}
