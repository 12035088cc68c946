// Colour operations: brightness/contrast, blend by colour, curves, replacement, greyscale,
// hue/saturation/lightness and inversion.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "images/image.h"
#include "images/images.h"
#include "image_test_helpers.h"

namespace {

// A pixel per channel value of interest, alpha varied (it must survive every operation).
std::vector<uint32_t> samplePixels() {
  std::vector<uint32_t> v;
  // The values cover both ends of the range (0, 1, 254, 255) and both sides of 128, and the colour
  // channels get c, 255 - c and c * 7 modulo 256, so one pixel mixes low and high channels.
  for (uint32_t c : {0u, 1u, 64u, 100u, 127u, 128u, 200u, 254u, 255u})
    v.push_back(argb(c ^ 0x5A, c, 255 - c, (c * 7) & 0xFF));
  return v;
}

// Builds an expected pixel by keeping the top byte and passing each lower byte, with its index (2
// for bits 16-23, 0 for the lowest), to f; f must return 0-255 or its bits spill into the
// neighbouring channel.
uint32_t perChannel(uint32_t p, const std::function<uint32_t(int n, uint32_t v)>& f) {
  return (p & 0xFF000000u) | f(2, ch(p, 2)) << 16 | f(1, ch(p, 1)) << 8 | f(0, ch(p, 0));
}

class ColourTest : public ::testing::Test {
 protected:
  void SetUp() override { initImageTables(); }
};

TEST_F(ColourTest, BrightnessAndContrast) {
  struct Case {
    int brightness, contrast;
  } cases[] = {{0, 0}, {0, 100}, {10, 0}, {-30, 50}, {20, -100}, {127, -50}};
  for (const Case& c : cases) {
    std::vector<uint32_t> in = samplePixels(), expected;
    for (uint32_t p : in)
      expected.push_back(perChannel(p, [&](int, uint32_t v) {
        // The model centres a channel on 128, scales it by (contrast + 100) / 100, truncates
        // toward zero, then adds brightness and 128 before clamping: with -30/50, 200 gives 72 *
        // 1.5 = 108, and 108 - 30 + 128 = 206; contrast -100 turns every channel into 128 +
        // brightness.
        double scaled = (static_cast<int>(v) - 128) * ((c.contrast + 100) / 100.0);
        return static_cast<uint32_t>(
            std::clamp(static_cast<int>(scaled) + c.brightness + 128, 0, 255));
      }));
    ImagePtr image = makeImage(static_cast<int>(in.size()), 1, in);
    EXPECT_EQ(bcImage(image.get(), c.brightness, c.contrast), 1);
    EXPECT_EQ(pixelsOf(image.get()), expected) << c.brightness << "/" << c.contrast;
  }
  // Contrast 100 doubles the distance from 128: 200 gives 144 + 128 = 272, clamped to 255, 100
  // gives -56 + 128 = 72, 128 stays, and the top byte 9 is untouched.
  ImagePtr image = makeImage(2, 1, {argb(9, 200, 100, 128), 0});
  bcImage(image.get(), 0, 100);
  EXPECT_EQ(image->pixels[0], argb(9, 255, 72, 128));
}

TEST_F(ColourTest, BlendByColour) {
  // Gives, per kind, the blended channel from target d and colour channel s; kinds 2 and 11 are
  // modelled alike, and -1 is reached only by kinds the loop never passes.
  auto value = [](int kind, int d, int s) {
    switch (kind) {
      case 1: return s;
      case 2: case 11: return std::min(d + s, 255);
      case 3: return std::max(d - s, 0);
      case 4: return d * s / 255;
      case 6: return d + s - d * s / 255;
      case 7: return std::max(d, s);
      case 8: return std::min(d, s);
      case 9: return std::abs(d - s);
      case 13: return std::max(d + s - 255, 0);
      case 19: return std::clamp(d + 2 * s - 255, 0, 255);
    }
    return -1;
  };
  for (int kind : {1, 2, 3, 4, 6, 7, 8, 9, 11, 13, 19})
    for (uint32_t colour : {0xFFFF8000u, 0x80FF0000u, 0x01102030u}) {
      uint32_t a = colour >> 24;
      std::vector<uint32_t> in = samplePixels(), expected;
      for (uint32_t p : in)
        expected.push_back(perChannel(p, [&](int n, uint32_t v) {
          uint32_t b = static_cast<uint32_t>(value(kind, static_cast<int>(v), static_cast<int>(ch(colour, n))));
          // A colour alpha below 255 mixes the kind's result b with the original v by a / 255,
          // dividing by 255 through * 257 >> 16 after adding 1: with a = 128, b = 255 and v = 0,
          // 32641 * 257 >> 16 gives 128.
          return a == 255 ? b : ((b * a + v * (255 - a) + 1) * 257) >> 16;
        }));
      ImagePtr image = makeImage(static_cast<int>(in.size()), 1, in);
      EXPECT_EQ(colImage(image.get(), kind, colour), 1);
      EXPECT_EQ(pixelsOf(image.get()), expected) << "kind " << kind << " colour " << colour;
    }
  // Kinds 0 and 22 and a colour with alpha 0 still report success but must leave every pixel as it
  // was.
  std::vector<uint32_t> in = samplePixels();
  ImagePtr image = makeImage(static_cast<int>(in.size()), 1, in);
  EXPECT_EQ(colImage(image.get(), 0, 0xFFFFFFFF), 1);
  EXPECT_EQ(colImage(image.get(), 22, 0xFFFFFFFF), 1);
  EXPECT_EQ(colImage(image.get(), 4, 0x00FFFFFF), 1);
  EXPECT_EQ(pixelsOf(image.get()), in);
  EXPECT_EQ(colImage(nullptr, 1, 0xFFFFFFFF), 0);
}

TEST_F(ColourTest, ToneCurves) {
  ImagePtr image = makeImage(3, 1, {argb(1, 64, 128, 128), argb(2, 128, 64, 0), argb(3, 255, 255, 7)});
  // Red uses 100, green -100 and blue 0: 64 becomes sqrt(64 / 255) * 255 = 127.75, truncated to
  // 127, green 128 becomes (128 / 255)^2 * 255 = 64.25, giving 64, and blue, 0 and 255 stay as
  // they are.
  EXPECT_EQ(colorImage(image.get(), 100, -100, 0), 1);
  EXPECT_EQ(pixelsOf(image.get()),
            (std::vector<uint32_t>{argb(1, 127, 64, 128), argb(2, 180, 16, 0), argb(3, 255, 255, 7)}));
  std::vector<uint32_t> in = samplePixels(), expected;
  for (uint32_t p : in)
    expected.push_back(perChannel(p, [](int n, uint32_t v) {
      int value = n == 2 ? 37 : n == 1 ? -55 : 12;
      // Each channel is raised to 0.5^(value / 100), so a positive value brightens, a negative one
      // darkens, and the cast truncates toward zero.
      return static_cast<uint32_t>(std::pow(v / 255.0, std::pow(0.5, value / 100.0)) * 255.0);
    }));
  ImagePtr many = makeImage(static_cast<int>(in.size()), 1, in);
  colorImage(many.get(), 37, -55, 12);
  EXPECT_EQ(pixelsOf(many.get()), expected);
}

TEST_F(ColourTest, ColourReplacement) {
  // In the 2 x 2 image kind 0 matches the whole 32-bit from value, so the pixel sharing its colour
  // bytes under top byte 0x7F is kept; kind 1 replaces the pixels equal to index 0 (indices 0 and
  // 3), kind 2 only index 1, and only kind 1 expects the depth to become 32.
  struct Case {
    int kind;
    uint32_t from, to;
    std::vector<uint32_t> expected;
    int bits;
  } cases[] = {
      {0, 0xFF010203, 0x00445566, {0x00445566, 0x7F010203, 0xFF0A0B0C, 0x00445566}, 24},
      {1, 0, 0x01000000, {0x01000000, 0x7F010203, 0xFF0A0B0C, 0x01000000}, 32},
      {2, 0, 0x00FFFFFF, {0xFF010203, 0x00FFFFFF, 0xFF0A0B0C, 0xFF010203}, 24},
  };
  for (const Case& c : cases) {
    ImagePtr image = makeImage(2, 2, {0xFF010203, 0x7F010203, 0xFF0A0B0C, 0xFF010203}, 24);
    EXPECT_EQ(color2colorImage(image.get(), c.from, c.to, c.kind), 1);
    EXPECT_EQ(pixelsOf(image.get()), c.expected) << c.kind;
    EXPECT_EQ(image->bits, c.bits);
  }
  // With width 1, kind 2 changes index 0 where the 2 x 2 case changed index 1; both are the last
  // pixel of the first row.
  ImagePtr column = makeImage(1, 2, {5, 6});
  color2colorImage(column.get(), 0, 9, 2);
  EXPECT_EQ(pixelsOf(column.get()), (std::vector<uint32_t>{9, 6}));
}

TEST_F(ColourTest, GreyscaleAndInversion) {
  std::vector<uint32_t> in = samplePixels(), grey;
  for (uint32_t p : in) {
    // The weights for green, red and blue sum to 1 and + 0.5 rounds, so white stays 255; g *
    // 0x010101 writes the grey into all three colour bytes.
    uint32_t g = static_cast<uint32_t>(ch(p, 1) * 0.586611 + ch(p, 2) * 0.298912 +
                                       ch(p, 0) * 0.114477 + 0.5);
    grey.push_back((p & 0xFF000000u) | g * 0x010101u);
  }
  ImagePtr image = makeImage(static_cast<int>(in.size()), 1, in);
  EXPECT_EQ(grayscalImage(image.get()), 1);
  EXPECT_EQ(pixelsOf(image.get()), grey);
  // Blue 255 alone gives 255 * 0.114477 + 0.5 = 29.69, truncated to 29 (0x1D), under the unchanged
  // top byte 0x80.
  ImagePtr fixed = makeImage(2, 1, {0xFFFFFFFF, 0x800000FF});
  grayscalImage(fixed.get());
  EXPECT_EQ(pixelsOf(fixed.get()), (std::vector<uint32_t>{0xFFFFFFFF, 0x801D1D1D}));

  ImagePtr twice = makeImage(static_cast<int>(in.size()), 1, in);
  EXPECT_EQ(negaposiImage(twice.get()), 1);
  // Inversion flips only the three colour bytes, so a second pass restores the input exactly.
  EXPECT_EQ(twice->pixels[0], in[0] ^ 0x00FFFFFF);
  negaposiImage(twice.get());
  EXPECT_EQ(pixelsOf(twice.get()), in);
}

TEST_F(ColourTest, HueSaturationLightness) {
  struct Case {
    int hue, saturation, lightness;
    uint32_t in, expected;
  } cases[] = {
      {0, 0, 0, argb(7, 255, 0, 0), argb(7, 253, 0, 0)},
      {120, 0, 0, argb(7, 255, 0, 0), argb(7, 0, 253, 0)},
      {0, 0, 100, argb(7, 12, 200, 3), argb(7, 255, 255, 255)},
      {0, 0, -100, argb(7, 12, 200, 3), argb(7, 0, 0, 0)},
      // Saturation -100: grey at the lightness (200 + 50) / 2 = 125, through f: 124.
      {0, -100, 0, argb(7, 200, 100, 50), argb(7, 124, 124, 124)},
      {0, 0, 0, argb(9, 77, 77, 77), argb(9, 76, 76, 76)},
  };
  // Even with all amounts zero the output differs from the input (255 becomes 253, 77 becomes 76),
  // so each case states its own result; hue 120 moves full red to green, and lightness 100 or -100
  // reaches white or black whatever the colour.
  for (const Case& c : cases) {
    ImagePtr image = makeImage(1, 1, {c.in});
    EXPECT_EQ(hslImage(image.get(), c.hue, c.saturation, c.lightness), 1);
    EXPECT_EQ(image->pixels[0], c.expected) << c.hue << "/" << c.saturation << "/" << c.lightness;
  }
}

TEST_F(ColourTest, MissingImagesAreReported) {
  struct Case {
    std::function<int()> call;
    const char* tag;
  } cases[] = {
      {[] { return bcImage(nullptr, 0, 0); }, "-BC: "},
      {[] { return colorImage(nullptr, 0, 0, 0); }, "-RGB: "},
      {[] { return color2colorImage(nullptr, 0, 0, 0); }, "-C2C: "},
      {[] { return grayscalImage(nullptr); }, "-GRY: "},
      {[] { return hslImage(nullptr, 0, 0, 0); }, "-HLB: "},
      {[] { return negaposiImage(nullptr); }, "-REV: "},
  };
  for (const Case& c : cases) {
    // Capturing per call ties each expected message to one operation: its tag followed by
    // kImageCannotRead, with a return of 0.
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.tag) + kImageCannotRead);
  }
}

}  // namespace
