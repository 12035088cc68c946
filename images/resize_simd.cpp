// The 16-bit bilinear resize in SSE2: two target pixels per step, each channel weighted by
// the high half of a 16 x 16-bit product, as the portable 16-bit kernel does.
#include <algorithm>
#include <vector>

#include "images/image.h"
#include "images/resize.h"
#include "images/resize_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

namespace {

// Horizontal mix of the pixel pair at p (left, right) by weight f, as four 16-bit lanes.
inline __m128i mixPair(const uint32_t* p, uint32_t f) {
  __m128i pair = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                   _mm_setzero_si128());
  __m128i weights = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(65535 - f)),
                                       _mm_set1_epi16(static_cast<short>(f)));
  __m128i products = _mm_mulhi_epu16(pair, weights);
  return _mm_add_epi16(products, _mm_unpackhi_epi64(products, products));
}

// Loads the left and right pixels of a column even at the last column of a one-pixel-wide
// source (where the right one carries no weight).
inline __m128i mixColumn(const uint32_t* row, int c, int w, uint32_t f) {
  if (c + 1 < w) return mixPair(row + c, f);
  uint32_t pair[2] = {row[c], row[c]};
  return mixPair(pair, f);
}

void resizeRows(const Image* source, Image* target, int firstRow, int endRow,
                const int32_t* columns, const uint32_t* fractions16, const uint16_t* weights) {
  int w = source->width, h = source->height, tw = target->width, th = target->height;
  for (int y = firstRow; y < endRow; ++y) {
    int32_t r;
    uint32_t fy;
    bilinearStep16(h, th, y, &r, &fy);
    const uint32_t* r0 = source->pixels + static_cast<size_t>(r) * w;
    const uint32_t* r1 = r0 + w;  // the spare row when the source is one row high
    __m128i vertical = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(65535 - fy)),
                                          _mm_set1_epi16(static_cast<short>(fy)));
    uint32_t* d = target->pixels + static_cast<size_t>(y) * tw;
    for (int x = 0; x < tw; ++x) {
      int c = columns[x];
      uint32_t f = fractions16 ? fractions16[x] : weights[x];
      __m128i top = mixColumn(r0, c, w, f), bottom = mixColumn(r1, c, w, f);
      __m128i both = _mm_unpacklo_epi64(top, bottom);
      __m128i products = _mm_mulhi_epu16(both, vertical);
      __m128i sum = _mm_add_epi16(products, _mm_unpackhi_epi64(products, products));
      d[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
    }
  }
}

}  // namespace

int resizeBilinearSse(Image* target, const Image* source) {
  BilinearAxis cols;
  buildBilinearAxis(source->width, target->width, 16, &cols);
  resizeRows(source, target, 0, target->height, cols.index.data(), cols.fraction.data(),
             nullptr);
  return 1;
}

void resizeBandWorkerSse(const ResizeBandJob* job) {
  std::vector<int32_t> columns(job->target->width);
  for (int x = 0; x < job->target->width; ++x) columns[x] = job->columnOffsets[x] / 4;
  resizeRows(job->source, job->target, job->firstRow, job->endRow, columns.data(), nullptr,
             job->columnWeights);
}

#else

int resizeBilinearSse(Image* target, const Image* source) {
  return resizeBilinearSsePortable(target, source);
}

void resizeBandWorkerSse(const ResizeBandJob* job) {
  const Image* source = job->source;
  int w = source->width, tw = job->target->width;
  for (int y = job->firstRow; y < job->endRow; ++y) {
    int32_t r;
    uint32_t fy;
    bilinearStep16(source->height, job->target->height, y, &r, &fy);
    const uint32_t* r0 = source->pixels + static_cast<size_t>(r) * w;
    const uint32_t* r1 = r0 + w;
    uint32_t* d = job->target->pixels + static_cast<size_t>(y) * tw;
    for (int x = 0; x < tw; ++x) {
      int c = job->columnOffsets[x] / 4, c1 = std::min(c + 1, w - 1);
      d[x] = mixPixels16(r0[c], r0[c1], r1[c], r1[c1], job->columnWeights[x], fy);
    }
  }
}

#endif
