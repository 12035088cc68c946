// x86-64 variants of the TLG kernels (SSE2 always, AVX2 chosen at run time). Each gives
// exactly the portable kernel's output.
#include "images/tlg_kernels.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Fills count words with value: single stores until dst + i sits on a 64-byte boundary, then 64
// bytes per pass with aligned 16-byte stores, then single stores for the rest. A count of zero or
// less writes nothing.
void fillWords32Sse2(uint32_t* dst, long count, uint32_t value) {
  long i = 0;
  while (i < count && (reinterpret_cast<uintptr_t>(dst + i) & 63)) dst[i++] = value;
  __m128i v = _mm_set1_epi32(int(value));
  // Each pass writes 16 words as four aligned vectors; the 64-byte alignment from the head loop
  // meets the 16-byte alignment that _mm_store_si128 needs.
  for (; i + 16 <= count; i += 16) {
    __m128i* p = reinterpret_cast<__m128i*>(dst + i);
    _mm_store_si128(p, v);
    _mm_store_si128(p + 1, v);
    _mm_store_si128(p + 2, v);
    _mm_store_si128(p + 3, v);
  }
  for (; i < count; ++i) dst[i] = value;
}

// Same scheme as the SSE2 fill, with two aligned 32-byte stores per 16-word pass.
__attribute__((target("avx2"))) void fillWords32Avx2(uint32_t* dst, long count, uint32_t value) {
  long i = 0;
  while (i < count && (reinterpret_cast<uintptr_t>(dst + i) & 63)) dst[i++] = value;
  __m256i v = _mm256_set1_epi32(int(value));
  for (; i + 16 <= count; i += 16) {
    __m256i* p = reinterpret_cast<__m256i*>(dst + i);
    _mm256_store_si256(p, v);
    _mm256_store_si256(p + 1, v);
  }
  for (; i < count; ++i) dst[i] = value;
}

// LZSS on a straight history: the ring is unrolled in front of a scratch output, every
// match becomes a copy from a distance back (1 to 4096), and the ring is rolled up again at
// the end. That equals the byte-by-byte ring decoding, and lets literals and short matches
// share one 16-byte move without a branch on the token kind.
int expandSlideLzssSse2(uint8_t* out, size_t outCapacity, const uint8_t* in, size_t inLength, uint8_t* ring,
                        int r, size_t* produced) {
  // The buffer holds 4096 history bytes, then up to outCapacity output bytes, then kSlack spare
  // bytes for main-loop stores that pass the last output byte.
  constexpr size_t kHistory = 4096, kSlack = 16 + 288;
  // Only the low 12 bits name a ring position.
  r &= 0xFFF;
  uint8_t* buffer = static_cast<uint8_t*>(std::malloc(kHistory + outCapacity + kSlack));
  // Without the buffer the portable decoder gives the same result.
  if (!buffer) return expandSlideLzssPortable(out, outCapacity, in, inLength, ring, r, produced);
  // Unrolls the ring oldest first: ring[r], the next slot to be overwritten, lands at buffer[0]
  // and ring[r - 1], the newest byte, at start - 1, so the byte written d positions ago is always
  // at cur - d.
  std::memcpy(buffer, ring + r, kHistory - size_t(r));
  std::memcpy(buffer + kHistory - size_t(r), ring, size_t(r));
  uint8_t* const start = buffer + kHistory;
  uint8_t* const limit = start + outCapacity;
  uint8_t* cur = start;
  size_t i = 0;
  unsigned flags = 0;
  // Main loop, far from both ends: a run of literals (up to the next match bit of the
  // flag byte) moves as one 8-byte block, then one match.
  unsigned bitsLeft = 0;
  // These guards keep every read of one pass (flag byte, 8 literal bytes, up to three match bytes)
  // inside in. They also keep its widest writes inside limit plus the slack: up to 7 literals,
  // then a 273-byte match moved in 16-byte chunks that ends at most 288 bytes on.
  while (i + 32 <= inLength && cur + 288 <= limit) {
    if (!bitsLeft) {
      flags = in[i++];
      bitsLeft = 8;
    }
    // A clear flag bit is a literal and a set one a match, so the trailing clear bits count the
    // literals before the next match. The bit at bitsLeft caps the count when no match bit is left
    // and keeps ctz off zero. Example: flags 0b100 with 8 bits left gives run 2, two literals and
    // then a match.
    unsigned run = unsigned(__builtin_ctz(flags | (1u << bitsLeft)));
    uint64_t literals;
    // Always moves 8 bytes however short the run is; bytes past the run are overwritten by the
    // next token.
    std::memcpy(&literals, in + i, 8);
    std::memcpy(cur, &literals, 8);
    cur += run;
    i += run;
    flags >>= run;
    bitsLeft -= run;
    // The flag byte ended on literals only, so the next pass reads a new one.
    if (!bitsLeft) continue;
    flags >>= 1;
    --bitsLeft;
    unsigned b0 = in[i], b1 = in[i + 1];
    // A match is a 12-bit ring position and a length of 3 to 18 from the high nibble of the second
    // byte. Length 18 takes one more byte that adds 0 to 255, so a match is at most 273 bytes.
    unsigned p = b0 | (b1 & 0x0F) << 8;
    unsigned len = (b1 >> 4) + 3;
    i += 2;
    if (len == 18) len += in[i++];
    // rNow is the ring slot this byte would take in byte-by-byte decoding, and distance is how far
    // back slot p was written, 1 to 4096. With rNow 10 and p 3, ((10 - 3 - 1) & 0xFFF) + 1 = 7; p
    // equal to rNow gives 4096, the oldest byte.
    unsigned rNow = unsigned(r + (cur - start)) & 0xFFF;
    unsigned distance = ((rNow - p - 1) & 0xFFF) + 1;
    // This can reach back into the unrolled history in front of start.
    const uint8_t* from = cur - distance;
    // A wide move is used only when the distance is at least its width, so it never reads bytes
    // this match has yet to write; bytes moved past len are overwritten later. Distances under 16
    // with longer lengths go byte by byte, so a repeated short pattern comes out as the ring
    // decoding gives it.
    if (len <= 8 && distance >= 8) {
      uint64_t v;
      std::memcpy(&v, from, 8);
      std::memcpy(cur, &v, 8);
    } else if (len <= 16 && distance >= 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cur), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    } else if (distance >= 16) {
      // Each 16-byte chunk reads bytes at least 16 back, which earlier chunks or the history
      // already hold in their final form.
      for (unsigned k = 0; k < len; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
    } else {
      for (unsigned k = 0; k < len; ++k) cur[k] = from[k];
    }
    cur += len;
  }
  // Restates the main loop's flag state for the tail loop, where a set bit 8 means flag bits are
  // left. The bitsLeft unused bits stay low and ones fill the next eight bits, so bit 8 stays set
  // for exactly bitsLeft more tokens. Example: 3 bits left sets bits 3 to 10, and after three
  // shifts bit 8 is clear and a new flag byte is read. With no bits left the value is 0, which
  // forces a read.
  flags = bitsLeft ? (flags | (0xFF00u >> (8 - bitsLeft))) & ((1u << (bitsLeft + 8)) - 1) : 0;
  while (i < inLength && cur < limit) {
    // After eight shifts of 0xFF00 | byte, bit 8 clears, so each flag byte serves exactly eight
    // tokens.
    if (!(flags & 0x100)) {
      flags = 0xFF00u | in[i++];
      // A flag byte at the very end of the input ends decoding, since no token follows it.
      if (i >= inLength) break;
    }
    unsigned isMatch = flags & 1;
    flags >>= 1;
    // Near either end: one token at a time with every check.
    if (!isMatch) {
      *cur++ = in[i++];
      continue;
    }
    // A match cut short by the end of the input stops decoding and writes nothing.
    if (i + 1 >= inLength) break;
    unsigned b0 = in[i], b1 = in[i + 1];
    i += 2;
    unsigned p = b0 | (b1 & 0x0F) << 8;
    size_t len = (b1 >> 4) + 3;
    if (len == 18) {
      if (i >= inLength) break;
      len += in[i++];
    }
    size_t room = size_t(limit - cur);
    // A match running past outCapacity is cut to the room left, so the output ends exactly at
    // outCapacity and the rest of the match is dropped.
    if (len > room) len = room;
    unsigned rNow = unsigned(r + (cur - start)) & 0xFFF;
    unsigned distance = ((rNow - p - 1) & 0xFFF) + 1;
    const uint8_t* from = cur - distance;
    // Byte by byte, so an overlapping copy whose distance is below its length repeats the pattern.
    for (size_t k = 0; k < len; ++k) cur[k] = from[k];
    cur += len;
  }
  size_t n = size_t(cur - start);
  std::memcpy(out, start, n);
  // Roll the last 4096 bytes back into the ring.
  int rEnd = int((size_t(r) + n) & 0xFFF);
  const uint8_t* tail = cur - kHistory;
  // Writes back so that the oldest of the last 4096 bytes sits at ring[rEnd] and the newest at
  // ring[rEnd - 1].
  std::memcpy(ring + rEnd, tail, kHistory - size_t(rEnd));
  std::memcpy(ring, tail + kHistory - size_t(rEnd), size_t(rEnd));
  std::free(buffer);
  if (produced) *produced = n;
  return rEnd;
}

namespace {

// Sixteen pixels of (B+G, G, R+G, A) bytes, as four vectors of four pixels.
inline void gatherTlg5(const uint8_t* b, const uint8_t* g, const uint8_t* r, const uint8_t* a, int x,
                       __m128i p[4]) {
  // The b and r planes hold differences from g and are restored with byte adds that wrap modulo
  // 256. Each plane is read 16 bytes from x; with no alpha plane the alpha bytes are 0.
  __m128i G = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + x));
  __m128i B = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)), G);
  __m128i R = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + x)), G);
  __m128i A = a ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)) : _mm_setzero_si128();
  // Interleaves to B, G, R, A byte order, so each 32-bit word is one pixel with B in its low byte;
  // p[k] holds pixels x + 4k to x + 4k + 3.
  __m128i bgLo = _mm_unpacklo_epi8(B, G), bgHi = _mm_unpackhi_epi8(B, G);
  __m128i raLo = _mm_unpacklo_epi8(R, A), raHi = _mm_unpackhi_epi8(R, A);
  p[0] = _mm_unpacklo_epi16(bgLo, raLo);
  p[1] = _mm_unpackhi_epi16(bgLo, raLo);
  p[2] = _mm_unpacklo_epi16(bgHi, raHi);
  p[3] = _mm_unpackhi_epi16(bgHi, raHi);
}

// Finishes the row one pixel at a time from column x. sums carries the running per-channel sums of
// the row so far from the vector part, B in byte 0 to A in byte 3. Each pixel is the running sum
// plus the pixel above, byte by byte modulo 256, with alpha 255 when there is no alpha plane.
inline void composeTail(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                        const uint8_t* r, const uint8_t* a, int x, int width, uint32_t sums) {
  uint8_t sb = uint8_t(sums), sg = uint8_t(sums >> 8), sr = uint8_t(sums >> 16), sa = uint8_t(sums >> 24);
  for (; x < width; ++x) {
    sg = uint8_t(sg + g[x]);
    sb = uint8_t(sb + b[x] + g[x]);
    sr = uint8_t(sr + r[x] + g[x]);
    if (a) sa = uint8_t(sa + a[x]);
    uint32_t up = above[x];
    uint32_t pb = uint8_t(sb + up), pg = uint8_t(sg + (up >> 8)), pr = uint8_t(sr + (up >> 16)),
             pa = a ? uint8_t(sa + (up >> 24)) : 0xFFu;
    out[x] = pa << 24 | pr << 16 | pg << 8 | pb;
  }
}

inline void composeSse2(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                        const uint8_t* r, const uint8_t* a, int width) {
  // carry holds the running sums of the row in every word and is zero at the row start.
  __m128i carry = _mm_setzero_si128();
  // Without an alpha plane the alpha byte is ORed to 255, whatever the additions left in it.
  __m128i alpha = a ? _mm_setzero_si128() : _mm_set1_epi32(int(0xFF000000u));
  int x = 0;
  // Rows shorter than 16 pixels, and the last width % 16 pixels of longer ones, go through
  // composeTail.
  for (; x + 16 <= width; x += 16) {
    __m128i p[4];
    gatherTlg5(b, g, r, a, x, p);
    for (int k = 0; k < 4; ++k) {
      __m128i v = p[k];
      // Takes a prefix sum of the four pixels with byte adds, which never carry between channels.
      // After the 4-byte shift the words are w0, w0+w1, w1+w2, w2+w3; after the 8-byte shift they
      // are w0, w0+w1, w0+w1+w2, w0+w1+w2+w3.
      v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
      v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
      v = _mm_add_epi8(v, carry);
      // Broadcasts the last pixel's running sum, taken before the pixel above is added, for the
      // next four pixels.
      carry = _mm_shuffle_epi32(v, 0xFF);
      __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x + 4 * k));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4 * k), _mm_or_si128(_mm_add_epi8(v, up), alpha));
    }
  }
  // The low word of carry is the running sum at column x.
  composeTail(out, above, b, g, r, a, x, width, uint32_t(_mm_cvtsi128_si32(carry)));
}

__attribute__((target("avx2"))) inline void composeAvx2(uint32_t* out, const uint32_t* above, const uint8_t* b,
                                                        const uint8_t* g, const uint8_t* r, const uint8_t* a,
                                                        int width) {
  // Same scheme as composeSse2 with eight pixels per vector. The byte shifts work within each
  // 128-bit lane, so each lane first gets only its own four-pixel prefix.
  __m256i carry = _mm256_setzero_si256();
  __m256i alpha = a ? _mm256_setzero_si256() : _mm256_set1_epi32(int(0xFF000000u));
  const __m256i last3 = _mm256_set1_epi32(3), last7 = _mm256_set1_epi32(7);
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    __m128i p[4];
    gatherTlg5(b, g, r, a, x, p);
    for (int k = 0; k < 2; ++k) {
      __m256i v = _mm256_set_m128i(p[2 * k + 1], p[2 * k]);
      v = _mm256_add_epi8(v, _mm256_slli_si256(v, 4));
      v = _mm256_add_epi8(v, _mm256_slli_si256(v, 8));
      // The low lane's total carries into the high lane.
      __m256i lowTotal = _mm256_blend_epi32(_mm256_setzero_si256(), _mm256_permutevar8x32_epi32(v, last3), 0xF0);
      v = _mm256_add_epi8(_mm256_add_epi8(v, lowTotal), carry);
      // Word 7, broadcast, is the running sum after these eight pixels.
      carry = _mm256_permutevar8x32_epi32(v, last7);
      __m256i up = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + x + 8 * k));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8 * k),
                          _mm256_or_si256(_mm256_add_epi8(v, up), alpha));
    }
  }
  composeTail(out, above, b, g, r, a, x, width, uint32_t(_mm256_cvtsi256_si32(carry)));
}

}  // namespace

// A null alpha plane selects the three-plane path, where alpha bytes start at 0 and are ORed to
// 255.
void composeTlg5Planes3Sse2(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                            const uint8_t* r, int width) {
  composeSse2(out, above, b, g, r, nullptr, width);
}
void composeTlg5Planes4Sse2(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                            const uint8_t* r, const uint8_t* a, int width) {
  composeSse2(out, above, b, g, r, a, width);
}
__attribute__((target("avx2"))) void composeTlg5Planes3Avx2(uint32_t* out, const uint32_t* above,
                                                            const uint8_t* b, const uint8_t* g, const uint8_t* r,
                                                            int width) {
  composeAvx2(out, above, b, g, r, nullptr, width);
}
__attribute__((target("avx2"))) void composeTlg5Planes4Avx2(uint32_t* out, const uint32_t* above,
                                                            const uint8_t* b, const uint8_t* g, const uint8_t* r,
                                                            const uint8_t* a, int width) {
  composeAvx2(out, above, b, g, r, a, width);
}

namespace {

// byte D += byte S of a residual word (b 0, g 1, r 2).
template <int D, int S>
inline uint32_t addByte(uint32_t x) {
  // Adds byte S into byte D modulo 256: the sum may carry into the byte above D, but only byte D
  // of it is kept. Example: x = 0x0010F0 with D 0 and S 1 gives s = 0x10 and x + 0x10 = 0x001100;
  // byte 0 becomes 0x00 and the result is 0x001000.
  constexpr uint32_t m = 0xFFu << (8 * D);
  uint32_t s = (x >> (8 * S)) & 0xFF;
  return (x & ~m) | ((x + (s << (8 * D))) & m);
}

// The same step on every residual word of a vector.
template <int D, int S>
inline __m128i addByte(__m128i x) {
  // _mm_add_epi8 adds each byte on its own, so no carry leaves byte D; s << 8D stays within the
  // word for D up to 2.
  __m128i s = _mm_and_si128(_mm_srli_epi32(x, 8 * S), _mm_set1_epi32(0xFF));
  return _mm_add_epi8(x, _mm_slli_epi32(s, 8 * D));
}

// Undoes colour filter F on one residual word or on a vector of them.
template <int F, typename T>
inline T unfilterResidual(T x) {
  // Filter F names an order of byte additions, and each step sees the bytes the earlier ones
  // changed, so the order of the steps is part of the filter. F 0 leaves the word as it is.
  if constexpr (F == 1) { x = addByte<0, 1>(x); x = addByte<2, 1>(x); }
  if constexpr (F == 2) { x = addByte<1, 0>(x); x = addByte<2, 1>(x); }
  if constexpr (F == 3) { x = addByte<1, 2>(x); x = addByte<0, 1>(x); }
  if constexpr (F == 4) { x = addByte<0, 2>(x); x = addByte<1, 0>(x); x = addByte<2, 1>(x); }
  if constexpr (F == 5) { x = addByte<0, 2>(x); x = addByte<1, 0>(x); }
  if constexpr (F == 6) { x = addByte<0, 1>(x); }
  if constexpr (F == 7) { x = addByte<1, 0>(x); }
  if constexpr (F == 8) { x = addByte<2, 1>(x); }
  if constexpr (F == 9) { x = addByte<2, 0>(x); x = addByte<1, 2>(x); x = addByte<0, 1>(x); }
  if constexpr (F == 10) { x = addByte<0, 2>(x); x = addByte<1, 2>(x); }
  if constexpr (F == 11) { x = addByte<1, 0>(x); x = addByte<2, 0>(x); }
  if constexpr (F == 12) { x = addByte<2, 0>(x); x = addByte<1, 2>(x); }
  if constexpr (F == 13) { x = addByte<0, 1>(x); x = addByte<2, 0>(x); x = addByte<1, 2>(x); }
  if constexpr (F == 14) { x = addByte<1, 2>(x); x = addByte<0, 1>(x); x = addByte<2, 0>(x); }
  // The scalar form adds b into g twice and into r twice. The vector form adds 2b modulo 256 once
  // into each, which is the same because b does not change here.
  if constexpr (F == 15) {
    if constexpr (std::is_same_v<T, uint32_t>) {
      x = addByte<1, 0>(x); x = addByte<1, 0>(x); x = addByte<2, 0>(x); x = addByte<2, 0>(x);
    } else {
      // Shifting left by one and masking with 0xFE keeps the low byte of 2b.
      __m128i b2 = _mm_and_si128(_mm_slli_epi32(x, 1), _mm_set1_epi32(0xFE));  // 2b, modulo 256
      x = _mm_add_epi8(x, _mm_or_si128(_mm_slli_epi32(b2, 8), _mm_slli_epi32(b2, 16)));
    }
  }
  return x;
}

// Per-byte MED predictor: min(a, b) when c ≥ max(a, b), max(a, b) when c ≤ min(a, b), and
// otherwise a + b - c. In that last case the result lies between a and b, so its wrap does not
// matter. When all three are equal both masks are set and either choice gives the same byte.
inline __m128i medSse2(__m128i a, __m128i b, __m128i c) {
  __m128i mx = _mm_max_epu8(a, b), mn = _mm_min_epu8(a, b);
  __m128i hi = _mm_cmpeq_epi8(_mm_max_epu8(c, mx), c);
  __m128i lo = _mm_cmpeq_epi8(_mm_min_epu8(c, mn), c);
  __m128i p = _mm_sub_epi8(_mm_add_epi8(a, b), c);
  p = _mm_or_si128(_mm_and_si128(hi, mn), _mm_andnot_si128(hi, p));
  return _mm_or_si128(_mm_and_si128(lo, mx), _mm_andnot_si128(lo, p));
}

// Decodes eight pixels of one block. Bit 0 of Type picks the predictor (1 for the rounded-up
// average of left and up, 0 for MED of left, up and upper-left) and Type >> 1 picks the colour
// filter. left and upLeft carry over from block to block, and in moves by step, so a reversed
// block is read from its last residual backwards. Only the low word of each vector is used.
template <int Type>
inline void block8(const uint32_t* upper, uint32_t* out, const uint32_t* in, int step, __m128i& left,
                   __m128i& upLeft) {
  for (int i = 0; i < 8; ++i, in += step) {
    __m128i res = _mm_cvtsi32_si128(int(unfilterResidual<(Type >> 1)>(*in)));
    __m128i up = _mm_cvtsi32_si128(int(upper[i]));
    __m128i pred = (Type & 1) ? _mm_avg_epu8(left, up) : medSse2(left, up, upLeft);
    left = _mm_add_epi8(pred, res);
    out[i] = uint32_t(_mm_cvtsi128_si32(left));
    upLeft = up;
  }
}

using Block8Fn = void (*)(const uint32_t*, uint32_t*, const uint32_t*, int, __m128i&, __m128i&);

// Builds at compile time the table of the 32 block8 forms, indexed by filter type.
template <int... T>
constexpr auto makeBlockTable(std::integer_sequence<int, T...>) {
  struct Table {
    Block8Fn fn[sizeof...(T)];
  };
  return Table{{&block8<T>...}};
}
constexpr auto kBlock8 = makeBlockTable(std::make_integer_sequence<int, 32>());

}  // namespace

// Decodes count full blocks of a row through the kBlock8 table; width is not used.
void decodeTlg6RowSse2(const uint32_t* upper, uint32_t* out, int width, int count, const uint8_t* filters,
                       int blockStride, const uint32_t* residuals, uint32_t initial, int oddSkip, int forward) {
  (void)width;
  // The left and upper-left neighbours of the row's first pixel are both the initial pixel.
  __m128i left = _mm_cvtsi32_si128(int(initial)), upLeft = left;
  int step = forward ? 1 : -1;
  for (int blk = 0; blk < count; ++blk) {
    int type = filters[blk];
    // A filter type above 31 ends the row, leaving the later blocks unwritten.
    if (type > 31) return;
    // Block blk's residuals start blk * blockStride words in, and odd blocks start oddSkip * 8
    // words further; a reversed block starts at its last word and steps back.
    const uint32_t* in = residuals + long(blk) * blockStride;
    if (blk & 1) in += long(oddSkip) * 8;
    if (!forward) in += 7;
    kBlock8.fn[type](upper + blk * 8, out + blk * 8, in, step, left, upLeft);
  }
}


namespace {

// One block of a group into row order: row r of the block lands at u + r * uStride, its
// stored row chosen and read in the direction the pixel order gives.
template <int F>
[[gnu::always_inline]] inline void unfilterBlockRows(const uint32_t* src, int bw, int rows, int blk, uint32_t* u,
                                                     size_t uStride) {
  // The block's residuals are stored as rows of bw words. Odd blocks keep their rows bottom to top
  // and odd rows keep their words right to left. Both orders are undone on the way into u, after
  // the colour filter is undone.
  for (int r = 0; r < rows; ++r, u += uStride) {
    const uint32_t* s = src + ((blk & 1) ? rows - 1 - r : r) * bw;
    if (bw == 8) {
      __m128i a = unfilterResidual<F>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
      __m128i b = unfilterResidual<F>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4)));
      // _mm_shuffle_epi32 with 0x1B reverses four words, and swapping the two halves as well
      // reverses all eight.
      if (r & 1) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm_shuffle_epi32(b, 0x1B));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u + 4), _mm_shuffle_epi32(a, 0x1B));
      } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u + 4), b);
      }
    } else {
      // A last block narrower than 8 goes word by word with the same reversals.
      for (int i = 0; i < bw; ++i)
        u[i] = uint32_t(_mm_cvtsi128_si32(unfilterResidual<F>(_mm_cvtsi32_si128(int(s[(r & 1) ? bw - 1 - i : i])))));
    }
  }
}

template <int F>
void unfilterBlock(const uint32_t* src, int bw, int rows, int blk, uint32_t* u, size_t uStride) {
  unfilterBlockRows<F>(src, bw, rows, blk, u, uStride);
}
// The same compiled for the AVX2 group decoder, so that its calls stay in one encoding.
template <int F>
__attribute__((target("avx2"))) void unfilterBlockAvx2(const uint32_t* src, int bw, int rows, int blk, uint32_t* u,
                                                       size_t uStride) {
  unfilterBlockRows<F>(src, bw, rows, blk, u, uStride);
}

using UnfilterBlockFn = void (*)(const uint32_t*, int, int, int, uint32_t*, size_t);
// Sixteen entries, one per colour filter, indexed by filter type >> 1; the AVX2 table holds the
// copies compiled for AVX2.
struct UnfilterTable {
  UnfilterBlockFn fn[16];
};
template <bool Avx2, int... F>
constexpr UnfilterTable makeUnfilterTable(std::integer_sequence<int, F...>) {
  return UnfilterTable{{(Avx2 ? &unfilterBlockAvx2<F> : &unfilterBlock<F>)...}};
}
constexpr UnfilterTable kUnfilterBlock = makeUnfilterTable<false>(std::make_integer_sequence<int, 16>());
constexpr UnfilterTable kUnfilterBlockAvx2 = makeUnfilterTable<true>(std::make_integer_sequence<int, 16>());

// MED of every byte: the clamp of a + b - c to [min(a, b), max(a, b)], in saturating steps.
inline __m128i medVec(__m128i a, __m128i b, __m128i c) {
  // Gives the same byte as medSse2. Example: a 10, b 30, c 25 gives mx 30 and mn 10; c - mn is 15,
  // 30 - 15 = 15, and max(15, 10) = 15 = 10 + 30 - 25. With c ≤ mn the inner subtraction is 0 and
  // the result is mx; with c ≥ mx the outer one falls to mn or below and the max gives mn.
  __m128i mx = _mm_max_epu8(a, b), mn = _mm_min_epu8(a, b);
  return _mm_max_epu8(_mm_subs_epu8(mx, _mm_subs_epu8(c, mn)), mn);
}

// One step of the diagonal: lane r is row r at column x - r, its left neighbour the lane's
// previous value, its upper one lane r - 1's previous value (row above the batch for lane 0).
inline __m128i diagonalStep(__m128i& prev, __m128i& upPrev, __m128i upper0, __m128i avgMask, __m128i res) {
  // Lane r - 1's previous value is row r - 1 at column x - r, the pixel straight above lane r's.
  // The shift leaves lane 0 empty for upper0, which holds a value only in its low word.
  __m128i up = _mm_or_si128(_mm_slli_si128(prev, 4), upper0);
  __m128i med = medVec(prev, up, upPrev);
  // _mm_avg_epu8 rounds up, (a + b + 1) >> 1, as block8's average does.
  __m128i avg = _mm_avg_epu8(prev, up);
  __m128i pred = _mm_or_si128(_mm_and_si128(avgMask, avg), _mm_andnot_si128(avgMask, med));
  // This step's upper pixels are the next step's upper-left ones.
  upPrev = up;
  prev = _mm_add_epi8(pred, res);
  return prev;
}

// Transposes a 4x4 block of 32-bit words: afterwards a holds the first words of the four inputs, b
// the second words, and so on.
inline void transpose4(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpacklo_epi32(c, d);
  __m128i t2 = _mm_unpackhi_epi32(a, b), t3 = _mm_unpackhi_epi32(c, d);
  a = _mm_unpacklo_epi64(t0, t1);
  b = _mm_unpackhi_epi64(t0, t1);
  c = _mm_unpacklo_epi64(t2, t3);
  d = _mm_unpackhi_epi64(t2, t3);
}

}  // namespace

void decodeTlg6GroupSse2(const uint32_t* upper, uint32_t* const* out, int rows, int width, const uint8_t* filters,
                         const uint32_t* residuals, uint32_t initial, uint32_t* scratch) {
  // Scratch: 8 unfiltered rows with 4 spare words each side, the predictor masks by column
  // (reversed, so four lanes' masks are one load), and a row for the lanes past the group.
  size_t uStride = (size_t(width) + 8 + 3) & ~size_t(3);
  // Rows lie uStride words apart, with at least 8 spare words after each row's width. Reads of
  // u[r][x - r] before column 0 or a few columns past width - 1 therefore stay inside scratch.
  uint32_t* u0 = scratch + 4;
  uint32_t* masks = scratch + 8 * uStride;
  uint32_t* spare = scratch + 9 * uStride;
  // One block per 8 columns, the last possibly narrower; each block holds rows * 8 residual words.
  int blocks = (width - 1) / 8 + 1;
  int stride = rows * 8;
  for (int blk = 0; blk < blocks; ++blk) {
    int x0 = blk * 8;
    int bw = width - x0 < 8 ? width - x0 : 8;
    int type = filters[blk] & 31;
    kUnfilterBlock.fn[type >> 1](residuals + long(blk) * stride, bw, rows, blk, u0 + x0, uStride);
    // Masks are stored in reversed column order at masks[width + 3 - column]. One load at masks +
    // width + 3 - x then gives columns x, x - 1, x - 2 and x - 3, the column of each lane at step
    // x.
    for (int i = 0; i < bw; ++i) masks[width + 3 - (x0 + i)] = (type & 1) ? 0xFFFFFFFFu : 0;
  }
  const __m128i init = _mm_set1_epi32(int(initial));
  // Rows go four per batch, and each batch uses the previous batch's last output row as its upper
  // row.
  for (int b0 = 0; b0 < rows; b0 += 4) {
    const uint32_t* u[4];
    uint32_t* o[4];
    for (int r = 0; r < 4; ++r) {
      bool live = b0 + r < rows;
      u[r] = u0 + size_t(b0 + r) * uStride;
      // Lanes past the group's rows write into spare, so a batch with fewer than four live rows
      // takes the same path.
      o[r] = live ? out[b0 + r] : spare;
    }
    const uint32_t* above = b0 ? out[b0 - 1] : upper;
    // Step x computes row r at column x - r in lane r, so each batch runs width + 3 steps.
    __m128i prev = init, upPrev = init;
    // Lanes before their first column and past their last one: one step at a time.
    auto single = [&](int x) {
      __m128i res = _mm_setr_epi32(int(u[0][x]), int(u[1][x - 1]), int(u[2][x - 2]), int(u[3][x - 3]));
      __m128i upper0 = _mm_cvtsi32_si128(x < width ? int(above[x]) : 0);
      __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + width + 3 - x));
      __m128i cur = diagonalStep(prev, upPrev, upper0, mask, res);
      // Lanes r > x have not reached column 0 yet. Holding the initial pixel makes it their left
      // and upper-left neighbour when they start, as in decodeTlg6RowSse2. Lane 3 is unstarted at
      // every one of these steps.
      if (x < 3) {
        // Lanes not started yet hold the initial pixel: their rows' left edge.
        const __m128i started = _mm_setr_epi32(-1, x >= 1 ? -1 : 0, x >= 2 ? -1 : 0, 0);
        cur = _mm_or_si128(_mm_and_si128(started, cur), _mm_andnot_si128(started, init));
        prev = cur;
      }
      alignas(16) uint32_t lanes[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes), cur);
      // Only lanes at a column inside the row are stored.
      for (int r = 0; r < 4; ++r)
        if (x - r >= 0 && x - r < width) o[r][x - r] = lanes[r];
    };
    int x = 0;
    // The bound width + 3 covers rows shorter than three pixels.
    for (; x < 3 && x < width + 3; ++x) single(x);
    // Four steps at a time while every lane is inside the row: the residuals come in and
    // the pixels go out as rows, turned to and from the diagonal by transposes.
    for (; x + 4 <= width; x += 4) {
      __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u[0] + x));
      __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u[1] + x - 1));
      __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u[2] + x - 2));
      __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u[3] + x - 3));
      transpose4(r0, r1, r2, r3);
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
      __m128i c0 = diagonalStep(prev, upPrev, _mm_cvtsi32_si128(_mm_cvtsi128_si32(a)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + width + 3 - x)), r0);
      __m128i c1 = diagonalStep(prev, upPrev, _mm_cvtsi32_si128(_mm_cvtsi128_si32(_mm_srli_si128(a, 4))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + width + 2 - x)), r1);
      __m128i c2 = diagonalStep(prev, upPrev, _mm_cvtsi32_si128(_mm_cvtsi128_si32(_mm_srli_si128(a, 8))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + width + 1 - x)), r2);
      // Only lane 0 takes an upper pixel, from the row above at column x + j; shifting right by 12
      // leaves the fourth word alone in the low position.
      __m128i c3 = diagonalStep(prev, upPrev, _mm_srli_si128(a, 12),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + width - x)), r3);
      // Turns the four steps back into four consecutive pixels of each row, starting at column x -
      // r.
      transpose4(c0, c1, c2, c3);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o[0] + x), c0);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o[1] + x - 1), c1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o[2] + x - 2), c2);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o[3] + x - 3), c3);
    }
    // Drains the steps until lane 3 has passed column width - 1.
    for (; x < width + 3; ++x) single(x);
  }
}


namespace {

__attribute__((target("avx2"))) inline __m256i medVec256(__m256i a, __m256i b, __m256i c) {
  __m256i mx = _mm256_max_epu8(a, b), mn = _mm256_min_epu8(a, b);
  return _mm256_max_epu8(_mm256_subs_epu8(mx, _mm256_subs_epu8(c, mn)), mn);
}

// The diagonal step over all eight rows of a group; upper0 holds the row above in lane 0.
__attribute__((target("avx2"))) inline __m256i diagonalStep256(__m256i& prev, __m256i& upPrev, __m256i upper0,
                                                               __m256i avgMask, __m256i res) {
  // down moves lane r - 1 into lane r. Lane 7's value wraps into lane 0 and is replaced there by
  // upper0 in the blend.
  const __m256i down = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
  __m256i up = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(prev, down), upper0, 0x01);
  __m256i med = medVec256(prev, up, upPrev);
  __m256i avg = _mm256_avg_epu8(prev, up);
  upPrev = up;
  // The blend takes the average where the mask bytes are set and MED elsewhere.
  prev = _mm256_add_epi8(_mm256_blendv_epi8(med, avg, avgMask), res);
  return prev;
}

// Transposes eight rows of eight words. The unpacks transpose 4x4 quarters within each 128-bit
// lane, and the lane permutes put the quarters in place, so r[j] ends with word j of every input.
__attribute__((target("avx2"))) inline void transpose8(__m256i r[8]) {
  __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
  __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
  __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
  __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
  __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
  __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
  r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// One diagonal step of the AVX2 form with lanes outside their rows: before their first
// column they hold the initial pixel, past their last one nothing is stored.
__attribute__((target("avx2"))) void diagonalSingle256(int x, int width, const uint32_t* const* u,
                                                       uint32_t* const* o, const uint32_t* upper,
                                                       const uint32_t* masks, __m256i init, __m256i& prev,
                                                       __m256i& upPrev) {
  // Lane r reads row r at column x - r. Before a row starts this reads spare words, and that
  // result is replaced by init below.
  __m256i res = _mm256_setr_epi32(int(u[0][x]), int(u[1][x - 1]), int(u[2][x - 2]), int(u[3][x - 3]),
                                  int(u[4][x - 4]), int(u[5][x - 5]), int(u[6][x - 6]), int(u[7][x - 7]));
  // The upper row is read only for x < width.
  __m256i upper0 = _mm256_set1_epi32(x < width ? int(upper[x]) : 0);
  __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(masks + width + 7 - x));
  __m256i cur = diagonalStep256(prev, upPrev, upper0, mask, res);
  if (x < 7) {
    __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // started is set in the lanes r ≤ x.
    __m256i started = _mm256_cmpgt_epi32(_mm256_set1_epi32(x + 1), lane);
    cur = _mm256_blendv_epi8(init, cur, started);
    prev = cur;
  }
  alignas(32) uint32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), cur);
  for (int r = 0; r < 8; ++r)
    if (x - r >= 0 && x - r < width) o[r][x - r] = lanes[r];
}

}  // namespace

__attribute__((target("avx2"))) void decodeTlg6GroupAvx2(const uint32_t* upper, uint32_t* const* out, int rows,
                                                         int width, const uint8_t* filters,
                                                         const uint32_t* residuals, uint32_t initial,
                                                         uint32_t* scratch) {
  // As the SSE2 form with all eight rows in one register: rows with 8 spare words each
  // side, the masks with 7 spare words before, the row for lanes past the group.
  size_t uStride = (size_t(width) + 16 + 7) & ~size_t(7);
  // Rows lie uStride words apart, a multiple of 8 that is at least width + 16, so all eight lanes
  // can read before and past their rows as in the SSE2 form.
  uint32_t* u0 = scratch + 8;
  uint32_t* masks = scratch + 8 * uStride;
  uint32_t* spare = scratch + 9 * uStride;
  int blocks = (width - 1) / 8 + 1;
  int stride = rows * 8;
  for (int blk = 0; blk < blocks; ++blk) {
    int x0 = blk * 8;
    int bw = width - x0 < 8 ? width - x0 : 8;
    int type = filters[blk] & 31;
    kUnfilterBlockAvx2.fn[type >> 1](residuals + long(blk) * stride, bw, rows, blk, u0 + x0, uStride);
    // Masks are reversed as in the SSE2 form, so a load at masks + width + 7 - x gives lane r the
    // mask of column x - r.
    for (int i = 0; i < bw; ++i) masks[width + 7 - (x0 + i)] = (type & 1) ? 0xFFFFFFFFu : 0;
  }
  const uint32_t* u[8];
  uint32_t* o[8];
  for (int r = 0; r < 8; ++r) {
    u[r] = u0 + size_t(r) * uStride;
    // Rows beyond rows write into spare, so all eight lanes always run.
    o[r] = r < rows ? out[r] : spare;
  }
  const __m256i init = _mm256_set1_epi32(int(initial));
  __m256i prev = init, upPrev = init;
  int x = 0;
  // Steps 0 to 6 start the lanes one by one; the bound covers rows shorter than seven pixels.
  for (; x < 7 && x < width + 7; ++x) diagonalSingle256(x, width, u, o, upper, masks, init, prev, upPrev);
  // x ≥ 7 and x + 8 ≤ width keep all eight lanes inside their rows for these eight steps.
  for (; x + 8 <= width; x += 8) {
    __m256i v[8];
    for (int r = 0; r < 8; ++r) v[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u[r] + x - r));
    transpose8(v);
    // Lane 0's upper pixel for step x + j is upper[x + j]; the blend in diagonalStep256 takes only
    // lane 0 of the broadcast.
    for (int j = 0; j < 8; ++j)
      v[j] = diagonalStep256(prev, upPrev, _mm256_set1_epi32(int(upper[x + j])),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(masks + width + 7 - x - j)), v[j]);
    transpose8(v);
    for (int r = 0; r < 8; ++r) _mm256_storeu_si256(reinterpret_cast<__m256i*>(o[r] + x - r), v[r]);
  }
  // Drains the steps until lane 7 has passed column width - 1.
  for (; x < width + 7; ++x) diagonalSingle256(x, width, u, o, upper, masks, init, prev, upPrev);
}

#else

// On targets other than x86, each variant forwards to the portable kernel and the group forms to
// decodeTlg6GroupByRow, so the same names exist and give the same results.
int expandSlideLzssSse2(uint8_t* out, size_t outCapacity, const uint8_t* in, size_t inLength, uint8_t* ring,
                        int r, size_t* produced) {
  return expandSlideLzssPortable(out, outCapacity, in, inLength, ring, r, produced);
}
void fillWords32Sse2(uint32_t* dst, long count, uint32_t value) { fillWords32Portable(dst, count, value); }
void fillWords32Avx2(uint32_t* dst, long count, uint32_t value) { fillWords32Portable(dst, count, value); }
void composeTlg5Planes3Sse2(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                            const uint8_t* r, int width) {
  composeTlg5Planes3Portable(out, above, b, g, r, width);
}
void composeTlg5Planes4Sse2(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                            const uint8_t* r, const uint8_t* a, int width) {
  composeTlg5Planes4Portable(out, above, b, g, r, a, width);
}
void composeTlg5Planes3Avx2(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                            const uint8_t* r, int width) {
  composeTlg5Planes3Portable(out, above, b, g, r, width);
}
void composeTlg5Planes4Avx2(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                            const uint8_t* r, const uint8_t* a, int width) {
  composeTlg5Planes4Portable(out, above, b, g, r, a, width);
}
void decodeTlg6RowSse2(const uint32_t* upper, uint32_t* out, int width, int count, const uint8_t* filters,
                       int blockStride, const uint32_t* residuals, uint32_t initial, int oddSkip, int forward) {
  decodeTlg6RowPortable(upper, out, width, count, filters, blockStride, residuals, initial, oddSkip, forward);
}
void decodeTlg6GroupSse2(const uint32_t* upper, uint32_t* const* out, int rows, int width, const uint8_t* filters,
                         const uint32_t* residuals, uint32_t initial, uint32_t* scratch) {
  decodeTlg6GroupByRow(upper, out, rows, width, filters, residuals, initial, scratch);
}
void decodeTlg6GroupAvx2(const uint32_t* upper, uint32_t* const* out, int rows, int width, const uint8_t* filters,
                         const uint32_t* residuals, uint32_t initial, uint32_t* scratch) {
  decodeTlg6GroupByRow(upper, out, rows, width, filters, residuals, initial, scratch);
}

#endif
