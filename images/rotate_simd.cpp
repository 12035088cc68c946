// The 16-bit bilinear rotate in SSE2: the four neighbours of each position mixed in one
// register, each channel weighted by the high half of a 16 x 16-bit product.
#include "images/image.h"
#include "images/rotate.h"
#include "images/rotate_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

namespace {

inline uint32_t mixQuad(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx,
                        uint32_t fy) {
  const __m128i zero = _mm_setzero_si128();
  __m128i top = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(p10), static_cast<int>(p00)), zero);
  __m128i bottom = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(p11), static_cast<int>(p01)), zero);
  __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(65535 - fx)),
                                  _mm_set1_epi16(static_cast<short>(fx)));
  __m128i t = _mm_mulhi_epu16(top, wx), b = _mm_mulhi_epu16(bottom, wx);
  t = _mm_add_epi16(t, _mm_unpackhi_epi64(t, t));
  b = _mm_add_epi16(b, _mm_unpackhi_epi64(b, b));
  __m128i wy = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(65535 - fy)),
                                  _mm_set1_epi16(static_cast<short>(fy)));
  __m128i v = _mm_mulhi_epu16(_mm_unpacklo_epi64(t, b), wy);
  v = _mm_add_epi16(v, _mm_unpackhi_epi64(v, v));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}

}  // namespace

void rotateBandWorkerSse(const RotateBandJob* job) {
  const Image* source = job->source;
  const int w = source->width, h = source->height;
  walkRotateBand16(job, [source, w, h](int64_t sx, int64_t sy, uint32_t fx, uint32_t fy) {
    // Inside the image the four neighbours are read directly; at its edges one by one.
    if (sx >= 0 && sy >= 0 && sx + 1 < w && sy + 1 < h) {
      const uint32_t* p = source->pixels + sy * w + sx;
      return mixQuad(p[0], p[1], p[w], p[w + 1], fx, fy);
    }
    return mixQuad(rotatePixelAt(source, sx, sy), rotatePixelAt(source, sx + 1, sy),
                   rotatePixelAt(source, sx, sy + 1), rotatePixelAt(source, sx + 1, sy + 1), fx, fy);
  });
}

#else

void rotateBandWorkerSse(const RotateBandJob* job) { rotateBandRows16(job); }

#endif

int rotateBilinearSse(Image** target, const Image* source, double degrees, double scale) {
  return rotateInOneBand(target, source, degrees, scale, rotateBandWorkerSse);
}
