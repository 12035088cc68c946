// The vector kernels of the anti-aliased rasterisers (GCC vector extensions). Each is one
// template instantiated for 16-, 32- and 64-byte registers; the wider ones are compiled for
// AVX2 and AVX-512 and only called where the processor has them.
#include "text/glyph_lanes.h"

#include <cstring>
#include <type_traits>

namespace {

template <typename T, int Bytes>
struct VecOf {
  typedef T type __attribute__((vector_size(Bytes)));
};
template <typename T, int Bytes>
using Vec = typename VecOf<T, Bytes>::type;

// ---- The edge pass ----
// Accumulating coverage a over alpha old, max - (a + old * (max - a) / max) is
// ceil((max - a) * (max - old) / max): one product of transparencies rounded up. The
// rounded-up quotient of x <= max * max comes without dividing: ((x + 255) + ((x + 255) >> 8))
// >> 8 for 255, (x * 17 + 255) >> 8 for 15, both exact for every such x in 16 bits. A source
// of zero coverage (max) leaves a transparency as it is.
//
// Count blocks at once, from any rows: Count chains of products in flight, since each
// product waits for the one before.
template <typename Pixel, int Bytes, int Count>
[[gnu::always_inline]] inline void edgeGroup(EdgeBlock* blocks, const EdgeRuns& runs, uint32_t edge) {
  constexpr int lanes = Bytes / 2;
  constexpr bool wide = sizeof(Pixel) == 4;
  constexpr uint16_t max = wide ? 255 : 15, bias = 255, seventeen = 17;
  constexpr int shift = wide ? 24 : 12;
  using T = Vec<uint16_t, Bytes>;
  using P = Vec<Pixel, lanes * static_cast<int>(sizeof(Pixel))>;
  using SP = Vec<std::make_signed_t<Pixel>, lanes * static_cast<int>(sizeof(Pixel))>;
  T t[Count];
  int first = runs.runs, last = 0;
  for (int j = 0; j < Count; ++j) {
    P pixels;
    std::memcpy(&pixels, blocks[j].pixels, sizeof pixels);
    uint64_t words[sizeof(P) / 8];
    std::memcpy(words, &pixels, sizeof words);
    uint64_t any = 0;
    for (uint64_t word : words) any |= word;
    blocks[j].held = any != 0;
    t[j] = max - __builtin_convertvector(pixels >> shift, T);
    first = blocks[j].first < first ? blocks[j].first : first;
    last = blocks[j].last > last ? blocks[j].last : last;
  }
  for (int g = first; g < last; ++g) {
    for (int k = runs.begin[g]; k < runs.end[g]; ++k) {
      const int back = runs.shift[k];
      for (int j = 0; j < Count; ++j) {
        T c;
        std::memcpy(&c, blocks[j].from[g] - back, sizeof c);
        const T x = t[j] * c;
        if constexpr (wide) {
          const T y = x + bias;
          t[j] = (y + (y >> 8)) >> 8;
        } else {
          t[j] = (x * seventeen + bias) >> 8;
        }
      }
    }
  }
  for (int j = 0; j < Count; ++j) {
    std::memcpy(blocks[j].clear, &t[j], sizeof t[j]);
    if (blocks[j].held) continue;
    // All empty before: each pixel whose transparency dropped takes the edge.
    const P alpha = __builtin_convertvector(max - t[j], P);
    const P none = reinterpret_cast<P>((reinterpret_cast<SP>(alpha) - 1) >> (8 * sizeof(Pixel) - 1));
    const P out = ((alpha << shift) | static_cast<Pixel>(edge)) & ~none;
    std::memcpy(blocks[j].pixels, &out, sizeof out);
  }
}

// Four blocks at a time, then one by one.
template <typename Pixel, int Bytes>
[[gnu::always_inline]] inline void edgeBlocks(EdgeBlock* blocks, int n, const EdgeRuns& runs, uint32_t edge) {
  int i = 0;
  for (; i + 4 <= n; i += 4) edgeGroup<Pixel, Bytes, 4>(blocks + i, runs, edge);
  for (; i < n; ++i) edgeGroup<Pixel, Bytes, 1>(blocks + i, runs, edge);
}

// ---- The body blend of 32-bit pixels ----
// Per pixel with coverage a over alpha a0 (the scalar rules of drawSmooth):
//   a == 0: unchanged; a == 255 or a0 == 0: alpha max(a, ...) = over(a0, a) and the body colour;
//   a0 == 255: alpha 255 and the colours mixed by a; otherwise alpha A = over(a0, a) and the
//   colours mixed by divTable[a][A] = floor(a * 255 / A).
// All cases take alpha over(a0, a) (a + a0 (255 - a) / 255, the division exact as
// ((x + 1) + ((x + 1) >> 8)) >> 8 for x <= 65025) and the mix e + (b - e) * w / 256 with
// w = 256 for the plain body colour. floor(a * 255 / A) is exact in single precision: a <= A,
// so the quotient is at most 255 and, when not whole, at least 1 / 255 from the next whole
// number, far above the rounding error.
// All ones in the lanes where v (0..255) is 0: a shift rather than a compare, which some
// widths lower to one lane at a time.
template <typename V, typename S>
[[gnu::always_inline]] inline void zeroLanes(const V& v, V& out) {
  out = reinterpret_cast<V>((reinterpret_cast<S>(v) - 1) >> 31);
}

template <int Bytes>
[[gnu::always_inline]] inline void blendBlock(uint32_t* p, const uint8_t* cov, uint32_t body, uint32_t edge) {
  constexpr int lanes = Bytes / 4;
  using V = Vec<uint32_t, Bytes>;
  using S = Vec<int32_t, Bytes>;
  using F = Vec<float, Bytes>;
  using H = Vec<uint16_t, Bytes / 2>;
  using B = Vec<uint8_t, lanes>;
  B bytes;
  std::memcpy(&bytes, cov, sizeof bytes);
  // Nothing covered: nothing to do (tested on the loaded bytes: a second load of them
  // through memory stalls).
  if constexpr (lanes >= 8) {
    using W = Vec<uint64_t, lanes>;
    const W words = reinterpret_cast<W>(bytes);
    uint64_t any = 0;
    for (int i = 0; i < lanes / 8; ++i) any |= words[i];
    if (!any) return;
  } else {
    uint32_t word;
    std::memcpy(&word, cov, sizeof word);
    if (!word) return;
  }
  const V a = __builtin_convertvector(__builtin_convertvector(bytes, H), V);
  V old;
  std::memcpy(&old, p, sizeof old);
  constexpr uint32_t full = 255, one = 1, whole = 256, rbMask = 0xFF00FF, gMask = 0xFF00;
  const V a0 = old >> 24;
  const V x = a0 * (full - a) + one;
  const V alpha = a + ((x + (x >> 8)) >> 8);
  V uncovered, clear, opaque, fullA, noAlpha;
  zeroLanes<V, S>(a, uncovered);
  zeroLanes<V, S>(a0, clear);
  zeroLanes<V, S>(a0 ^ full, opaque);
  zeroLanes<V, S>(a ^ full, fullA);
  zeroLanes<V, S>(alpha, noAlpha);  // only where uncovered, whose lanes are dropped
  const S share = __builtin_convertvector(__builtin_convertvector(reinterpret_cast<S>(a * full), F) /
                                              __builtin_convertvector(reinterpret_cast<S>(alpha - noAlpha), F),
                                          S);
  V w = (opaque & a) | (~opaque & reinterpret_cast<V>(share));
  const V plain = clear | fullA;
  w = (plain & whole) | (~plain & w);
  const V rest = whole - w;
  const V rb = (((edge & rbMask) * rest + (body & rbMask) * w) >> 8) & rbMask;
  const V g = (((edge & gMask) * rest + (body & gMask) * w) >> 8) & gMask;
  const V out = (uncovered & old) | (~uncovered & ((alpha << 24) | rb | g));
  std::memcpy(p, &out, sizeof out);
}

template <int Bytes>
[[gnu::always_inline]] inline void blendRow(uint32_t* p, const uint8_t* cov, int n, uint32_t body, uint32_t edge) {
  constexpr int lanes = Bytes / 4;
  int c = 0;
  for (; c + lanes <= n; c += lanes) blendBlock<Bytes>(p + c, cov + c, body, edge);
  if (c == n) return;
  // The rest through a block padded with uncovered pixels.
  const int rest = n - c;
  uint32_t pixels[lanes] = {};
  uint8_t bytes[lanes] = {};
  for (int i = 0; i < rest; ++i) pixels[i] = p[c + i], bytes[i] = cov[c + i];
  blendBlock<Bytes>(pixels, bytes, body, edge);
  for (int i = 0; i < rest; ++i) p[c + i] = pixels[i];
}

// ---- The three widths ----
#define GLYPH_KERNELS(Suffix, Bytes, Target)                                                                 \
  Target void edge32##Suffix(EdgeBlock* blocks, int n, const EdgeRuns& runs, uint32_t edge) {                 \
    edgeBlocks<uint32_t, Bytes>(blocks, n, runs, edge);                                                        \
  }                                                                                                            \
  Target void edge16##Suffix(EdgeBlock* blocks, int n, const EdgeRuns& runs, uint32_t edge) {                 \
    edgeBlocks<uint16_t, Bytes>(blocks, n, runs, edge);                                                        \
  }                                                                                                            \
  Target void body32##Suffix(uint32_t* p, const uint8_t* cov, int n, uint32_t body, uint32_t edge) {          \
    blendRow<Bytes>(p, cov, n, body, edge);                                                                    \
  }

GLYPH_KERNELS(Narrow, 16, )
#if defined(__x86_64__) && defined(__GNUC__)
GLYPH_KERNELS(Wide, 32, __attribute__((target("avx2"))))
GLYPH_KERNELS(Widest, 64, __attribute__((target("avx512f,avx512bw"))))
#endif
#undef GLYPH_KERNELS

const GlyphLanes kNarrow = {8, edge32Narrow, edge16Narrow, body32Narrow};
#if defined(__x86_64__) && defined(__GNUC__)
const GlyphLanes kWide = {16, edge32Wide, edge16Wide, body32Wide};
const GlyphLanes kWidest = {32, edge32Widest, edge16Widest, body32Widest};
#endif

// The widest kernels the processor runs.
int widestSupported() {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return 32;
  if (__builtin_cpu_supports("avx2")) return 16;
#endif
  return 8;
}

const GlyphLanes* g_glyphLanes = nullptr;

}  // namespace

bool useGlyphLanes(int width) {
  static const int widest = widestSupported();
  if (width > widest) return false;
  if (width == 8) {
    g_glyphLanes = &kNarrow;
    return true;
  }
#if defined(__x86_64__) && defined(__GNUC__)
  if (width == 16 || width == 32) {
    g_glyphLanes = width == 16 ? &kWide : &kWidest;
    return true;
  }
#endif
  return false;
}

const GlyphLanes& glyphLanes() {
  if (!g_glyphLanes) useGlyphLanes(widestSupported());
  return *g_glyphLanes;
}
