// Rotation: exact turns, nearest and bilinear sampling against the fixed-point walk, and
// the vector and threaded forms against their references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "images/image.h"
#include "images/images.h"
#include "images/kernel_test_helpers.h"
#include "runtime/cpu.h"

namespace {

// A raw-pointer form of the random image; the caller frees it with freeImage.
Image* randomRawImage(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  Image* image = createImage(w, h, 32);
  for (int i = 0; i < image->pixelCount; ++i) image->pixels[i] = rng();
  return image;
}

struct Walk {
  // W and H are the output size. S and C are the fixed-point sine and cosine steps. x0 and y0 are
  // the source position of output pixel (0, 0), in the same units.
  int W, H;
  int64_t S, C, x0, y0;
};

// The geometry: `one` the fixed-point unit of the steps (2^18, or 65535 for the 16-bit
// kernels), `centre` that of the centre terms, `offsets` whether the bilinear centring
// offsets are added.
Walk geometry(const Image* s, double degrees, double scale, double one, int64_t centre,
              bool offsets) {
  // Pi is taken at float precision and widened, and the angle is negated. The bounding box of the
  // turned w x h rectangle, rounded, is the output size. A nonzero scale multiplies that size and
  // divides the steps, so each output pixel covers less source. Example: 9 x 7 at 90 degrees gives
  // roughly W = 7 and H = 9.
  const double pi = static_cast<double>(3.1415927410125732f);
  double t = degrees * -pi / 180, sn = std::sin(t), cs = std::cos(t);
  int w = s->width, h = s->height;
  Walk g;
  g.W = static_cast<int>(std::fabs(h * sn) + std::fabs(w * cs) + 0.5);
  g.H = static_cast<int>(std::fabs(h * cs) + std::fabs(w * sn) + 0.5);
  if (scale != 0) {
    g.W = static_cast<int>(g.W * scale);
    g.H = static_cast<int>(g.H * scale);
    sn /= scale;
    cs /= scale;
  }
  g.S = static_cast<int64_t>(sn * one + 0.5);
  g.C = static_cast<int64_t>(cs * one + 0.5);
  // The 16-bit kernels use 65535 as the centring unit; the others use the centre unit. The offsets
  // follow the same shrink-or-grow rule as the resize walk.
  int64_t unitOffset = one == 65535.0 ? 65535 : centre;
  int64_t ex = 0, ey = 0;
  if (offsets) {
    ex = g.W < w ? (w - g.W) * unitOffset / w : (w - g.W) * unitOffset / g.W / 2;
    ey = g.H < h ? (h - g.H) * unitOffset / h : (h - g.H) * unitOffset / g.H / 2;
  }
  // Start from the source centre and step back half the output width and half the output height
  // along the rotated axes, so the output centre maps onto the source centre.
  g.x0 = (g.H >> 1) * g.S + ex + (w >> 1) * centre - (g.W >> 1) * g.C;
  g.y0 = (h >> 1) * centre + ey - (g.H >> 1) * g.C - (g.W >> 1) * g.S;
  return g;
}

uint32_t pixelAt(const Image* s, int64_t x, int64_t y) {
  return x < 0 || y < 0 || x >= s->width || y >= s->height ? 0 : s->pixels[y * s->width + x];
}

// Expected sampled rotation: bits 18 (portable) or 16; mix "mulhi" or "scaled".
std::vector<uint32_t> expectRotation(const Image* s, const Walk& g, int bits, bool nearest,
                                     bool mulhi) {
  std::vector<uint32_t> out;
  int64_t unit = int64_t(1) << bits;
  for (int r = 0; r < g.H; ++r)
    for (int c = 0; c < g.W; ++c) {
      // Each column moves the source position by (C, S) and each row by (-S, C). The right shift
      // floors, so a position just left of 0 gives -1.
      int64_t x = g.x0 - r * g.S + c * g.C, y = g.y0 + r * g.C + c * g.S;
      int64_t sx = x >> bits, sy = y >> bits;
      if (nearest) {
        out.push_back(pixelAt(s, sx, sy));
        continue;
      }
      // The output is 0 only when the sample lies a whole pixel or more outside the source.
      // Positions between -1 and 0 still blend with the zero neighbours that pixelAt returns,
      // which softens the edges.
      if (x < -unit || sx >= s->width || y < -unit || sy >= s->height) {
        out.push_back(0);
        continue;
      }
      int64_t fx = x & (unit - 1), fy = y & (unit - 1);
      out.push_back(expectMix(pixelAt(s, sx, sy), pixelAt(s, sx + 1, sy), pixelAt(s, sx, sy + 1),
                              pixelAt(s, sx + 1, sy + 1), fx, fy, bits, bits, mulhi));
    }
  return out;
}

using RotateTest = KernelTest;

TEST_F(RotateTest, ExactTurns) {
  Image* s = createImage(3, 2, 32);
  for (int i = 0; i < 6; ++i) s->pixels[i] = i + 1;  // rows {1 2 3} {4 5 6}
  struct Case {
    double degrees;
    int w, h;
    std::vector<uint32_t> expected;
  } cases[] = {{90, 2, 3, {4, 1, 5, 2, 6, 3}},   {-270, 2, 3, {4, 1, 5, 2, 6, 3}},
               {270, 2, 3, {3, 6, 2, 5, 1, 4}},  {-90, 2, 3, {3, 6, 2, 5, 1, 4}},
               {180, 3, 2, {6, 5, 4, 3, 2, 1}},  {-180, 3, 2, {6, 5, 4, 3, 2, 1}},
               {720, 3, 2, {1, 2, 3, 4, 5, 6}},  {450, 2, 3, {4, 1, 5, 2, 6, 3}}};
  // 90 degrees turns clockwise: the left column {1, 4}, read bottom-up, becomes the first row {4,
  // 1}. -270 and 450 are the same turn, and 720 is the identity.
  for (const Case& c : cases) {
    Image* t = nullptr;
    ASSERT_EQ(rotateImage(&t, s, c.degrees, 1, 0), 1);
    EXPECT_EQ(t->width, c.w);
    EXPECT_EQ(t->height, c.h);
    EXPECT_EQ(pixelsOf(t), c.expected) << c.degrees;
    freeImage(&t);
  }
  // Half turn at half size goes through the bilinear resize by the factor.
  Image* big = randomRawImage(8, 6, 3);
  Image* half = nullptr;
  ASSERT_EQ(rotateImage(&half, big, 180, 0.5, 0), 1);
  EXPECT_EQ(half->width, 4);
  EXPECT_EQ(half->height, 3);
  Image* turned = nullptr;
  rotateImage180(&turned, big);
  Image* expected = nullptr;
  // The expected half-size result is rotateImage180 followed by a kind-2 resize by a factor of
  // 0.5.
  resizeImage(&expected, turned, 0.5, 0.5, 2, 1, 1);
  EXPECT_EQ(pixelsOf(half), pixelsOf(expected));
  testing::internal::CaptureStdout();
  // A null source must return 0 and print the cannot-read text with the ROT prefix.
  EXPECT_EQ(rotateImage(&half, nullptr, 90, 1, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("-ROT: ") + kImageCannotRead);
  freeImage(&turned);
  freeImage(&expected);
  freeImage(&half);
  freeImage(&big);
  freeImage(&s);
}

TEST_F(RotateTest, SampledKernelsFollowTheWalk) {
  Image* s = randomRawImage(9, 7, 11);
  for (double degrees : {45.0, 30.0, -17.5, 123.25, 200.0})
    for (double scale : {0.0, 1.0, 2.0, 0.7}) {
      Image* nearest = nullptr;
      Image* bilinear = nullptr;
      ASSERT_EQ(rotateNearest(&nearest, s, degrees, scale), 1);
      ASSERT_EQ(rotateBilinear(&bilinear, s, degrees, scale), 1);
      // Nearest uses no centring offsets and bilinear does; both use 18-bit steps. A scale of 0
      // leaves the output size unscaled.
      Walk n = geometry(s, degrees, scale, 262144.0, 262144, false);
      Walk b = geometry(s, degrees, scale, 262144.0, 262144, true);
      ASSERT_EQ(nearest->width, n.W);
      ASSERT_EQ(nearest->height, n.H);
      EXPECT_EQ(pixelsOf(nearest), expectRotation(s, n, 18, true, false)) << degrees << " x" << scale;
      EXPECT_EQ(pixelsOf(bilinear), expectRotation(s, b, 18, false, false)) << degrees << " x" << scale;
      freeImage(&nearest);
      freeImage(&bilinear);
    }
  // 45 degrees: a larger image with empty corners; scale 2 doubles each side.
  Image* one = nullptr;
  Image* two = nullptr;
  rotateImage(&one, s, 45, 0, 0);
  rotateImage(&two, s, 45, 2, 0);
  EXPECT_GT(one->width, s->width);
  // Both corners of a 45-degree turn map outside the source, so they stay 0.
  EXPECT_EQ(one->pixels[0], 0u);
  EXPECT_EQ(one->pixels[one->pixelCount - 1], 0u);
  EXPECT_EQ(two->width, one->width * 2);
  EXPECT_EQ(two->height, one->height * 2);
  freeImage(&one);
  freeImage(&two);
  freeImage(&s);
}

TEST_F(RotateTest, VectorAndThreadedFormsMatchTheirReferences) {
  Image* s = randomRawImage(23, 17, 5);
  for (double degrees : {30.0, -45.5, 123.25, 89.9})
    for (double scale : {0.0, 1.5, 0.7}) {
      Image* reference = nullptr;
      Image* vector = nullptr;
      rotateBilinearSsePortable(&reference, s, degrees, scale);
      rotateBilinearSse(&vector, s, degrees, scale);
      // The 16-bit geometry uses 65535 for the steps and 65536 for the centre terms.
      Walk g = geometry(s, degrees, scale, 65535.0, 65536, true);
      EXPECT_EQ(pixelsOf(reference), expectRotation(s, g, 16, false, true)) << degrees;
      EXPECT_EQ(pixelsOf(vector), pixelsOf(reference)) << degrees << " x" << scale;
      g_workerCount = 4;
      // Unlike the resize test, both band workers here must match the 16-bit reference exactly.
      for (bool sseWorker : {true, false}) {
        g_rotateBandWorker = sseWorker ? rotateBandWorkerSse : rotateBandWorker;
        Image* threaded = nullptr;
        rotateBilinearThreaded(&threaded, s, degrees, scale);
        EXPECT_EQ(pixelsOf(threaded), pixelsOf(reference)) << "threaded " << sseWorker << " " << degrees;
        freeImage(&threaded);
      }
      g_workerCount = 1;
      freeImage(&reference);
      freeImage(&vector);
    }
  freeImage(&s);
}

// The same turn through the dispatch, with the SSE setting off and on: split into bands over
// worker threads, it gives the one-band result bit for bit.
TEST_F(RotateTest, ThreadedTurnEqualsOneBandWithAndWithoutSse) {
  // The source is both random and uniform white. For each feature set, kernels are selected, and
  // the dispatched rotateImage with 4 workers must equal the one-band SsePortable result. The
  // kernel selection and the worker count are reset after each run.
  Image* s = randomRawImage(60, 40, 17);
  Image* white = createImage(60, 40, 32);
  std::fill(white->pixels, white->pixels + white->pixelCount, 0xFFFFFFFFu);
  for (const Image* source : {static_cast<const Image*>(s), static_cast<const Image*>(white)})
    for (uint32_t features : {0u, kCpuSse}) {
      Image* oneBand = nullptr;
      ASSERT_EQ(rotateBilinearSsePortable(&oneBand, source, -17.25, 0), 1);
      g_workerCount = 4;
      selectImageKernels(features);
      Image* threaded = nullptr;
      ASSERT_EQ(rotateImage(&threaded, source, -17.25, 0, 1), 1);
      EXPECT_EQ(pixelsOf(threaded), pixelsOf(oneBand)) << "features " << features;
      g_workerCount = 1;
      selectImageKernels(0);
      freeImage(&threaded);
      freeImage(&oneBand);
    }
  freeImage(&white);
  freeImage(&s);
}

}  // namespace
