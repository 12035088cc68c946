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
  ensureAlphaTables();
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
  ensureAlphaTables();
  row(out->pixels, first, second, out->pixelCount,
      static_cast<uint32_t>(std::clamp(weight, 0, 256)));
  return 1;
}

#ifdef IMAGE_SIMD

// How far ahead of the blocks being worked on their rows are fetched into the cache.
constexpr uintptr_t kAheadBytes = 1024;

// The vector bodies are written once over a small set of operations and instantiated for
// SSE2 (4 pixels) and AVX2 (8 pixels).
#define SIMD_BODY                                                                          \
  /* Per-channel (a * (256 - w) + b * w) >> 8 with w (0-256) in both 16-bit halves of a     \
     pixel's lane. The sum equals (a << 8) + (b - a) * w and lies within 0..65280, so it is \
     exact when worked out modulo 2^16: one low multiply per half of the channels. Blue and \
     red (even bytes) and green and alpha (odd bytes) are mixed in 16-bit lanes as they lie. */ \
  SIMD_FN static inline V lerp(V a, V b, V w) {                                             \
    const V even = SET32(0x00FF00FF);                                                       \
    V e = ADD16(MUL16(SUB16(AND(b, even), AND(a, even)), w), SLLI16(a, 8));                 \
    V o = ADD16(MUL16(SUB16(SRLI16(b, 8), SRLI16(a, 8)), w), ANDNOT(even, a));              \
    return OR(SRLI16(e, 8), ANDNOT(even, o));                                               \
  }                                                                                         \
  /* The same with one weight per pixel (0-256) in w32. */                                  \
  SIMD_FN static inline V mix(V a, V b, V w32) { return lerp(a, b, OR(w32, SLLI32(w32, 16))); } \
  /* The blend weight of each source pixel in both 16-bit halves: its effective alpha, or   \
     256 where that is 255 (the source exactly). */                                         \
  SIMD_FN static inline V alphaWeights(V sv, V opacity, bool partial, V c255) {             \
    if (partial) { /* the effective alpha is at most 254 here */                            \
      V sa = SRLI32(MUL16(SRLI32(sv, 24), opacity), 8);                                     \
      return OR(sa, SLLI32(sa, 16));                                                        \
    }                                                                                       \
    V w = ALPHA16(sv);                                                                      \
    return SUB16(w, CMPEQ16(w, c255));                                                      \
  }                                                                                         \
  /* The rows stream from the shared cache, whose own fetching ahead falls behind when      \
     other cores keep it busy: each block of four vectors asks for the one kAheadBytes      \
     further on. */                                                                         \
  SIMD_FN static inline void prefetchBlock(const uint32_t* p) {                             \
    uintptr_t ahead = reinterpret_cast<uintptr_t>(p) + kAheadBytes;                         \
    for (int k = 0; k < 4 * LANES * 4; k += 64)                                             \
      _mm_prefetch(reinterpret_cast<const char*>(ahead + k), _MM_HINT_T0);                  \
  }                                                                                         \
  SIMD_FN static inline V select(V mask, V a, V b) { return OR(AND(mask, a), ANDNOT(mask, b)); } \
  SIMD_FN static inline bool allLanes(V mask) { return MOVEMASK(mask) == (1 << LANES) - 1; } \
  /* LANES pixels of the alpha blend at d and s; sv holds those of s. */                    \
  SIMD_FN static inline void alphaStep(uint32_t* d, const uint32_t* s, V sv, int opacity, bool partial) { \
    const V rgb = SET32(0x00FFFFFF), alpha = SET32(static_cast<int>(0xFF000000u));          \
    const V zero = ZERO(), c255 = SET32(255);                                               \
    V sa = SRLI32(sv, 24);                                                                  \
    if (partial) sa = SRLI32(MUL16(sa, SET32(opacity)), 8);                                 \
    V full = CMPEQ32(sa, c255);                                                             \
    V dv = LOAD(d);                                                                         \
    V da = SRLI32(dv, 24);                                                                  \
    V opaque = CMPEQ32(da, c255);                                                           \
    if (allLanes(opaque)) {                                                                 \
      /* Weight sa, or 256 where sa is 255 (the source exactly); sa 0 keeps the target. */  \
      STORE(d, OR(mix(dv, sv, SUB32(sa, full)), alpha));                                    \
      return;                                                                               \
    }                                                                                       \
    V keep = CMPEQ32(sa, zero);                                                             \
    if (allLanes(keep)) return;                                                             \
    V copied = OR(AND(sv, rgb), SLLI32(sa, 24));                                            \
    if (allLanes(full)) { /* all covering */                                                \
      STORE(d, copied);                                                                     \
      return;                                                                               \
    }                                                                                       \
    V copy = OR(full, CMPEQ32(da, zero));                                                   \
    V general = ANDNOT(OR(OR(keep, copy), opaque), SET32(-1));                              \
    V mixed = OR(mix(dv, sv, sa), alpha);                                                   \
    STORE(d, select(keep, dv, select(copy, copied, mixed)));                                \
    int g = MOVEMASK(general);                                                              \
    if (!g) return;                                                                         \
    alignas(32) uint32_t before[LANES];                                                     \
    STORE(before, dv);                                                                      \
    while (g) {                                                                             \
      int k = __builtin_ctz(g);                                                             \
      g &= g - 1;                                                                           \
      d[k] = alphaMmxPixel(s[k], before[k], effectiveAlpha(s[k], opacity, partial));        \
    }                                                                                       \
  }                                                                                         \
  /* LANES pixels of the alpha blend over opaque target pixels d (whose alpha stays):       \
     weight 0 keeps the target, 256 takes the source. Each form's own below. */             \
  template <bool partial>                                                                   \
  SIMD_FN static inline V overOpaque(V d, V s, V opacityV, V high, V even);                 \
  /* The cross-fade's weight for opaque pairs, w (0-255) in every 16-bit lane, with w * 256 \
     and w * 257 and the even-byte mask: made once per row and kept in registers. */        \
  struct FadeWeight {                                                                       \
    V w, w256, w257, even;                                                                  \
  };                                                                                        \
  /* lerp(p, q, w) for opaque p; each form's own below. */                                  \
  SIMD_FN static inline V fadeOpaque(V p, V q, const FadeWeight& fw);                       \
  /* Sprites hold long runs of transparent and of opaque pixels: four vectors at a time     \
     are skipped or copied whole; four vectors over opaque targets (the stage) take         \
     overOpaque; anything else goes vector by vector. The run tests are made only when the  \
     first vector is all transparent or all opaque (UNIFORM), which a source of mixed       \
     alphas seldom is. */                                                                   \
  template <bool partial>                                                                   \
  SIMD_FN static void alphaRowOf(uint32_t* d, const uint32_t* s, int n, int opacity) {      \
    const V alpha = SET32(static_cast<int>(0xFF000000u)), opacityV = SET32(opacity);        \
    /* Kept as they are (values the compiler cannot see through), not built in every block. */ \
    V high = SET16(static_cast<short>(0xFF00)), even = SET32(0x00FF00FF);                   \
    __asm__("" : "+x"(high), "+x"(even));                                                   \
    int i = 0;                                                                              \
    for (; i + 4 * LANES <= n; i += 4 * LANES) {                                            \
      prefetchBlock(s + i);                                                                 \
      V s0 = LOAD(s + i), s1 = LOAD(s + i + LANES), s2 = LOAD(s + i + 2 * LANES),           \
        s3 = LOAD(s + i + 3 * LANES);                                                       \
      if (UNIFORM(s0, alpha)) {                                                             \
        if (NONE_SET(OR(OR(s0, s1), OR(s2, s3)), alpha)) continue;                          \
        if (!partial && ALL_SET(AND(AND(s0, s1), AND(s2, s3)), alpha)) {                    \
          STORE(d + i, s0);                                                                 \
          STORE(d + i + LANES, s1);                                                         \
          STORE(d + i + 2 * LANES, s2);                                                     \
          STORE(d + i + 3 * LANES, s3);                                                     \
          continue;                                                                         \
        }                                                                                   \
      }                                                                                     \
      prefetchBlock(d + i); /* the target only where it is read */                          \
      V d0 = LOAD(d + i), d1 = LOAD(d + i + LANES), d2 = LOAD(d + i + 2 * LANES),           \
        d3 = LOAD(d + i + 3 * LANES);                                                       \
      if (ALL_SET(AND(AND(d0, d1), AND(d2, d3)), alpha)) {                                  \
        STORE(d + i, overOpaque<partial>(d0, s0, opacityV, high, even));                    \
        STORE(d + i + LANES, overOpaque<partial>(d1, s1, opacityV, high, even));            \
        STORE(d + i + 2 * LANES, overOpaque<partial>(d2, s2, opacityV, high, even));        \
        STORE(d + i + 3 * LANES, overOpaque<partial>(d3, s3, opacityV, high, even));        \
        continue;                                                                           \
      }                                                                                     \
      alphaStep(d + i, s + i, s0, opacity, partial);                                        \
      alphaStep(d + i + LANES, s + i + LANES, s1, opacity, partial);                        \
      alphaStep(d + i + 2 * LANES, s + i + 2 * LANES, s2, opacity, partial);                \
      alphaStep(d + i + 3 * LANES, s + i + 3 * LANES, s3, opacity, partial);                \
    }                                                                                       \
    for (; i + LANES <= n; i += LANES) alphaStep(d + i, s + i, LOAD(s + i), opacity, partial); \
    SIMD_END();                                                                             \
    alphaMmxRowPortable(d + i, s + i, n - i, opacity, partial);                             \
  }                                                                                         \
  /* Whole opacity and partial opacity are compiled apart: no test of it per vector. */     \
  SIMD_FN static void alphaRow(uint32_t* d, const uint32_t* s, int n, int opacity, bool partial) { \
    if (partial) alphaRowOf<true>(d, s, n, opacity);                                        \
    else alphaRowOf<false>(d, s, n, opacity);                                               \
  }                                                                                         \
  /* LANES pixels of the cross-fade at o, p and q (pv, qv hold those of p and q). */        \
  SIMD_FN static inline void fadeStep(uint32_t* o, const uint32_t* p, const uint32_t* q, V pv, V qv, \
                                      uint32_t f, const FadeWeight& opaqueWeight) {         \
    const V rgb = SET32(0x00FFFFFF), alpha = SET32(static_cast<int>(0xFF000000u));          \
    const V zero = ZERO(), c253 = SET32(253), ones = SET32(-1);                             \
    const V fw = SET32(static_cast<int>(f)), fr = SET32(static_cast<int>(256 - f));         \
    if (ALL_SET(AND(pv, qv), alpha)) {                                                      \
      STORE(o, fadeOpaque(pv, qv, opaqueWeight));                                           \
      return;                                                                               \
    }                                                                                       \
    V pa = SRLI32(pv, 24), qa = SRLI32(qv, 24);                                             \
    V eq = CMPEQ32(pv, qv);                                                                 \
    V qa0 = CMPEQ32(qa, zero), pa0 = CMPEQ32(pa, zero);                                     \
    V opaque = AND(CMPGT32(pa, c253), CMPGT32(qa, c253));                                   \
    V general = ANDNOT(OR(OR(eq, qa0), OR(pa0, opaque)), ones);                             \
    V fadedP = ANDNOT(pa0, OR(AND(pv, rgb), SLLI32(SRLI32(MUL16(pa, fr), 8), 24)));         \
    V w = SRLI32(MUL16(qa, fw), 8);                                                         \
    V fadedQ = OR(AND(qv, rgb), SLLI32(w, 24));                                             \
    V mixed = OR(mix(pv, qv, w), alpha);                                                    \
    V out = select(eq, pv, select(qa0, fadedP, select(pa0, fadedQ, mixed)));                \
    STORE(o, out);                                                                          \
    int g = MOVEMASK(general);                                                              \
    while (g) {                                                                             \
      int k = __builtin_ctz(g);                                                             \
      g &= g - 1;                                                                           \
      o[k] = crossFadePixel(p[k], q[k], f);                                                 \
    }                                                                                       \
  }                                                                                         \
  /* Both pixels opaque: one weight for all (and p == q mixes to p itself); four vectors    \
     of such pairs at a time take the multiply-add alone. */                                \
  SIMD_FN static void fadeRow(uint32_t* o, const uint32_t* p, const uint32_t* q, int n, uint32_t f) { \
    V alpha = SET32(static_cast<int>(0xFF000000u));                                         \
    FadeWeight fw;                                                                          \
    fw.w = SET16(static_cast<short>((255 * f) >> 8));                                       \
    fw.w256 = SLLI16(fw.w, 8);                                                              \
    fw.w257 = OR(fw.w, fw.w256);                                                            \
    fw.even = SET32(0x00FF00FF);                                                            \
    __asm__("" : "+x"(fw.w), "+x"(fw.w256), "+x"(fw.w257), "+x"(fw.even), "+x"(alpha));     \
    int i = 0;                                                                              \
    for (; i + 4 * LANES <= n; i += 4 * LANES) {                                            \
      prefetchBlock(p + i);                                                                 \
      prefetchBlock(q + i);                                                                 \
      V p0 = LOAD(p + i), p1 = LOAD(p + i + LANES), p2 = LOAD(p + i + 2 * LANES),           \
        p3 = LOAD(p + i + 3 * LANES);                                                       \
      V q0 = LOAD(q + i), q1 = LOAD(q + i + LANES), q2 = LOAD(q + i + 2 * LANES),           \
        q3 = LOAD(q + i + 3 * LANES);                                                       \
      if (ALL_SET(AND(AND(AND(p0, q0), AND(p1, q1)), AND(AND(p2, q2), AND(p3, q3))), alpha)) { \
        STORE(o + i, fadeOpaque(p0, q0, fw));                                               \
        STORE(o + i + LANES, fadeOpaque(p1, q1, fw));                                       \
        STORE(o + i + 2 * LANES, fadeOpaque(p2, q2, fw));                                   \
        STORE(o + i + 3 * LANES, fadeOpaque(p3, q3, fw));                                   \
        continue;                                                                           \
      }                                                                                     \
      fadeStep(o + i, p + i, q + i, p0, q0, f, fw);                                         \
      fadeStep(o + i + LANES, p + i + LANES, q + i + LANES, p1, q1, f, fw);                 \
      fadeStep(o + i + 2 * LANES, p + i + 2 * LANES, q + i + 2 * LANES, p2, q2, f, fw);     \
      fadeStep(o + i + 3 * LANES, p + i + 3 * LANES, q + i + 3 * LANES, p3, q3, f, fw);     \
    }                                                                                       \
    for (; i + LANES <= n; i += LANES) fadeStep(o + i, p + i, q + i, LOAD(p + i), LOAD(q + i), f, fw); \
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
#define SUB32 _mm_sub_epi32
#define SRLI16 _mm_srli_epi16
#define SLLI16 _mm_slli_epi16
#define CMPEQ16 _mm_cmpeq_epi16
/* The alpha byte of each pixel in both 16-bit halves of its lane. */
#define ALPHA16(v) _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_srli_epi16(v, 8), 0xF5), 0xF5)
/* SSE2 has no test of both outcomes at once: every block takes the run tests. */
#define UNIFORM(v, m) true
#define NONE_SET(v, m) (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, m), _mm_setzero_si128())) == 0xFFFF)
#define ALL_SET(v, m) (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, m), m)) == 0xFFFF)
#define ADD16 _mm_add_epi16
#define SUB16 _mm_sub_epi16
#define MUL16 _mm_mullo_epi16
#define CMPEQ32 _mm_cmpeq_epi32
#define CMPGT32 _mm_cmpgt_epi32
#define LOAD(p) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
#define STORE(p, v) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v)
#define MOVEMASK(v) _mm_movemask_ps(_mm_castsi128_ps(v))
SIMD_BODY
static inline V fadeOpaque(V p, V q, const FadeWeight& fw) { return lerp(p, q, fw.w); }
template <bool partial>
static inline V overOpaque(V d, V s, V opacityV, V, V) {
  V mixed = lerp(d, s, alphaWeights(s, opacityV, partial, SET16(255)));
  return OR(mixed, SET32(static_cast<int>(0xFF000000u)));
}
#undef ZERO
#undef SET32
#undef SET16
#undef OR
#undef AND
#undef ANDNOT
#undef SLLI32
#undef SRLI32
#undef SUB32
#undef SRLI16
#undef SLLI16
#undef CMPEQ16
#undef ALPHA16
#undef UNIFORM
#undef NONE_SET
#undef ALL_SET
#undef ADD16
#undef SUB16
#undef MUL16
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
#define SUB32 _mm256_sub_epi32
#define SRLI16 _mm256_srli_epi16
#define SLLI16 _mm256_slli_epi16
#define CMPEQ16 _mm256_cmpeq_epi16
#define ALPHA16(v)                                                                          \
  _mm256_shuffle_epi8(v, _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, \
                                          3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1))
/* The bits of m in v all clear or all set. */
#define UNIFORM(v, m) (!_mm256_testnzc_si256(v, m))
#define NONE_SET(v, m) _mm256_testz_si256(v, m)
#define ALL_SET(v, m) _mm256_testc_si256(v, m)
#define ADD16 _mm256_add_epi16
#define SUB16 _mm256_sub_epi16
#define MUL16 _mm256_mullo_epi16
#define CMPEQ32 _mm256_cmpeq_epi32
#define CMPGT32 _mm256_cmpgt_epi32
#define LOAD(p) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
#define STORE(p, v) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v)
#define MOVEMASK(v) _mm256_movemask_ps(_mm256_castsi256_ps(v))
SIMD_BODY
#define BYTES(...) _mm256_setr_epi8(__VA_ARGS__, __VA_ARGS__)
// Each channel of t (opaque) mixed with s at weight w (0-256) is t + floor((s - t) * w / 256).
// With x = s - t + 256 (1-511, never negative) and W = 256 * w, the high half of the unsigned
// product x * W is floor((s - t) * w / 256) + w exactly; w = 256 does not fit, but there the
// result is s, which W = 65535 with w taken as 255 gives as well (x - 1 - 255 + t). So each
// channel is t + mulhi(x, W) - w: two multiplies (blue and red in the 16-bit lanes as they
// lie, green alone in the lower lane), no shift to undo, and the pixel put together in one
// sum over t. t's alpha byte, 255, supplies the 256 taken from t in x; in the alpha lane x
// is 256 and the product w itself, taken away again, so t's alpha stays. `w257` holds w * 257
// (w as 255 where it is 256) in each 16-bit lane, `even` 0x00FF00FF in each 32-bit one.
SIMD_FN static inline V mixOpaque(V t, V s, V w256, V w257, V even) {
  // Blue and red of t less 256 (the alpha byte as the high byte).
  V te = _mm256_shuffle_epi8(t, BYTES(0, 3, 2, 3, 4, 7, 6, 7, 8, 11, 10, 11, 12, 15, 14, 15));
  V me = _mm256_mulhi_epu16(SUB16(AND(s, even), te), w256);
  // Green in the lower lane (t's less 256), nothing but the 256 in the alpha lane.
  V sg = _mm256_shuffle_epi8(s, BYTES(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1));
  V tg = _mm256_shuffle_epi8(t, BYTES(1, 3, -1, 3, 5, 7, -1, 7, 9, 11, -1, 11, 13, 15, -1, 15));
  V mo = _mm256_mulhi_epu16(SUB16(sg, tg), w256);
  return SUB16(ADD16(ADD16(t, me), SLLI16(mo, 8)), w257);
}
// With whole opacity w is the source alpha, 256 where that is 255 (W then 65535); `high`
// holds 0xFF00 in every 16-bit lane.
template <bool partial>
SIMD_FN static inline V overOpaque(V d, V s, V opacityV, V high, V even) {
  if constexpr (partial) {
    V mixed = lerp(d, s, alphaWeights(s, opacityV, true, SET16(255)));
    return OR(mixed, SET32(static_cast<int>(0xFF000000u)));
  }
  V w = _mm256_shuffle_epi8(s, BYTES(-1, 3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15));
  w = _mm256_adds_epu16(w, CMPEQ16(w, high));
  V w257 = _mm256_shuffle_epi8(s, BYTES(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
  return mixOpaque(d, s, w, w257, even);
}
SIMD_FN static inline V fadeOpaque(V p, V q, const FadeWeight& fw) {
  return mixOpaque(p, q, fw.w256, fw.w257, fw.even);
}
#undef BYTES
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
