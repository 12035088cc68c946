// Clipping, trimming, flips and the clean-up of colour under transparent pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "images/image.h"
#include "images/images.h"
#include "image_test_helpers.h"

namespace {

Image* makeImage(int w, int h, std::vector<uint32_t> pixels, int bits = 32) {
  Image* image = createImage(w, h, bits);
  memcpy(image->pixels, pixels.data(), pixels.size() * 4);
  return image;
}
// 0x100 * row + column + 1, opaque: every pixel names its place.
std::vector<uint32_t> numbered(int w, int h) {
  std::vector<uint32_t> v;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v.push_back(0xFF000000u | (y << 8) | (x + 1));
  return v;
}

TEST(ClipTest, CopiesTheRectanglePaddingOutsideWithTransparency) {
  struct Case {
    int x, y, w, h;
    int width, height;
  } cases[] = {{0, 0, 0, 0, 4, 3}, {1, 1, 2, 2, 2, 2}, {-2, 0, 3, 1, 3, 1},
               {3, 2, 3, 3, 3, 3}, {5, 5, 2, 2, 2, 2}, {-1, -1, 6, 5, 6, 5}};
  std::vector<uint32_t> src = numbered(4, 3);
  Image* source = makeImage(4, 3, src);
  for (const Case& c : cases) {
    Image* target = nullptr;
    ASSERT_EQ(clippingImage(&target, source, c.x, c.y, c.w, c.h), 1);
    ASSERT_EQ(target->width, c.width);
    ASSERT_EQ(target->height, c.height);
    EXPECT_EQ(target->left, c.x);
    EXPECT_EQ(target->top, c.y);
    std::vector<uint32_t> expected;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        int sx = c.x + x, sy = c.y + y;
        expected.push_back(sx >= 0 && sy >= 0 && sx < 4 && sy < 3 ? src[sy * 4 + sx] : 0);
      }
    EXPECT_EQ(pixelsOf(target), expected) << c.x << "," << c.y;
    freeImage(&target);
  }
  Image* image = makeImage(4, 3, src);
  image->mode = 7;
  ASSERT_EQ(clippingImage2(&image, 1, 0, 1, 1), 1);
  EXPECT_EQ(image->mode, 7);
  EXPECT_EQ(pixelsOf(image), (std::vector<uint32_t>{src[1]}));
  testing::internal::CaptureStdout();
  Image* none = nullptr;
  EXPECT_EQ(clippingImage(&none, nullptr, 0, 0, 1, 1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("-CUT: ") + kImageCannotRead);
  freeImage(&image);
  freeImage(&source);
}

TEST(TrimTest, CutsTransparentMargins) {
  // A 10 x 12 image whose visible pixels span columns 3-6 and rows 2-9.
  std::vector<uint32_t> px(120, 0x00FFFFFF);
  for (int y = 2; y <= 9; ++y)
    for (int x = 3; x <= 6; ++x) px[y * 10 + x] = 0x01000000u | (y << 8) | x;
  Image* source = makeImage(10, 12, px);
  struct Case {
    int sides, symmetric, align;
    int x, y, w, h;
  } cases[] = {
      {15, 0, 0, 3, 2, 4, 8},  {4 | 8, 0, 4, 3, 0, 4, 12}, {1, 0, 0, 0, 2, 10, 10},
      {2, 0, 0, 0, 0, 10, 10}, {15, 3, 0, 3, 2, 4, 8},     {15, 0, 2, 3, 2, 4, 8},
      // Symmetric: the smaller margin on both sides (left 3, right 3; top 2, bottom 2).
      {3, 1, 0, 0, 2, 10, 8},
      // Align 4 on 10 wide (remainder 2) grows by 2 and starts one earlier.
      {0, 0, 4, -1, 0, 12, 12},
  };
  for (const Case& c : cases) {
    Image* target = nullptr;
    ASSERT_EQ(trimmingImage(&target, source, c.sides, c.symmetric, c.align), 1);
    EXPECT_EQ(target->left, c.x) << c.sides << "/" << c.symmetric << "/" << c.align;
    EXPECT_EQ(target->top, c.y);
    EXPECT_EQ(target->width, c.w);
    EXPECT_EQ(target->height, c.h);
    freeImage(&target);
  }
  Image* clear = makeImage(3, 4, std::vector<uint32_t>(12, 0));
  Image* strip = nullptr;
  ASSERT_EQ(trimmingImage(&strip, clear, 1 | 2, 0, 0), 1);
  EXPECT_EQ(strip->height, 1);
  EXPECT_EQ(strip->top, 0);
  clear->mode = 5;
  ASSERT_EQ(trimmingImage2(&clear, 15, 0, 0), 1);
  EXPECT_EQ(clear->mode, 0);
  freeImage(&strip);
  freeImage(&clear);
  freeImage(&source);
}

TEST(FlipTest, MirrorsRowsOrColumns) {
  std::vector<uint32_t> src = numbered(3, 2);
  Image* source = makeImage(3, 2, src);
  Image* h = nullptr;
  Image* v = nullptr;
  ASSERT_EQ(flipHorizontalImage(&h, source), 1);
  ASSERT_EQ(flipVerticalImage(&v, source), 1);
  EXPECT_EQ(pixelsOf(h), (std::vector<uint32_t>{src[2], src[1], src[0], src[5], src[4], src[3]}));
  EXPECT_EQ(pixelsOf(v), (std::vector<uint32_t>{src[3], src[4], src[5], src[0], src[1], src[2]}));
  ASSERT_EQ(flipHorizontalImage2(&h), 1);
  ASSERT_EQ(flipVerticalImage2(&v), 1);
  EXPECT_EQ(pixelsOf(h), src);
  EXPECT_EQ(pixelsOf(v), src);
  testing::internal::CaptureStdout();
  EXPECT_EQ(flipHorizontalImage(&h, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("-ROT: ") + kImageCannotRead);
  freeImage(&h);
  freeImage(&v);
  freeImage(&source);
}

TEST(TransparencyTest, ClearsOrSpreadsHiddenColour) {
  const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, hidden = 0x00123456;
  struct Case {
    int n;
    std::vector<uint32_t> in, expected;
  } cases[] = {
      // n = 1: a diagonal neighbour keeps the colour, two pixels away it goes.
      {1,
       {red, hidden, hidden, hidden, hidden, hidden, hidden, hidden, hidden},
       {red, hidden, 0, hidden, hidden, 0, 0, 0, 0}},
      {0, {red, hidden, 0x00000001, blue}, {red, 0, 0, blue}},
      // n = -1: below the red pixel and right of the blue one: the left neighbour (blue)
      // is tried before the one above (red); below comes first; spread pixels keep alpha 0.
      {-1,
       {hidden, red, hidden, blue, hidden, hidden, hidden, hidden, hidden},
       {0x0000FF, red, 0xFF0000, blue, 0x0000FF, 0, 0x0000FF, 0, 0}},
  };
  for (const Case& c : cases) {
    int w = c.in.size() == 9 ? 3 : 2;
    Image* image = makeImage(w, static_cast<int>(c.in.size()) / w, c.in);
    EXPECT_EQ(DurtyTransparency(image, c.n), 1);
    EXPECT_EQ(pixelsOf(image), c.expected) << "n " << c.n;
    EXPECT_EQ(image->bits, 32);
    freeImage(&image);
  }
  // Visible pixels in the next row's first column do not count at the right edge.
  Image* edge = makeImage(3, 2, {0, 0, hidden, red, 0, 0});
  DurtyTransparency(edge, 1);
  EXPECT_EQ(edge->pixels[2], 0u);
  freeImage(&edge);
  // Two passes spread two steps, alternating buffers.
  Image* two = makeImage(4, 1, {red, hidden, hidden, hidden});
  DurtyTransparency(two, -2);
  EXPECT_EQ(pixelsOf(two), (std::vector<uint32_t>{red, 0xFF0000, 0xFF0000, 0}));
  freeImage(&two);
  Image* opaque = makeImage(2, 1, {red, blue});
  EXPECT_EQ(DurtyTransparency(opaque, 0), 1);
  EXPECT_EQ(opaque->bits, 24);
  opaque->pixels[0] = hidden;
  EXPECT_EQ(DurtyTransparency(opaque, 0), 1);
  EXPECT_EQ(opaque->pixels[0], hidden);  // 24-bit images are left alone
  freeImage(&opaque);
  testing::internal::CaptureStdout();
  EXPECT_EQ(DurtyTransparency(nullptr, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("-DTP: ") + kImageCannotRead);
}

}  // namespace
