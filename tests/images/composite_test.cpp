// Composite kinds, copyImage, eraseImage and differenceImage.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "images/image.h"
#include "images/images.h"
#include "image_test_helpers.h"

namespace {

// Concatenates text times over, for output where several calls print the same message.
std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Returns an owning pointer released with freeImage, because the functions taking Image** can
// change the image's size, depth and record; pixels must hold at most w * h values, as 4 bytes
// each are copied.
Image* rawImage(int w, int h, std::vector<uint32_t> pixels, int bits = 32) {
  Image* image = createImage(w, h, bits);
  memcpy(image->pixels, pixels.data(), pixels.size() * 4);
  return image;
}
class CompositeTest : public ::testing::Test {
 protected:
  void SetUp() override { initImageTables(); }
};

TEST_F(CompositeTest, KindsActOnEachPixel) {
  const std::vector<uint32_t> target = {0xFF000000, 0xFF102030, 0x80405060, 0x00000000};
  const std::vector<uint32_t> source = {0xFFFFFFFF, 0x00ABCDEF, 0xFF0F0F0F, 0x80FFFFFF};
  // Kind 0 copies the source outright, kind 1 keeps the target only where the source alpha is 0,
  // and kind 2 XORs all 32 bits, so 0x80405060 ^ 0xFF0F0F0F gives 0x7F4F5F6F.
  struct Case {
    int kind;
    std::vector<uint32_t> expected;
  } cases[] = {
      {0, source},
      {1, {0xFFFFFFFF, 0xFF102030, 0xFF0F0F0F, 0x80FFFFFF}},
      {2, {0x00FFFFFF, 0xFFBBEDDF, 0x7F4F5F6F, 0x80FFFFFF}},
      // Opacity 255: an opaque white source acts with alpha 254 (254 on black, A 254 on 128).
      {4, {0xFFFEFEFE, 0xFF102030, 0xFE0F0F0F, 0x7FFFFFFF}},
      // Multiply with alpha 254: over opaque black, and over alpha 128 (o 0, t 127, A 254).
      {5, {0xFF000000, 0xFF102030, 0xFE09090A, 0x7FFFFFFF}},
  };
  for (const Case& c : cases) {
    Image* t = rawImage(4, 1, target);
    ImagePtr s = makeImage(4, 1, source);
    EXPECT_EQ(compositeImage(&t, s.get(), c.kind, 0, 0, 0), 1);
    EXPECT_EQ(pixelsOf(t), c.expected) << "kind " << c.kind;
    freeImage(&t);
  }
  Image* t = rawImage(4, 1, target);
  ImagePtr s = makeImage(4, 1, source);
  // Kinds without an operation (3, outside 0-8, with or without growth) are reported.
  testing::internal::CaptureStdout();
  // Each bad kind is reported before the offset -1 or growth takes effect, so after six calls the
  // target keeps its pixels and width 4.
  for (int kind : {3, 9, -1})
    for (int grow : {0, 1}) EXPECT_EQ(compositeImage(&t, s.get(), kind, -1, 0, grow), 0) << kind;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), repeated(std::string("-CMP: ") + kImageBadCompositeKind, 6));
  EXPECT_EQ(pixelsOf(t), target);
  EXPECT_EQ(t->width, 4);
  testing::internal::CaptureStdout();
  // x = 4 places the source wholly right of a 4-wide target; kind 4 reports the same error under
  // the -BLD: tag instead of -CMP:.
  EXPECT_EQ(compositeImage(&t, s.get(), 0, 4, 0, 0), 0);
  EXPECT_EQ(compositeImage(&t, s.get(), 4, 4, 0, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string("-CMP: ") + kImageBadCoordinates + "-BLD: " + kImageBadCoordinates);
  freeImage(&t);
}

TEST_F(CompositeTest, GrowthGivesA32BitCanvas) {
  Image* t = rawImage(2, 2, {1, 2, 3, 4}, 24);
  ImagePtr s = makeImage(1, 1, {0xFF00FF00});
  // A 1 x 1 source at (2, -1) with growth on stretches the canvas over x 0 to 2 and y -1 to 1: it
  // becomes 3 x 3 at 32 bits, the old rows move down one, new pixels are 0 and the source lands at
  // index 2.
  ASSERT_EQ(compositeImage(&t, s.get(), 0, 2, -1, 1), 1);
  EXPECT_EQ(t->width, 3);
  EXPECT_EQ(t->height, 3);
  EXPECT_EQ(t->bits, 32);
  EXPECT_EQ(pixelsOf(t), (std::vector<uint32_t>{0, 0, 0xFF00FF00, 1, 2, 0, 3, 4, 0}));
  freeImage(&t);
}

TEST_F(CompositeTest, XorDifferenceRestoresThroughComposite) {
  std::vector<uint32_t> base = {0xFF112233, 0x00000000, 0x80FFFFFF, 0xFF000000};
  std::vector<uint32_t> picture = {0xFF112233, 0xFF445566, 0x00000000, 0xFF010101};
  Image* diff = rawImage(2, 2, picture);
  ImagePtr b = makeImage(2, 2, base);
  // Mode 2 stores picture XOR base and records 2 in mode; compositing with kind 2 XORs the base
  // back in, and (p ^ b) ^ b = p restores every pixel, alpha included.
  ASSERT_EQ(differenceImage(&diff, b.get(), 2, -1), 1);
  EXPECT_EQ(diff->mode, 2);
  Image* restored = rawImage(2, 2, base);
  ASSERT_EQ(compositeImage(&restored, diff, diff->mode, 0, 0, 0), 1);
  EXPECT_EQ(pixelsOf(restored), picture);
  freeImage(&diff);
  freeImage(&restored);
}

TEST_F(CompositeTest, DifferenceModes) {
  const std::vector<uint32_t> base = {0xFF112233, 0x00000000, 0x80FFFFFF, 0x00000000};
  const std::vector<uint32_t> same = base;
  const std::vector<uint32_t> picture = {0xFF112233, 0xFF445566, 0x00ABCDEF, 0x00123456};
  ImagePtr b = makeImage(2, 2, base);
  // Identical images: modes 0-2 report "same"; modes 4-8 count any visible pixel.
  for (int mode : {0, 1, 2}) {
    Image* t = rawImage(2, 2, same);
    testing::internal::CaptureStdout();
    EXPECT_EQ(differenceImage(&t, b.get(), mode, -1), 0) << mode;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("-SP3: ") + kSameImage);
    freeImage(&t);
  }
  for (int mode : {4, 5, 6, 7, 8}) {
    Image* t = rawImage(2, 2, same);
    EXPECT_EQ(differenceImage(&t, b.get(), mode, -1), 1) << mode;
    EXPECT_EQ(t->mode, mode);
    freeImage(&t);
  }
  // Mode 1 turns equal pixels into 0, or into the key, which also leaves 24 bits; it keeps changed
  // ones and turns a transparent picture pixel over a visible base into 0x01000000; mode 2 is XOR,
  // as 0x80FFFFFF ^ 0x00ABCDEF = 0x80543210; mode 9 returns 0 and leaves pixels and mode alone.
  struct Case {
    int mode, key;
    int result, storedMode, bits;
    std::vector<uint32_t> expected;
  } cases[] = {
      {0, -1, 1, 0, 32, picture},
      {1, -1, 1, 1, 32, {0x00000000, 0xFF445566, 0x01000000, 0x00000000}},
      {1, 0x0000FF00, 1, 1, 24, {0xFF00FF00, 0xFF445566, 0x01000000, 0xFF00FF00}},
      {2, -1, 1, 2, 32, {0, 0xFF445566, 0x80543210, 0x00123456}},
      // Mode 3: a target pixel transparent where the base shows (alpha 128 > 2): XOR.
      {3, -1, 1, 2, 32, {0, 0xFF445566, 0x80543210, 0x00123456}},
      {4, -1, 1, 4, 32, picture},
      // Flattened onto white; transparent pixels by the base's alpha.
      {5, -1, 1, 5, 32, {0xFF112233, 0xFF445566, 0x80FFFFFF, 0x00FFFFFF}},
      {9, -1, 0, 0, 32, picture},
  };
  for (const Case& c : cases) {
    Image* t = rawImage(2, 2, picture);
    testing::internal::CaptureStdout();
    EXPECT_EQ(differenceImage(&t, b.get(), c.mode, c.key), c.result) << c.mode;
    std::string out = testing::internal::GetCapturedStdout();
    // Mode 3 prints one line as it chooses XOR; the output of the other modes is not compared.
    if (c.mode == 3) {
      EXPECT_EQ(out, "11, d0, s128\n");
    }
    EXPECT_EQ(t->mode, c.storedMode);
    EXPECT_EQ(t->bits, c.bits);
    EXPECT_EQ(pixelsOf(t), c.expected) << c.mode;
    freeImage(&t);
  }
  // Mode 3 without such a pixel uses the colour key.
  ImagePtr opaqueBase = makeImage(1, 2, {0xFF000000, 0xFF000001});
  // With no transparent target pixel over a visible base, mode 3 falls back to mode 1: the equal
  // pixel becomes 0 and the stored mode is 1.
  Image* t = rawImage(1, 2, {0xFF000000, 0xFF000002});
  EXPECT_EQ(differenceImage(&t, opaqueBase.get(), 3, -1), 1);
  EXPECT_EQ(t->mode, 1);
  EXPECT_EQ(pixelsOf(t), (std::vector<uint32_t>{0, 0xFF000002}));
  ImagePtr other = makeImage(2, 1, {0, 0});
  testing::internal::CaptureStdout();
  // A base of another size and a null base both return 0, each reported under -DIF: with its own
  // message.
  EXPECT_EQ(differenceImage(&t, other.get(), 0, -1), 0);
  EXPECT_EQ(differenceImage(&t, nullptr, 0, -1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string("-DIF: ") + kImageSizesDiffer + "-DIF: " + kImageNotLoaded);
  freeImage(&t);
}

TEST_F(CompositeTest, CopyImageKeepsOrReplacesTheRecord) {
  ImagePtr source = makeImage(2, 1, {7, 8}, 24);
  Image* same = rawImage(2, 1, {0, 0});
  strcpy(same->name, "keep");
  same->left = 3;
  same->mode = 2;
  // At the same size the target keeps its name, left, mode and 32-bit depth although the source
  // has 24 bits; only the pixels are copied.
  ASSERT_EQ(copyImage(&same, source.get()), 1);
  EXPECT_STREQ(same->name, "keep");
  EXPECT_EQ(same->left, 3);
  EXPECT_EQ(same->mode, 2);
  EXPECT_EQ(same->bits, 32);
  EXPECT_EQ(pixelsOf(same), (std::vector<uint32_t>{7, 8}));
  Image* other = rawImage(3, 1, {0, 0, 0});
  strcpy(other->name, "gone");
  other->left = 5;
  // A different size replaces the record: the name is empty, left is 0 and the source's 24-bit
  // depth is taken over.
  ASSERT_EQ(copyImage(&other, source.get()), 1);
  EXPECT_STREQ(other->name, "");
  EXPECT_EQ(other->left, 0);
  EXPECT_EQ(other->bits, 24);
  EXPECT_EQ(pixelsOf(other), (std::vector<uint32_t>{7, 8}));
  EXPECT_EQ(copyImage(&other, nullptr), 0);
  freeImage(&same);
  freeImage(&other);
}

TEST_F(CompositeTest, EraseClipsItsRectangle) {
  // A width or height of 0 means the full image size before clipping: (-2, 0, 0, 1) spans x -2 to
  // 1 and clears indices 0 and 1; rectangles wholly outside clear nothing yet still return 1.
  struct Case {
    int x, y, w, h;
    std::vector<int> cleared;  // indices in a 4 x 3 image
  } cases[] = {
      {0, 0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {-2, 0, 0, 1, {0, 1}},
      {2, 1, 5, 5, {6, 7, 10, 11}},
      {1, -1, 2, 2, {1, 2}},
      {4, 0, 1, 1, {}},
      {-5, 0, 2, 2, {}},
  };
  for (const Case& c : cases) {
    ImagePtr image = makeImage(4, 3, std::vector<uint32_t>(12, 0xFFFFFFFF));
    EXPECT_EQ(eraseImage(image.get(), c.x, c.y, c.w, c.h), 1);
    std::vector<uint32_t> expected(12, 0xFFFFFFFF);
    for (int i : c.cleared) expected[i] = 0;
    EXPECT_EQ(pixelsOf(image.get()), expected) << c.x << "," << c.y;
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(eraseImage(nullptr, 0, 0, 0, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("-ERS: ") + kImageCannotRead);
}

}  // namespace
