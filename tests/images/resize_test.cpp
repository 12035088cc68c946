// Resize: target sizes, nearest, bilinear (18-bit, 16-bit vector, threaded) and the area
// average, against values computed from the formulas.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "images/image.h"
#include "images/images.h"
#include "images/kernel_test_helpers.h"
#include "runtime/cpu.h"
#include "image_test_helpers.h"

namespace {

// Random 32-bit pixels from a seeded generator, owned by ImagePtr. The same size and seed give the
// same image, so expectations repeat from run to run.
ImagePtr randomImage(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  Image* image = createImage(w, h, 32);
  for (int i = 0; i < image->pixelCount; ++i) image->pixels[i] = rng();
  return ImagePtr(image);
}
// A zeroed target, so any pixel a kernel fails to write shows as 0.
ImagePtr blank(int w, int h) {
  Image* image = createImage(w, h, 32);
  memset(image->pixels, 0, static_cast<size_t>(image->pixelCount) * 4);
  return ImagePtr(image);
}

// Index and fraction of the bilinear walk with `bits` fraction bits (portable rule).
void walk(int w, int tw, int x, int bits, int64_t* c, int64_t* f) {
  // Fixed-point source position for target column x. The step is w / tw in units of 2^bits. A
  // shrink starts at (w - tw) / w; a grow starts at a negative half step, which the max clamps to
  // 0. Example: w = 5, tw = 13, bits = 18 give one = 262144, step = 100824 and start = -80659. x =
  // 0 gives q = 0, so c = 0 and f = 0. x = 12 gives q = 1129229, so c = 4; that exceeds w - 2 = 3,
  // so it is clamped to c = 3 with full weight f = one.
  int64_t one = int64_t(1) << bits;
  int64_t step = w * one / tw;
  int64_t start = tw < w ? (w - tw) * one / w : (w - tw) * one / tw / 2;
  int64_t q = std::max<int64_t>(start + x * step, 0);
  *c = q / one;
  *f = q % one;
  if (*c > w - 2) {
    *c = w - 2;
    *f = one;
  }
  // For a one-pixel-wide source w - 2 is -1, so the clamp above leaves c = -1. This line resets it
  // to column 0 with no fraction.
  if (*c < 0) *c = 0, *f = 0;
}
// The 16-bit walk of the vector kernels.
void walk16(int w, int tw, int x, int64_t* c, int64_t* f) {
  // The same walk with a step unit of 65536, but 65535 in the start term and as the clamped edge
  // fraction, so the top weight is 65535, not 65536.
  int64_t step = w * int64_t(65536) / tw;
  int64_t start = tw < w ? (w - tw) * int64_t(65535) / w : (w - tw) * int64_t(65535) / tw / 2;
  int64_t q = std::max<int64_t>(start + x * step, 0);
  *c = q >> 16;
  *f = q & 0xFFFF;
  if (*c > w - 2) *c = w - 2, *f = 65535;
  if (*c < 0) *c = 0, *f = 0;
}

uint32_t at(const Image* s, int64_t x, int64_t y) {
  // Neighbours past the right or bottom edge count as 0. This happens for r + 1 on a one-row
  // source.
  return x < s->width && y < s->height ? s->pixels[y * s->width + x] : 0;
}

// Expected bilinear result; hbits/vbits the weight scales, `mulhi` the 16-bit arithmetic.
std::vector<uint32_t> expectBilinear(const Image* s, int tw, int th, int hbits, int vbits,
                                     bool mulhi) {
  // Builds the whole expected target in row-major order. The portable check passes 18 and 18. The
  // plain threaded worker passes 16 horizontal and 18 vertical, and then its horizontal position
  // comes from walk16. The right neighbour column is clamped to the last column.
  std::vector<uint32_t> out;
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      int64_t c, f, r, g;
      if (mulhi) {
        walk16(s->width, tw, x, &c, &f);
        walk16(s->height, th, y, &r, &g);
      } else {
        walk(s->width, tw, x, hbits, &c, &f);
        walk(s->height, th, y, vbits, &r, &g);
        if (hbits == 16) walk16(s->width, tw, x, &c, &f);
      }
      const int64_t c1 = std::min<int64_t>(c + 1, s->width - 1);
      out.push_back(expectMix(at(s, c, r), at(s, c1, r), at(s, c, r + 1), at(s, c1, r + 1), f, g, hbits, vbits, mulhi));
    }
  return out;
}

using ResizeTest = KernelTest;

TEST_F(ResizeTest, TargetSizeByKind) {
  // Kind 0 takes percentages, with a 0 side copying the other (50, 10 gives 200 x 30). Kind 1
  // takes pixel sizes: a 0 side follows the aspect ratio, and fractions truncate (10.9, 7.9 gives
  // 10 x 7). Kind 2 takes factors, where 0 again copies the other side. 10% of a 3 x 3 source is
  // expected to give 1 x 1.
  struct Case {
    int w, h, kind;
    double a, b;
    int tw, th;
  } cases[] = {
      {400, 300, 0, 50, 0, 200, 150},  {400, 300, 0, 0, 50, 200, 150},
      {400, 300, 0, 50, 10, 200, 30},  {400, 300, 1, 200, 0, 200, 150},
      {400, 300, 1, 0, 150, 200, 150}, {400, 300, 1, 10.9, 7.9, 10, 7},
      {400, 300, 2, 0, 0.5, 200, 150}, {400, 300, 2, 0.25, 0, 100, 75},
      {400, 300, 2, 1.5, 2, 600, 600}, {400, 300, 5, 3, 3, 1, 1},
      {3, 3, 0, 10, 0, 1, 1},
  };
  for (const Case& c : cases) {
    ImagePtr s = randomImage(c.w, c.h, 1);
    Image* t = nullptr;
    ASSERT_EQ(resizeImage(&t, s.get(), c.a, c.b, c.kind, 0, 0), 1);
    EXPECT_EQ(t->width, c.tw) << c.kind << " " << c.a << "," << c.b;
    EXPECT_EQ(t->height, c.th);
    freeImage(&t);
  }
  ImagePtr s = randomImage(4, 4, 1);
  Image* t = nullptr;
  testing::internal::CaptureStdout();
  // Each failure returns 0 with its own message. A size of 0.5 pixel in kind 1 and a negative
  // factor in kind 2 each print the bad-width text, and a null source prints the cannot-read text.
  // t stays null through all three.
  EXPECT_EQ(resizeImage(&t, s.get(), 0.5, 0.5, 1, 0, 0), 0);
  EXPECT_EQ(resizeImage(&t, s.get(), 0, -1, 2, 0, 0), 0);
  EXPECT_EQ(resizeImage(&t, nullptr, 2, 2, 2, 0, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string("-RES: ") + kImageBadWidthValue + "-RES: " + kImageBadWidthValue + "-RES: " +
                kImageCannotRead);
  EXPECT_EQ(t, nullptr);
}

TEST_F(ResizeTest, NearestPicksTheRoundedSourcePixel) {
  for (auto [w, h, tw, th] : {std::array<int, 4>{5, 4, 13, 9}, {13, 9, 5, 4}, {1, 1, 3, 2}}) {
    ImagePtr s = randomImage(w, h, 2);
    ImagePtr t = blank(tw, th);
    resizeNearest(t.get(), s.get());
    std::vector<uint32_t> expected;
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) {
        // Nearest rounds x * w / tw to the closest source column and clamps it to the last. For 5
        // to 13, x = 12 gives 4.62 + 0.5, which floors to 5 and is clamped to 4.
        int sx = std::min(static_cast<int>(std::floor(double(x) * w / tw + 0.5)), w - 1);
        int sy = std::min(static_cast<int>(std::floor(double(y) * h / th + 0.5)), h - 1);
        expected.push_back(s->pixels[sy * w + sx]);
      }
    EXPECT_EQ(pixelsOf(t.get()), expected) << w << "x" << h << " -> " << tw << "x" << th;
  }
}

TEST_F(ResizeTest, BilinearKernelsFollowTheirArithmetic) {
  bool sse = true;
  (void)sse;
  // The sizes cover growing, shrinking, mixed directions, and one-pixel-wide or one-pixel-tall
  // sources, where walk clamps its index.
  for (auto [w, h, tw, th] : {std::array<int, 4>{5, 4, 13, 9},
                              {13, 9, 5, 4},
                              {8, 8, 3, 17},
                              {1, 5, 4, 7},
                              {6, 1, 2, 3},
                              {37, 23, 64, 11}}) {
    ImagePtr s = randomImage(w, h, static_cast<unsigned>(w * h));
    ImagePtr portable = blank(tw, th), vector = blank(tw, th), reference = blank(tw, th);
    // The portable kernel uses 18-bit weights on both axes. SsePortable uses 16-bit mulhi
    // arithmetic. The vector kernel must equal SsePortable bit for bit.
    resizeBilinear(portable.get(), s.get());
    EXPECT_EQ(pixelsOf(portable.get()), expectBilinear(s.get(), tw, th, 18, 18, false))
        << w << "x" << h << " -> " << tw << "x" << th;
    resizeBilinearSsePortable(reference.get(), s.get());
    EXPECT_EQ(pixelsOf(reference.get()), expectBilinear(s.get(), tw, th, 16, 16, true));
    resizeBilinearSse(vector.get(), s.get());
    EXPECT_EQ(pixelsOf(vector.get()), pixelsOf(reference.get()));
    // Threaded: bands over 4 workers, each worker kind against its own arithmetic.
    g_workerCount = 4;
    // The SSE band worker must reproduce SsePortable. The plain worker must reproduce the mixed
    // 16-bit horizontal and 18-bit vertical arithmetic. g_workerCount is set back to 1 afterwards
    // so later code runs in one band.
    for (bool sseWorker : {false, true}) {
      g_resizeBandWorker = sseWorker ? resizeBandWorkerSse : resizeBandWorker;
      ImagePtr threaded = blank(tw, th);
      resizeBilinearThreaded(threaded.get(), s.get());
      EXPECT_EQ(pixelsOf(threaded.get()),
                sseWorker ? pixelsOf(reference.get()) : expectBilinear(s.get(), tw, th, 16, 18, false))
          << "threaded " << sseWorker;
    }
    g_workerCount = 1;
  }
  // 16-bit weights lose a little: a uniform 255 comes out as 253.
  Image* white = createImage(4, 4, 32);
  for (int i = 0; i < 16; ++i) white->pixels[i] = 0xFFFFFFFF;
  ImagePtr out = blank(7, 7);
  resizeBilinearSse(out.get(), white);
  // 0xFD is 253 in every channel, alpha included.
  EXPECT_EQ(out->pixels[10], 0xFDFDFDFDu);
  freeImage(&white);
}

// Area reduction of one line by overlap weights, truncated.
std::vector<uint32_t> areaLine(const std::vector<uint32_t>& in, int tn) {
  // Reference area average along one line. Example: n = 12, tn = 9. Target 0 covers [0, 12),
  // source 0 spans [0, 9) and source 1 spans [9, 18), so each channel is (9a + 3b) / 12,
  // truncated. The overlaps for one target add up to n, so dividing by n gives the weighted mean.
  int n = static_cast<int>(in.size());
  std::vector<uint32_t> out;
  for (int t = 0; t < tn; ++t) {
    // Target t covers [t * n, (t + 1) * n) in units where a source pixel is tn long.
    uint64_t sum[4] = {0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
      int64_t lo = std::max<int64_t>(int64_t(i) * tn, int64_t(t) * n);
      int64_t hi = std::min<int64_t>(int64_t(i + 1) * tn, int64_t(t + 1) * n);
      if (hi > lo)
        for (int k = 0; k < 4; ++k) sum[k] += ch(in[i], k) * uint64_t(hi - lo);
    }
    uint32_t p = 0;
    for (int k = 0; k < 4; ++k) p |= static_cast<uint32_t>(sum[k] / n) << (8 * k);
    out.push_back(p);
  }
  return out;
}

TEST_F(ResizeTest, AreaAverageByRatio) {
  for (auto [w, h, tw, th] : {std::array<int, 4>{12, 9, 9, 6},
                              {10, 10, 5, 2},
                              {24, 22, 2, 2},
                              {7, 3, 7, 1},
                              {30, 30, 3, 10},
                              {64, 48, 48, 36},
                              {17, 13, 5, 13}}) {
    ImagePtr s = randomImage(w, h, static_cast<unsigned>(w + h));
    // Horizontal pass, bytes kept, then vertical.
    std::vector<uint32_t> temp;
    // The horizontal pass truncates each channel to a byte before the vertical pass runs on those
    // bytes. Rounding therefore happens twice, and the resize must match exactly that.
    for (int y = 0; y < h; ++y) {
      std::vector<uint32_t> row(s->pixels + y * w, s->pixels + (y + 1) * w);
      for (uint32_t v : areaLine(row, tw)) temp.push_back(v);
    }
    std::vector<uint32_t> expected(static_cast<size_t>(tw) * th);
    for (int x = 0; x < tw; ++x) {
      std::vector<uint32_t> column;
      for (int y = 0; y < h; ++y) column.push_back(temp[y * tw + x]);
      std::vector<uint32_t> reduced = areaLine(column, th);
      for (int y = 0; y < th; ++y) expected[y * tw + x] = reduced[y];
    }
    Image* t = nullptr;
    ASSERT_EQ(resizeImage(&t, s.get(), tw, th, 1, 2, 0), 1);
    EXPECT_EQ(pixelsOf(t), expected) << w << "x" << h << " -> " << tw << "x" << th;
    freeImage(&t);
  }
}

TEST_F(ResizeTest, GrowingEitherSideUsesTheEnlargeMethod) {
  ImagePtr s = randomImage(8, 3, 5);
  Image* t = nullptr;
  // 8 x 3 to 6 x 4 shrinks the width but grows the height. The call is expected to take the
  // enlarge path for this, and here the result must match resizeNearest exactly.
  ASSERT_EQ(resizeImage(&t, s.get(), 6, 4, 1, 1, 0), 1);
  ImagePtr nearest = blank(6, 4);
  resizeNearest(nearest.get(), s.get());
  EXPECT_EQ(pixelsOf(t), pixelsOf(nearest.get()));
  // Same size copies; resizeImage2 replaces the image.
  ASSERT_EQ(resizeImage(&t, s.get(), 8, 3, 1, 1, 1), 1);
  EXPECT_EQ(pixelsOf(t), pixelsOf(s.get()));
  // resizeImage2 scales t in place by 2 on each side, so 8 x 3 becomes 16 x 6.
  ASSERT_EQ(resizeImage2(&t, 2, 0, 2, 0, 0), 1);
  EXPECT_EQ(t->width, 16);
  EXPECT_EQ(t->height, 6);
  freeImage(&t);
}

}  // namespace
