// Vector forms of the alpha blend (the MMX rounding: opaque targets divide by 256) and of
// the cross-fade. Each vector form equals its portable form bit for bit: lanes that need
// the alpha tables are finished by the portable per-pixel routine.
#include <algorithm>
#include <cstring>

#include "images/blend.h"
#include "images/blend_placement.h"
#include "images/image.h"
#include "images/image_ops_messages.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define IMAGE_SIMD 1
#endif

namespace {

// One pixel of blendAlphaMmx; sa is the effective source alpha (not 0).
inline uint32_t alphaMmxPixel(uint32_t sp, uint32_t dp, uint32_t sa) {
  uint32_t da = dp >> 24;
  if (sa == 255 || da == 0) return (sp & 0xFFFFFF) | sa << 24;
  uint32_t w, a;
  if (da == 255) {
    w = sa;
    a = 255;
  } else {
    a = g_blendTables[2][sa * 256 + da];
    w = static_cast<uint32_t>(g_alphaWeight256[a * 256 + sa]);
  }
  uint32_t out = a << 24;
  for (int sh = 0; sh < 24; sh += 8) {
    uint32_t sc = (sp >> sh) & 0xFF, dc = (dp >> sh) & 0xFF;
    out |= ((dc * (256 - w) + sc * w) >> 8) << sh;
  }
  return out;
}

inline uint32_t effectiveAlpha(uint32_t sp, int opacity, bool partial) {
  uint32_t sa = sp >> 24;
  return partial ? (sa * static_cast<uint32_t>(opacity)) >> 8 : sa;
}

void alphaMmxRowPortable(uint32_t* d, const uint32_t* s, int n, int opacity, bool partial) {
  for (int i = 0; i < n; ++i) {
    uint32_t sa = effectiveAlpha(s[i], opacity, partial);
    if (sa) d[i] = alphaMmxPixel(s[i], d[i], sa);
  }
}

// One pixel of the cross-fade (crossFadeImages' cases).
inline uint32_t crossFadePixel(uint32_t p, uint32_t q, uint32_t f) {
  uint32_t pa = p >> 24, qa = q >> 24;
  if (p == q) return p;
  if (qa == 0) return pa == 0 ? 0 : (p & 0xFFFFFF) | ((pa * (256 - f)) >> 8) << 24;
  if (pa == 0) return (q & 0xFFFFFF) | ((qa * f) >> 8) << 24;
  uint32_t w, a;
  if (pa >= 254 && qa >= 254) {
    w = (qa * f) >> 8;
    a = 255;
  } else {
    uint32_t qw = (qa * f) >> 8, pw = (pa * (256 - f)) >> 8;
    a = g_blendTables[2][qw * 256 + pw];
    w = static_cast<uint32_t>(g_alphaWeight256[a * 256 + qw]);
  }
  uint32_t r = a << 24;
  for (int sh = 0; sh < 24; sh += 8) {
    uint32_t pc = (p >> sh) & 0xFF, qc = (q >> sh) & 0xFF;
    r |= ((pc * (256 - w) + qc * w) >> 8) << sh;
  }
  return r;
}

typedef void (*AlphaRow)(uint32_t* d, const uint32_t* s, int n, int opacity, bool partial);
typedef void (*FadeRow)(uint32_t* o, const uint32_t* p, const uint32_t* q, int n, uint32_t f);

int alphaMmxDriver(Image* target, const Image* source, int x, int y, int opacity, AlphaRow row) {
  ImageOverlap o;
  if (!checkBlendArguments(target, source, x, y, "-BLD: ", &o)) return 0;
  if (opacity == 0) return 1;
  bool partial = isPartialOpacity(opacity);
  for (int r = 0; r < o.rows; ++r)
    row(overlapTargetRow(target, o, r), overlapSourceRow(source, o, r), o.columns, opacity,
        partial);
  return 1;
}

void fadeRowPortable(uint32_t* o, const uint32_t* p, const uint32_t* q, int n, uint32_t f) {
  for (int i = 0; i < n; ++i) o[i] = crossFadePixel(p[i], q[i], f);
}

int crossFadeDriver(Image* out, const uint32_t* first, const uint32_t* second, int weight,
                    FadeRow row) {
  if (!out || !first || !second || !out->pixels) {
    imageOpMessage("-BLD: ", kImageNotLoaded);
    return 0;
  }
  row(out->pixels, first, second, out->pixelCount,
      static_cast<uint32_t>(std::clamp(weight, 0, 256)));
  return 1;
}

#ifdef IMAGE_SIMD

// The vector bodies are written once over a small set of operations and instantiated for
// SSE2 (4 pixels) and AVX2 (8 pixels).
#define SIMD_BODY                                                                          \
  /* Per-channel (a * (256 - w) + b * w) >> 8 for 16-bit weights per pixel in w32. */       \
  SIMD_FN static inline V mix(V a, V b, V w32) {                                                    \
    V zero = ZERO();                                                                        \
    V w16 = OR(w32, SLLI32(w32, 16));                                                       \
    V wl = UNPACKLO32(w16, w16), wh = UNPACKHI32(w16, w16);                                 \
    V c256 = SET16(256);                                                                    \
    V al = UNPACKLO8(a, zero), ah = UNPACKHI8(a, zero);                                     \
    V bl = UNPACKLO8(b, zero), bh = UNPACKHI8(b, zero);                                     \
    V rl = SRLI16(ADD16(MUL16(al, SUB16(c256, wl)), MUL16(bl, wl)), 8);                     \
    V rh = SRLI16(ADD16(MUL16(ah, SUB16(c256, wh)), MUL16(bh, wh)), 8);                     \
    return PACKUS16(rl, rh);                                                                \
  }                                                                                         \
  SIMD_FN static inline V select(V mask, V a, V b) { return OR(AND(mask, a), ANDNOT(mask, b)); }    \
  SIMD_FN static void alphaRow(uint32_t* d, const uint32_t* s, int n, int opacity, bool partial) {  \
    const V rgb = SET32(0x00FFFFFF), alpha = SET32(static_cast<int>(0xFF000000u));          \
    const V zero = ZERO(), c255 = SET32(255), op = SET32(opacity);                          \
    int i = 0;                                                                              \
    for (; i + LANES <= n; i += LANES) {                                                    \
      V sv = LOAD(s + i), dv = LOAD(d + i);                                                 \
      V sa = SRLI32(sv, 24), da = SRLI32(dv, 24);                                           \
      if (partial) sa = SRLI32(MUL16(sa, op), 8);                                           \
      V keep = CMPEQ32(sa, zero);                                                           \
      int keepMask = MOVEMASK(keep);                                                        \
      if (keepMask == (1 << LANES) - 1) continue; /* all transparent: nothing to do */      \
      V copy = OR(CMPEQ32(sa, c255), CMPEQ32(da, zero));                                    \
      V copied = OR(AND(sv, rgb), SLLI32(sa, 24));                                          \
      if (keepMask == 0 && MOVEMASK(copy) == (1 << LANES) - 1) { /* all covering */         \
        STORE(d + i, copied);                                                               \
        continue;                                                                           \
      }                                                                                     \
      V opaque = CMPEQ32(da, c255);                                                         \
      V general = ANDNOT(OR(OR(keep, copy), opaque), SET32(-1));                            \
      V mixed = OR(mix(dv, sv, sa), alpha);                                                 \
      V out = select(keep, dv, select(copy, copied, mixed));                                \
      int g = MOVEMASK(general);                                                            \
      if (g) {                                                                              \
        alignas(32) uint32_t before[LANES];                                                 \
        STORE(before, dv);                                                                  \
        STORE(d + i, out);                                                                  \
        while (g) {                                                                         \
          int k = __builtin_ctz(g);                                                         \
          g &= g - 1;                                                                       \
          uint32_t a = effectiveAlpha(s[i + k], opacity, partial);                          \
          d[i + k] = alphaMmxPixel(s[i + k], before[k], a);                                 \
        }                                                                                   \
      } else {                                                                              \
        STORE(d + i, out);                                                                  \
      }                                                                                     \
    }                                                                                       \
    SIMD_END();                                                                             \
    alphaMmxRowPortable(d + i, s + i, n - i, opacity, partial);                             \
  }                                                                                         \
  SIMD_FN static void fadeRow(uint32_t* o, const uint32_t* p, const uint32_t* q, int n, uint32_t f) { \
    const V rgb = SET32(0x00FFFFFF), alpha = SET32(static_cast<int>(0xFF000000u));          \
    const V zero = ZERO(), c253 = SET32(253);                                               \
    const V fw = SET32(static_cast<int>(f)), fr = SET32(static_cast<int>(256 - f));         \
    int i = 0;                                                                              \
    for (; i + LANES <= n; i += LANES) {                                                    \
      V pv = LOAD(p + i), qv = LOAD(q + i);                                                 \
      V pa = SRLI32(pv, 24), qa = SRLI32(qv, 24);                                           \
      V eq = CMPEQ32(pv, qv);                                                               \
      V qa0 = CMPEQ32(qa, zero), pa0 = CMPEQ32(pa, zero);                                   \
      V opaque = AND(CMPGT32(pa, c253), CMPGT32(qa, c253));                                 \
      V general = ANDNOT(OR(OR(eq, qa0), OR(pa0, opaque)), SET32(-1));                      \
      V fadedP = ANDNOT(pa0, OR(AND(pv, rgb), SLLI32(SRLI32(MUL16(pa, fr), 8), 24)));       \
      V w = SRLI32(MUL16(qa, fw), 8);                                                       \
      V fadedQ = OR(AND(qv, rgb), SLLI32(w, 24));                                           \
      V mixed = OR(mix(pv, qv, w), alpha);                                                  \
      V out = select(eq, pv, select(qa0, fadedP, select(pa0, fadedQ, mixed)));              \
      STORE(o + i, out);                                                                    \
      int g = MOVEMASK(general);                                                            \
      while (g) {                                                                           \
        int k = __builtin_ctz(g);                                                           \
        g &= g - 1;                                                                         \
        o[i + k] = crossFadePixel(p[i + k], q[i + k], f);                                   \
      }                                                                                     \
    }                                                                                       \
    SIMD_END();                                                                             \
    fadeRowPortable(o + i, p + i, q + i, n - i, f);                                         \
  }

namespace sse2 {
#define SIMD_FN
#define SIMD_END()
typedef __m128i V;
constexpr int LANES = 4;
#define ZERO() _mm_setzero_si128()
#define SET32(v) _mm_set1_epi32(v)
#define SET16(v) _mm_set1_epi16(v)
#define OR _mm_or_si128
#define AND _mm_and_si128
#define ANDNOT _mm_andnot_si128
#define SLLI32 _mm_slli_epi32
#define SRLI32 _mm_srli_epi32
#define SRLI16 _mm_srli_epi16
#define ADD16 _mm_add_epi16
#define SUB16 _mm_sub_epi16
#define MUL16 _mm_mullo_epi16
#define UNPACKLO8 _mm_unpacklo_epi8
#define UNPACKHI8 _mm_unpackhi_epi8
#define UNPACKLO32 _mm_unpacklo_epi32
#define UNPACKHI32 _mm_unpackhi_epi32
#define PACKUS16 _mm_packus_epi16
#define CMPEQ32 _mm_cmpeq_epi32
#define CMPGT32 _mm_cmpgt_epi32
#define LOAD(p) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
#define STORE(p, v) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v)
#define MOVEMASK(v) _mm_movemask_ps(_mm_castsi128_ps(v))
SIMD_BODY
#undef ZERO
#undef SET32
#undef SET16
#undef OR
#undef AND
#undef ANDNOT
#undef SLLI32
#undef SRLI32
#undef SRLI16
#undef ADD16
#undef SUB16
#undef MUL16
#undef UNPACKLO8
#undef UNPACKHI8
#undef UNPACKLO32
#undef UNPACKHI32
#undef PACKUS16
#undef CMPEQ32
#undef CMPGT32
#undef LOAD
#undef STORE
#undef MOVEMASK
}  // namespace sse2

#undef SIMD_FN
#undef SIMD_END
// The AVX2 bodies are compiled for AVX2 alone and only called when the processor has it.
namespace avx2 {
#define SIMD_FN __attribute__((target("avx2")))
// Leaves the upper halves clean so the SSE code after it pays no transition penalty.
#define SIMD_END() _mm256_zeroupper()
typedef __m256i V;
constexpr int LANES = 8;
#define ZERO() _mm256_setzero_si256()
#define SET32(v) _mm256_set1_epi32(v)
#define SET16(v) _mm256_set1_epi16(v)
#define OR _mm256_or_si256
#define AND _mm256_and_si256
#define ANDNOT _mm256_andnot_si256
#define SLLI32 _mm256_slli_epi32
#define SRLI32 _mm256_srli_epi32
#define SRLI16 _mm256_srli_epi16
#define ADD16 _mm256_add_epi16
#define SUB16 _mm256_sub_epi16
#define MUL16 _mm256_mullo_epi16
#define UNPACKLO8 _mm256_unpacklo_epi8
#define UNPACKHI8 _mm256_unpackhi_epi8
#define UNPACKLO32 _mm256_unpacklo_epi32
#define UNPACKHI32 _mm256_unpackhi_epi32
#define PACKUS16 _mm256_packus_epi16
#define CMPEQ32 _mm256_cmpeq_epi32
#define CMPGT32 _mm256_cmpgt_epi32
#define LOAD(p) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
#define STORE(p, v) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v)
#define MOVEMASK(v) _mm256_movemask_ps(_mm256_castsi256_ps(v))
SIMD_BODY
}  // namespace avx2

#endif  // IMAGE_SIMD

}  // namespace

int blendAlphaMmxPortable(Image* target, const Image* source, int x, int y, int opacity) {
  return alphaMmxDriver(target, source, x, y, opacity, alphaMmxRowPortable);
}

int crossFadeImagesMmx(Image* out, const uint32_t* first, const uint32_t* second, int weight) {
#ifdef IMAGE_SIMD
  return crossFadeImagesSse2(out, first, second, weight);
#else
  return crossFadeDriver(out, first, second, weight, fadeRowPortable);
#endif
}

int blendAlphaMmx(Image* target, const Image* source, int x, int y, int opacity) {
#ifdef IMAGE_SIMD
  return blendAlphaMmxSse2(target, source, x, y, opacity);
#else
  return blendAlphaMmxPortable(target, source, x, y, opacity);
#endif
}

#ifdef IMAGE_SIMD
int blendAlphaMmxSse2(Image* target, const Image* source, int x, int y, int opacity) {
  return alphaMmxDriver(target, source, x, y, opacity, sse2::alphaRow);
}
int blendAlphaMmxAvx2(Image* target, const Image* source, int x, int y, int opacity) {
  return alphaMmxDriver(target, source, x, y, opacity, avx2::alphaRow);
}
int crossFadeImagesSse2(Image* out, const uint32_t* first, const uint32_t* second, int weight) {
  return crossFadeDriver(out, first, second, weight, sse2::fadeRow);
}
int crossFadeImagesAvx2(Image* out, const uint32_t* first, const uint32_t* second, int weight) {
  return crossFadeDriver(out, first, second, weight, avx2::fadeRow);
}
#else
int blendAlphaMmxSse2(Image* t, const Image* s, int x, int y, int o) {
  return blendAlphaMmxPortable(t, s, x, y, o);
}
int blendAlphaMmxAvx2(Image* t, const Image* s, int x, int y, int o) {
  return blendAlphaMmxPortable(t, s, x, y, o);
}
int crossFadeImagesSse2(Image* o, const uint32_t* p, const uint32_t* q, int w) {
  return crossFadeDriver(o, p, q, w, fadeRowPortable);
}
int crossFadeImagesAvx2(Image* o, const uint32_t* p, const uint32_t* q, int w) {
  return crossFadeDriver(o, p, q, w, fadeRowPortable);
}
#endif
