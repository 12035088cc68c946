// YUV 4:2:0 (BT.601, video range) to ARGB: a 15-bit table kernel and 6-bit SIMD-style
// kernels that agree with one another exactly.
#include "images/yuv.h"

#include "runtime/cpu.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Every conversion call goes through this pointer; it holds the 15-bit table kernel until
// selectYuvKernel installs another.
YuvToArgbFn g_yuvToArgbKernel = yuvToArgb;

namespace {
// 15-bit fixed point: the luma entry carries the scale and the offset, the others each chroma
// product around 128. The luma offset is 16 × 38142 less 16384, half a unit, so the shift by 15
// rounds to nearest.
int32_t g_yTable[256], g_rvTable[256], g_guTable[256], g_gvTable[256], g_buTable[256];
uint8_t g_clampStore[1024];
// The table kernel's shifted sums run from -277 (Y 0, U 0) to 534 (Y 255, U 255), inside the
// indices -320..703 this view allows.
const uint8_t* const g_clamp = g_clampStore + 320;  // indices -320..703

// Four 16-bit elements (blue, green, red, alpha) per byte value, 1.0 = 64.
alignas(16) int16_t g_lumaTable[256][4];
alignas(16) int16_t g_uTable[256][4];
// U feeds the blue and green lanes and V the green and red ones; the alpha lane stays 0 in every
// table.
alignas(16) int16_t g_vTable[256][4];

int clampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
// std::trunc cuts toward zero, so adding 0.5 first rounds to nearest only for values that are not
// negative.
int16_t truncated(double v) { return int16_t(std::trunc(v)); }

uint8_t saturate(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// One pixel of the 6-bit kernels.
inline uint32_t pixel6(int l, int u, int v) {
  // Each lane adds the luma and both chroma entries, and the shift by 6 drops the 64 scale;
  // saturate then clamps to 0..255 as the SIMD kernels' packus does.
  int b = (g_lumaTable[l][0] + g_uTable[u][0] + g_vTable[v][0]) >> 6;
  int g = (g_lumaTable[l][1] + g_uTable[u][1] + g_vTable[v][1]) >> 6;
  int r = (g_lumaTable[l][2] + g_uTable[u][2] + g_vTable[v][2]) >> 6;
  return 0xFF000000u | uint32_t(saturate(r)) << 16 | uint32_t(saturate(g)) << 8 | saturate(b);
}
}  // namespace

void buildYuvTables() {
  for (int v = 0; v < 256; ++v) {
    g_yTable[v] = 38142 * v - 593888;
    g_rvTable[v] = 52298 * (v - 128);
    g_guTable[v] = -12812 * (v - 128);
    g_gvTable[v] = -26640 * (v - 128);
    g_buTable[v] = 66126 * (v - 128);
    // Luma is clamped to 10..235 and chroma to 10..240, so the 16-bit lane sums never wrap: the
    // largest, blue for Y 235 and U 240, is 16315 + 14465 = 30780.
    int y = clampInt(v, 10, 235) - 16;
    int16_t l = truncated(y * 74.496 + 0.5);
    g_lumaTable[v][0] = g_lumaTable[v][1] = g_lumaTable[v][2] = l;
    g_lumaTable[v][3] = 0;
    int u = clampInt(v, 10, 240) - 128;
    g_uTable[v][0] = truncated(u * 129.152 + 0.5);
    g_uTable[v][1] = truncated(0.5 - u * 25.024);
    g_uTable[v][2] = g_uTable[v][3] = 0;
    int x = clampInt(v, 10, 240) - 128;
    g_vTable[v][0] = 0;
    g_vTable[v][1] = truncated(0.5 - x * 52.032);
    g_vTable[v][2] = truncated(x * 102.144 + 0.5);
    g_vTable[v][3] = 0;
  }
  for (int i = -320; i < 704; ++i) g_clampStore[i + 320] = saturate(i);
}

namespace {
// Runs the table build during static initialisation, so the kernels find filled tables even if
// selectYuvKernel is never called.
struct TablesAtStart {
  TablesAtStart() { buildYuvTables(); }
} g_tablesAtStart;
}  // namespace

// Each 2x2 block shares one U and one V sample; the second luma row is read yStride past the
// first, and after each block row Y advances by width + ySkip and chroma by width/2 + uvSkip.
// Output rows are packed, width pixels each.
void yuvToArgb(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* out, int width, int height,
               int ySkip, int uvSkip, int yStride) {
  for (int j = 0; j < height / 2; ++j) {
    uint32_t* o0 = out + size_t(2 * j) * width;
    uint32_t* o1 = o0 + width;
    for (int i = 0; i < width / 2; ++i) {
      int rv = g_rvTable[v[i]], guv = g_guTable[u[i]] + g_gvTable[v[i]], bu = g_buTable[u[i]];
      const int ls[4] = {y[2 * i], y[2 * i + 1], y[yStride + 2 * i], y[yStride + 2 * i + 1]};
      uint32_t* dst[4] = {o0 + 2 * i, o0 + 2 * i + 1, o1 + 2 * i, o1 + 2 * i + 1};
      for (int k = 0; k < 4; ++k) {
        // One luma term serves all three channels; adding each chroma sum and shifting by 15 gives
        // an index into g_clamp.
        int f = g_yTable[ls[k]];
        *dst[k] = 0xFF000000u | uint32_t(g_clamp[(f + rv) >> 15]) << 16 | uint32_t(g_clamp[(f + guv) >> 15]) << 8 |
                  g_clamp[(f + bu) >> 15];
      }
    }
    y += width + ySkip;
    u += width / 2 + uvSkip;
    v += width / 2 + uvSkip;
  }
}

// The 6-bit formula, one 2x2 block per step.
void yuvToArgbMmx(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* out, int width, int height,
                  int ySkip, int uvSkip, int yStride) {
  for (int j = 0; j < height / 2; ++j) {
    uint32_t* o0 = out + size_t(2 * j) * width;
    uint32_t* o1 = o0 + width;
    for (int i = 0; i < width / 2; ++i) {
      o0[2 * i] = pixel6(y[2 * i], u[i], v[i]);
      o0[2 * i + 1] = pixel6(y[2 * i + 1], u[i], v[i]);
      o1[2 * i] = pixel6(y[yStride + 2 * i], u[i], v[i]);
      o1[2 * i + 1] = pixel6(y[yStride + 2 * i + 1], u[i], v[i]);
    }
    y += width + ySkip;
    u += width / 2 + uvSkip;
    v += width / 2 + uvSkip;
  }
}

#if defined(__x86_64__) || defined(__i386__)
namespace {
inline __m128i load64(const int16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// Two pixels sharing one chroma sample: luma entries l0, l1 side by side.
inline __m128i twoPixels(int l0, int l1, __m128i chroma) {
  // Each table entry is four 16-bit lanes, so two entries fill one register; packus saturates the
  // sums to bytes, leaving two BGRA pixels in the low 8 bytes, which then get alpha 0xFF.
  __m128i luma = _mm_unpacklo_epi64(load64(g_lumaTable[l0]), load64(g_lumaTable[l1]));
  __m128i sum = _mm_srai_epi16(_mm_add_epi16(luma, chroma), 6);
  return _mm_or_si128(_mm_packus_epi16(sum, sum), _mm_set1_epi32(int(0xFF000000u)));
}
}  // namespace

void yuvToArgbSse(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* out, int width, int height,
                  int ySkip, int uvSkip, int yStride) {
  for (int j = 0; j < height / 2; ++j) {
    uint32_t* o0 = out + size_t(2 * j) * width;
    uint32_t* o1 = o0 + width;
    for (int i = 0; i < width / 2; ++i) {
      __m128i c = _mm_add_epi16(load64(g_uTable[u[i]]), load64(g_vTable[v[i]]));
      // The block's chroma is summed once and copied into both halves, one half per pixel.
      c = _mm_unpacklo_epi64(c, c);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o0 + 2 * i), twoPixels(y[2 * i], y[2 * i + 1], c));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o1 + 2 * i),
                       twoPixels(y[yStride + 2 * i], y[yStride + 2 * i + 1], c));
    }
    y += width + ySkip;
    u += width / 2 + uvSkip;
    v += width / 2 + uvSkip;
  }
}

// Two blocks side by side, four pixels per aligned non-temporal store.
void yuvToArgbSse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* out, int width, int height,
                   int ySkip, int uvSkip, int yStride) {
  // With width a multiple of 4 and out 16-byte aligned, every row start and every step of two
  // chroma samples (16 bytes of output) lies on a 16-byte boundary, which the streaming store
  // needs.
  if ((width & 3) || (reinterpret_cast<uintptr_t>(out) & 15)) {
    yuvToArgbSse(y, u, v, out, width, height, ySkip, uvSkip, yStride);
    return;
  }
  const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
  for (int j = 0; j < height / 2; ++j) {
    uint32_t* o0 = out + size_t(2 * j) * width;
    uint32_t* o1 = o0 + width;
    for (int i = 0; i < width / 2; i += 2) {
      __m128i c0 = _mm_add_epi16(load64(g_uTable[u[i]]), load64(g_vTable[v[i]]));
      __m128i c1 = _mm_add_epi16(load64(g_uTable[u[i + 1]]), load64(g_vTable[v[i + 1]]));
      c0 = _mm_unpacklo_epi64(c0, c0);
      c1 = _mm_unpacklo_epi64(c1, c1);
      for (int row = 0; row < 2; ++row) {
        const uint8_t* l = y + row * yStride + 2 * i;
        __m128i a = _mm_add_epi16(_mm_unpacklo_epi64(load64(g_lumaTable[l[0]]), load64(g_lumaTable[l[1]])), c0);
        __m128i b = _mm_add_epi16(_mm_unpacklo_epi64(load64(g_lumaTable[l[2]]), load64(g_lumaTable[l[3]])), c1);
        __m128i px = _mm_or_si128(_mm_packus_epi16(_mm_srai_epi16(a, 6), _mm_srai_epi16(b, 6)), alpha);
        // Non-temporal store: the four pixels go to memory without being brought into the cache.
        _mm_stream_si128(reinterpret_cast<__m128i*>((row ? o1 : o0) + 2 * i), px);
      }
    }
    y += width + ySkip;
    u += width / 2 + uvSkip;
    v += width / 2 + uvSkip;
  }
  // The fence orders the streaming stores before any store that follows.
  _mm_sfence();
}
#else
void yuvToArgbSse(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* out, int width, int height,
                  int ySkip, int uvSkip, int yStride) {
  yuvToArgbMmx(y, u, v, out, width, height, ySkip, uvSkip, yStride);
}
void yuvToArgbSse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* out, int width, int height,
                   int ySkip, int uvSkip, int yStride) {
  yuvToArgbMmx(y, u, v, out, width, height, ySkip, uvSkip, yStride);
}
#endif

// The tables are rebuilt first; later feature tests overwrite earlier ones, so SSE2 is preferred
// over SSE and SSE over MMX.
void selectYuvKernel(uint32_t features) {
  buildYuvTables();
  g_yuvToArgbKernel = yuvToArgb;
  if (features & kCpuMmx) g_yuvToArgbKernel = yuvToArgbMmx;
  if (features & kCpuSse) g_yuvToArgbKernel = yuvToArgbSse;
  if (features & kCpuSse2) g_yuvToArgbKernel = yuvToArgbSse2;
}
