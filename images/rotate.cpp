// rotateImage: exact quarter turns, and nearest or bilinear sampling at any other angle
// (portable, 16-bit and threaded forms).
#include "images/rotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "images/composite.h"
#include "images/image.h"
#include "images/image_ops_messages.h"
#include "images/resize.h"
#include "images/resize_internal.h"
#include "images/rotate_internal.h"
#include "runtime/cpu.h"

// Defaults are the portable kernels; g_rotateOps is indexed by rotateImage's method, 0 nearest and
// 1 bilinear.
RotateKernel g_rotateOps[2] = {rotateNearest, rotateBilinear};
RotateKernel g_bilinearRotateKernel = rotateBilinear;
RotateBandWorker g_rotateBandWorker = rotateBandWorker;

namespace {

// Rounds to the nearest whole size, at least 1 and at most 1e9. NaN also gives 1 because it fails
// the comparison. 2.4 gives 2 and 0.3 gives 1.
int roundSide(double v) {
  double r = v + 0.5;
  if (!(r >= 1.0)) return 1;
  return r > 1e9 ? 1000000000 : static_cast<int>(r);
}

// As roundSide but truncating, so 2.9 gives 2.
int truncSide(double v) {
  if (!(v >= 1.0)) return 1;
  return v > 1e9 ? 1000000000 : static_cast<int>(v);
}

// Truncated toward zero; absurd steps (a near-zero scale) are held to a finite range.
int64_t fixedOf(double v, double one) {
  // Adding 0.5 before the cast makes 0.5 at 262144 give 131072 but -0.5 give -131071. NaN, which
  // differs from itself, gives 0.
  double f = v * one + 0.5;
  if (f != f) return 0;
  return static_cast<int64_t>(std::clamp(f, -1e15, 1e15));
}

// Makes a quarter-turned or half-turned target: reused only at the result's size.
bool prepareTurn(Image** target, const Image* source, int width, int height) {
  if (!prepareResult(target, source, width, height, false)) {
    imageOpMessage("-ROT: ", kImageOutOfMemory);
    return false;
  }
  return true;
}

}  // namespace

// Target pixels are mapped back into the source. The bounding box of the turned source gives the
// size: 100 by 50 turned 90 degrees gives 50 by 100. A non-zero scale multiplies the size and
// divides the steps, so scale 2 walks half a source pixel per target pixel. Each column adds
// (cosStep, sinStep) and each row adds (-sinStep, cosStep). x0 and y0 put the target centre on the
// source centre, moved by ex and ey. Always returns true.
bool rotateGeometry(const Image* source, double degrees, double scale, int bits,
                    RotateGeometry* g) {
  const double pi = static_cast<double>(3.1415927410125732f);
  double theta = degrees * -pi / 180;
  double s = std::sin(theta), c = std::cos(theta);
  int w = source->width, h = source->height;
  double W = roundSide(std::fabs(h * s) + std::fabs(w * c));
  double H = roundSide(std::fabs(h * c) + std::fabs(w * s));
  if (scale != 0) {
    W = truncSide(W * scale);
    H = truncSide(H * scale);
    s /= scale;
    c /= scale;
  }
  g->width = static_cast<int>(W);
  g->height = static_cast<int>(H);
  // At 18 bits one unit is 2^18; at 16 bits it is 65535 rather than 65536.
  double one = bits == 18 ? 262144.0 : 65535.0;
  g->sinStep = fixedOf(s, one);
  g->cosStep = fixedOf(c, one);
  int64_t unit = int64_t(1) << bits;
  int64_t scaleOne = bits == 18 ? unit : 65535;
  // With w=100 at 18 bits, a result 80 wide gives 20*262144/100 = 52428, and one 120 wide gives
  // -20*262144/120/2 = -21845 (integer division truncates).
  int64_t ex = g->width < w ? (int64_t(w - g->width) * scaleOne) / w
                            : (int64_t(w - g->width) * scaleOne) / g->width / 2;
  int64_t ey = g->height < h ? (int64_t(h - g->height) * scaleOne) / h
                             : (int64_t(h - g->height) * scaleOne) / g->height / 2;
  int64_t halfW = g->width >> 1, halfH = g->height >> 1;
  g->x0 = halfH * g->sinStep + ex + int64_t(w >> 1) * unit - halfW * g->cosStep;
  g->y0 = int64_t(h >> 1) * unit + ey - halfH * g->cosStep - halfW * g->sinStep;
  return true;
}

// Integer angles that are multiples of 90 are turned exactly, then resized when scale is neither 0
// nor 1. Any other angle goes to the sampling kernel, which applies scale itself. fmod keeps the
// sign, so 450 turns as 90 and -90 as 270.
int rotateImage(Image** target, const Image* source, double degrees, double scale, int method) {
  if (!source || !source->pixels || !target) {
    imageOpMessage("-ROT: ", kImageCannotRead);
    return 0;
  }
  // An angle or scale that is not a number turns nothing.
  if (!std::isfinite(degrees) || !std::isfinite(scale)) return 0;
  auto sampled = [&]() {
    // Methods outside the table are refused.
    if (method < 0 || method > 1) return 0;
    return g_rotateOps[method](target, source, degrees, scale);
  };
  if (degrees != std::trunc(degrees)) return sampled();
  int d = static_cast<int>(std::fmod(degrees, 360.0));
  int result;
  switch (d) {
    case 0: result = copyImage(target, source); break;
    case 90: case -270: result = rotateImage90(target, source); break;
    case 180: case -180: result = rotateImage180(target, source); break;
    case 270: case -90: result = rotateImage270(target, source); break;
    default: return sampled();
  }
  // If the resize fails, *target still holds the turned, unscaled image and 0 is returned.
  if (!result || scale == 0 || scale == 1) return result;
  Image* resized = nullptr;
  result = resizeImage(&resized, *target, scale, scale, 2, 1, 1);
  if (!result) {
    freeImage(&resized);
    return 0;
  }
  freeImage(target);
  *target = resized;
  return 1;
}

// Builds into a fresh image. Only on success does it free the old one and store the result in
// *image; on failure *image is left unchanged.
int rotateImage2(Image** image, double degrees, double scale, int method) {
  Image* result = nullptr;
  if (!rotateImage(&result, image ? *image : nullptr, degrees, scale, method)) {
    freeImage(&result);
    return 0;
  }
  freeImage(image);
  *image = result;
  return 1;
}

int rotateImage90(Image** target, const Image* source) {
  int w = source->width, h = source->height;
  if (!prepareTurn(target, source, h, w)) return 0;
  uint32_t* d = (*target)->pixels;
  // Target (x, y) takes source row h-1-x, column y, so target row 0 is source column 0 read bottom
  // to top, a clockwise quarter turn.
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < h; ++x)
      d[static_cast<size_t>(y) * h + x] = source->pixels[static_cast<size_t>(h - 1 - x) * w + y];
  return 1;
}

int rotateImage180(Image** target, const Image* source) {
  if (!prepareTurn(target, source, source->width, source->height)) return 0;
  uint32_t* d = (*target)->pixels;
  int n = source->pixelCount;
  // Reversing the pixel array turns both axes at once.
  for (int i = 0; i < n; ++i) d[i] = source->pixels[n - 1 - i];
  return 1;
}

// Target (x, y) takes source row x, column w-1-y, so target row 0 is the source's last column read
// top to bottom.
int rotateImage270(Image** target, const Image* source) {
  int w = source->width, h = source->height;
  if (!prepareTurn(target, source, h, w)) return 0;
  uint32_t* d = (*target)->pixels;
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < h; ++x)
      d[static_cast<size_t>(y) * h + x] = source->pixels[static_cast<size_t>(x) * w + (w - 1 - y)];
  return 1;
}

int rotateNearest(Image** target, const Image* source, double degrees, double scale) {
  RotateGeometry g;
  rotateGeometry(source, degrees, scale, 18, &g);
  // The nearest walk has no centring offsets.
  int64_t halfW = g.width >> 1, halfH = g.height >> 1;
  int w = source->width, h = source->height;
  g.x0 = halfH * g.sinStep + int64_t(w >> 1) * 262144 - halfW * g.cosStep;
  g.y0 = int64_t(h >> 1) * 262144 - halfH * g.cosStep - halfW * g.sinStep;
  if (!prepareResult(target, source, g.width, g.height, false)) {
    imageOpMessage("-ROT: ", kImageOutOfMemory);
    return 0;
  }
  uint32_t* d = (*target)->pixels;
  int64_t x0 = g.x0, y0 = g.y0;
  for (int r = 0; r < g.height; ++r) {
    int64_t x = x0, y = y0;
    for (int c = 0; c < g.width; ++c, x += g.cosStep, y += g.sinStep) {
      // The arithmetic shift floors, so positions just left of or above the source give -1 and are
      // written as 0.
      int64_t sx = x >> 18, sy = y >> 18;
      d[static_cast<size_t>(r) * g.width + c] =
          sx >= 0 && sx < w && sy >= 0 && sy < h ? source->pixels[sy * w + sx] : 0;
    }
    x0 -= g.sinStep;
    y0 += g.cosStep;
  }
  return 1;
}

uint32_t rotatePixelAt(const Image* source, int64_t sx, int64_t sy) {
  if (sx < 0 || sy < 0 || sx >= source->width || sy >= source->height) return 0;
  return source->pixels[sy * source->width + sx];
}

int rotateBilinear(Image** target, const Image* source, double degrees, double scale) {
  RotateGeometry g;
  rotateGeometry(source, degrees, scale, 18, &g);
  if (!prepareResult(target, source, g.width, g.height, false)) {
    imageOpMessage("-ROT: ", kImageOutOfMemory);
    return 0;
  }
  int w = source->width, h = source->height;
  const int64_t one = 262144;
  uint32_t* d = (*target)->pixels;
  int64_t x0 = g.x0, y0 = g.y0;
  for (int r = 0; r < g.height; ++r) {
    int64_t x = x0, y = y0;
    for (int c = 0; c < g.width; ++c, x += g.cosStep, y += g.sinStep) {
      uint32_t out = 0;
      // Positions up to one unit before the first column or row still have a neighbour inside. The
      // border therefore fades toward 0 through rotatePixelAt instead of being cut.
      if (!(x < -one || (x >> 18) >= w || y < -one || (y >> 18) >= h)) {
        int64_t sx = x >> 18, sy = y >> 18;
        out = mixPixels(rotatePixelAt(source, sx, sy), rotatePixelAt(source, sx + 1, sy),
                        rotatePixelAt(source, sx, sy + 1), rotatePixelAt(source, sx + 1, sy + 1),
                        static_cast<uint32_t>(x & (one - 1)), 18,
                        static_cast<uint32_t>(y & (one - 1)), 18);
      }
      d[static_cast<size_t>(r) * g.width + c] = out;
    }
    x0 -= g.sinStep;
    y0 += g.cosStep;
  }
  return 1;
}

// All rows form one job, with the steps and start narrowed to 32 bits, and worker runs it on the
// calling thread.
int rotateInOneBand(Image** target, const Image* source, double degrees, double scale,
                    RotateBandWorker worker) {
  RotateGeometry g;
  rotateGeometry(source, degrees, scale, 16, &g);
  if (!prepareResult(target, source, g.width, g.height, true)) {
    imageOpMessage("-ROT: ", kImageOutOfMemory);
    return 0;
  }
  RotateBandJob job{*target, source, 0, g.height, static_cast<int32_t>(g.sinStep),
                    static_cast<int32_t>(g.cosStep), static_cast<int32_t>(g.x0),
                    static_cast<int32_t>(g.y0)};
  worker(&job);
  return 1;
}

int rotateBilinearSsePortable(Image** target, const Image* source, double degrees,
                              double scale) {
  return rotateInOneBand(target, source, degrees, scale, rotateBandRows16);
}

// The 16-bit band walk per pixel: the reference the vector worker matches.
void rotateBandRows16(const RotateBandJob* job) {
  const Image* source = job->source;
  walkRotateBand16(job, [source](int64_t sx, int64_t sy, uint32_t fx, uint32_t fy) {
    return mixPixels16(rotatePixelAt(source, sx, sy), rotatePixelAt(source, sx + 1, sy),
                       rotatePixelAt(source, sx, sy + 1), rotatePixelAt(source, sx + 1, sy + 1), fx, fy);
  });
}

// Without SSE the bands mix as the vector worker does, so that the result does not depend on
// the processor or the number of threads.
void rotateBandWorker(const RotateBandJob* job) { rotateBandRows16(job); }

// Rows are split into g_workerCount bands, held to 1 to 16, with the last band taking the
// remainder: 10 rows over 4 workers gives 0-2, 2-4, 4-6 and 6-10. Each job carries the whole
// image's x0 and y0, which walkRotateBand16 advances to its firstRow.
int rotateBilinearThreaded(Image** target, const Image* source, double degrees, double scale) {
  RotateGeometry g;
  rotateGeometry(source, degrees, scale, 16, &g);
  if (!prepareResult(target, source, g.width, g.height, true)) {
    imageOpMessage("-ROT: ", kImageOutOfMemory);
    return 0;
  }
  int workers = std::clamp(g_workerCount, 1, 16);
  int rows = g.height / workers;
  std::vector<RotateBandJob> jobs(workers);
  for (int i = 0; i < workers; ++i)
    jobs[i] = RotateBandJob{*target,
                            source,
                            i * rows,
                            i + 1 == workers ? g.height : (i + 1) * rows,
                            static_cast<int32_t>(g.sinStep),
                            static_cast<int32_t>(g.cosStep),
                            static_cast<int32_t>(g.x0),
                            static_cast<int32_t>(g.y0)};
  runBands(jobs.data(), workers, g_rotateBandWorker);
  return 1;
}
