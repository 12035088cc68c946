// resizeImage and its nearest and bilinear kernels (portable, 16-bit and threaded).
#include "images/resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "images/clip.h"
#include "images/image.h"
#include "images/image_ops_limits.h"
#include "images/image_ops_messages.h"
#include "images/resize_internal.h"
#include "runtime/cpu.h"

// resizeImage calls the chosen kernel through these non-const tables.
ResizeKernel g_reduceOps[3] = {resizeNearest, resizeBilinear, reduceAreaAverage};
ResizeKernel g_enlargeOps[3] = {resizeNearest, resizeBilinear, resizeNearest};
ResizeKernel g_bilinearResizeKernel = resizeBilinear;
ResizeBandWorker g_resizeBandWorker = resizeBandWorker;

namespace {

// x + 0.5 truncated, kept within what an image side can be.
int roundSize(double v) {
  // 99.6 becomes 100, and values past 1e9 are held at 1000000000.
  double r = v + 0.5;
  if (!(r >= 1.0)) return 1;  // 0, negative and NaN sizes become 1
  if (r > 1e9) return 1000000000;
  return static_cast<int>(r);
}

}  // namespace

bool prepareResult(Image** target, const Image* source, int width, int height, bool fresh) {
  // Results beyond what any decoder accepts are treated as an allocation failure.
  if (!decodeSizeAllowed(width, height)) return false;
  // fresh frees the old target so prepareTargetImage must make a new one.
  if (fresh) freeImage(target);
  return prepareTargetImage(target, width, height, source->bits);
}

void bilinearStep16(int w, int tw, int x, int32_t* index, uint32_t* fraction) {
  // Source step per target position in 16.16 fixed point.
  int64_t step = (int64_t(w) << 16) / tw;
  // Shrinking starts (w - tw) / w of a pixel in. Enlarging gives a negative start that the clamp
  // pulls up to 0: w 2 and tw 4 give step 32768 and start -16383.
  int64_t start = tw < w ? (int64_t(w - tw) * 65535) / w : (int64_t(w - tw) * 65535) / tw / 2;
  int64_t q = std::max<int64_t>(start + step * x, 0);
  int64_t c = q >> 16;
  uint32_t f = static_cast<uint32_t>(q & 0xFFFF);
  // The last positions would read past the edge, so they are held at w - 2 with full weight on the
  // right neighbour. For w 2, tw 4 and x 3, q 81921 gives c 1, so c becomes 0 and f 65535.
  if (c > w - 2) {
    c = w - 2;
    f = 65535;
  }
  // A one-pixel source has a single column: read it with no weight on its neighbour.
  if (c < 0) {
    c = 0;
    f = 0;
  }
  *index = static_cast<int32_t>(c);
  *fraction = f;
}

// The walk of bilinearStep16 with `bits` fraction bits. At the edge clamp this version sets the
// full weight 2^bits rather than 65535.
void buildBilinearAxis(int w, int tw, int bits, BilinearAxis* axis) {
  axis->index.resize(tw);
  axis->fraction.resize(tw);
  if (bits == 16) {
    for (int x = 0; x < tw; ++x) bilinearStep16(w, tw, x, &axis->index[x], &axis->fraction[x]);
    return;
  }
  int64_t one = int64_t(1) << bits;
  int64_t step = (int64_t(w) << bits) / tw;
  int64_t start = tw < w ? (int64_t(w - tw) << bits) / w : ((int64_t(w - tw) * one) / tw) / 2;
  for (int x = 0; x < tw; ++x) {
    int64_t q = std::max<int64_t>(start + step * x, 0);
    int64_t c = q >> bits;
    int64_t f = q & (one - 1);
    if (c > w - 2) {
      c = w - 2;
      f = one;
    }
    if (c < 0) {
      c = 0;
      f = 0;
    }
    axis->index[x] = static_cast<int32_t>(c);
    axis->fraction[x] = static_cast<uint32_t>(f);
  }
}

int resizeImage(Image** target, const Image* source, double a, double b, int kind,
                int reduceMethod, int enlargeMethod) {
  if (!source || !source->pixels || !target) {
    imageOpMessage("-RES: ", kImageCannotRead);
    return 0;
  }
  // Values below 1 mean nothing as percent or pixels; factors (kind 2) below 1 shrink, so
  // there only values that are not positive are refused.
  bool refused = kind == 2 ? a <= 0 && b <= 0 : a < 1 && b < 1;
  if (refused) {
    imageOpMessage("-RES: ", kImageBadWidthValue);
    return 0;
  }
  double w = source->width, h = source->height;
  int tw = 1, th = 1;
  switch (kind) {
    case 0:
      // A zero a scales both sides by b. 200 x 100 with a 50 and b 0 becomes 100 x 50.
      if (a == 0) {
        tw = roundSize(w * b / 100);
        th = roundSize(h * b / 100);
      } else {
        tw = roundSize(w * a / 100);
        th = roundSize(h * (b != 0 ? b : a) / 100);
      }
      break;
    case 1:
      if (a != 0) {
        // roundSize(trunc(a) - 0.5) equals trunc(a) for a of 1 or more, so 320.7 gives 320. With
        // no height the aspect is kept: 200 x 100 with a 50 gives 25 rows.
        tw = roundSize(std::trunc(a) - 0.5);
        th = b != 0 ? roundSize(std::trunc(b) - 0.5) : roundSize(h * a / w);
      } else {
        tw = roundSize(w * b / h);
        th = roundSize(std::trunc(b) - 0.5);
      }
      break;
    case 2:
      if (a != 0) {
        tw = roundSize(w * a);
        th = roundSize(h * (b != 0 ? b : a));
      } else {
        tw = roundSize(w * b);
        th = roundSize(h * b);
      }
      break;
  }
  // A target that already has the result size is reused. Any kind other than 0, 1 or 2 leaves the
  // 1 x 1 default.
  if (!prepareResult(target, source, tw, th, false)) {
    imageOpMessage("-RES: ", kImageOutOfMemory);
    return 0;
  }
  Image* t = *target;
  // The same size needs no kernel: the pixels are copied as they are.
  if (tw == source->width && th == source->height) {
    memmove(t->pixels, source->pixels, static_cast<size_t>(source->pixelCount) * 4);
    return 1;
  }
  // Growing on either side counts as enlarging, so 200 x 100 to 300 x 50 uses the enlarge table.
  bool enlarge = tw > source->width || th > source->height;
  int method = enlarge ? enlargeMethod : reduceMethod;
  // Methods outside the tables are refused.
  if (method < 0 || method > 2) return 0;
  (enlarge ? g_enlargeOps : g_reduceOps)[method](t, source);
  return 1;
}

// Resizes into a new image and swaps it in only on success. On failure the original stays and any
// result made so far is freed.
int resizeImage2(Image** image, double a, double b, int kind, int reduceMethod,
                 int enlargeMethod) {
  Image* result = nullptr;
  if (!resizeImage(&result, image ? *image : nullptr, a, b, kind, reduceMethod, enlargeMethod)) {
    freeImage(&result);
    return 0;
  }
  freeImage(image);
  *image = result;
  return 1;
}

int resizeNearest(Image* target, const Image* source) {
  int w = source->width, h = source->height, tw = target->width, th = target->height;
  std::vector<int> column(tw);
  for (int x = 0; x < tw; ++x)
    column[x] = std::min(static_cast<int>(static_cast<double>(x) * w / tw + 0.5), w - 1);
  for (int y = 0; y < th; ++y) {
    int row = std::min(static_cast<int>(static_cast<double>(y) * h / th + 0.5), h - 1);
    const uint32_t* s = source->pixels + static_cast<size_t>(row) * w;
    uint32_t* d = target->pixels + static_cast<size_t>(y) * tw;
    for (int x = 0; x < tw; ++x) d[x] = s[column[x]];
  }
  return 1;
}

// The bilinear walk with `bits` of fraction: 18 with the general mix, 16 with the 16-bit
// mix of the vector kernel.
static int bilinearWalk(Image* target, const Image* source, int bits) {
  int w = source->width, tw = target->width, th = target->height;
  BilinearAxis cols, rows;
  buildBilinearAxis(w, tw, bits, &cols);
  buildBilinearAxis(source->height, th, bits, &rows);
  for (int y = 0; y < th; ++y) {
    const uint32_t* r0 = source->pixels + static_cast<size_t>(rows.index[y]) * w;
    const uint32_t* r1 = r0 + w;
    uint32_t* d = target->pixels + static_cast<size_t>(y) * tw;
    for (int x = 0; x < tw; ++x) {
      int c = cols.index[x];
      // Keeps a one-column source within its row.
      int c1 = std::min(c + 1, w - 1);
      d[x] = bits == 16 ? mixPixels16(r0[c], r0[c1], r1[c], r1[c1], cols.fraction[x], rows.fraction[y])
                        : mixPixels(r0[c], r0[c1], r1[c], r1[c1], cols.fraction[x], bits, rows.fraction[y], bits);
    }
  }
  return 1;
}

int resizeBilinear(Image* target, const Image* source) { return bilinearWalk(target, source, 18); }

int resizeBilinearSsePortable(Image* target, const Image* source) { return bilinearWalk(target, source, 16); }


namespace {

// Column tables of the threaded kernels: byte offset of the left pixel and 16-bit weight.
struct ColumnTables {
  std::vector<int32_t> offsets;
  std::vector<uint16_t> weights;
};

// Offsets are the left column times 4 bytes, and weights are the 16-bit fractions of
// bilinearStep16.
void buildColumnTables(int w, int tw, ColumnTables* t) {
  t->offsets.resize(tw);
  t->weights.resize(tw);
  for (int x = 0; x < tw; ++x) {
    int32_t c;
    uint32_t f;
    bilinearStep16(w, tw, x, &c, &f);
    t->offsets[x] = c * 4;
    t->weights[x] = static_cast<uint16_t>(f);
  }
}

}  // namespace

int resizeBilinearThreaded(Image* target, const Image* source) {
  // All workers read these tables. They outlive the threads because runBands joins every thread
  // before returning.
  ColumnTables tables;
  buildColumnTables(source->width, target->width, &tables);
  int workers = std::clamp(g_workerCount, 1, 16);
  // The last band takes the remainder: height 10 with 4 workers gives bands 0-2, 2-4, 4-6 and
  // 6-10. With fewer rows than workers, only the last band has rows.
  int rows = target->height / workers;
  std::vector<ResizeBandJob> jobs(workers);
  for (int i = 0; i < workers; ++i) {
    jobs[i] = ResizeBandJob{target, source, i * rows, i + 1 == workers ? target->height : (i + 1) * rows,
                            tables.offsets.data(), tables.weights.data()};
  }
  runBands(jobs.data(), workers, g_resizeBandWorker);
  return 1;
}

// The portable band worker: vertical walk in 18 fraction bits, columns from the tables.
void resizeBandWorker(const ResizeBandJob* job) {
  const Image* source = job->source;
  Image* target = job->target;
  int w = source->width, tw = target->width;
  BilinearAxis rows;
  // Each band builds the row axis for the whole target height and reads only its own slice of it.
  buildBilinearAxis(source->height, target->height, 18, &rows);
  for (int y = job->firstRow; y < job->endRow; ++y) {
    const uint32_t* r0 = source->pixels + static_cast<size_t>(rows.index[y]) * w;
    const uint32_t* r1 = r0 + w;
    uint32_t* d = target->pixels + static_cast<size_t>(y) * tw;
    for (int x = 0; x < tw; ++x) {
      // Byte offsets become pixel indices again. Column weights are on a 16-bit scale and row
      // fractions on an 18-bit one, and mixPixels is given both scales.
      int c = job->columnOffsets[x] / 4;
      int c1 = std::min(c + 1, w - 1);
      d[x] = mixPixels(r0[c], r0[c1], r1[c], r1[c1], job->columnWeights[x], 16, rows.fraction[y],
                       18);
    }
  }
}
