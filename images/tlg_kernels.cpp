// Portable TLG kernels, the decoder tables and the one-time slot selection.
#include "images/tlg_kernels.h"

#include <cstring>
#include <utility>

#include "runtime/cpu.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

const uint16_t g_tlgGolombTable[4][9] = {
    {3, 7, 15, 27, 63, 108, 223, 448, 130},
    {3, 5, 13, 24, 51, 95, 192, 384, 257},
    {2, 5, 12, 21, 39, 86, 155, 320, 384},
    {2, 3, 9, 18, 33, 61, 129, 258, 511},
};
uint8_t g_tlgGolombBitLength[1024][4];
uint8_t g_tlgLowBitTable[4096];
// k (and its bit mask) of the value after one coded with countdown n, indexed by 2a + e:
// T[n - 1][(2a + e) / 2], or after the halving at n = 0, T[3][(2a + e) / 4].
constexpr unsigned kNextStride = 2304;
static uint8_t g_tlgNextK[4 * kNextStride];
// The value a code stands for: 0, 1, 2, 3, ... give -1, 1, -2, 2, ...
static uint8_t g_tlgCodeValue[kNextStride];
// Tables of the interleaved decoder, side by side so one register addresses them. A state
// is n * kLaneStride + a; after a value with code e the decoder looks up index
// state + e / 2 (k only needs a + e / 2, whatever the parity of e): the next state times
// 256 plus the next k, halving included. `value` maps codes below 256 to their bytes.
// `runEnd` reads the gamma codes of a zero run and the non-zero run after it from the next
// 12 bits: bits used | 4 x zero run << 8 | 4 x both runs << 16, the top bit set when the
// codes are longer; the extra last entry is the empty reading (not at a run end).
constexpr unsigned kLaneStride = 1152;
constexpr unsigned kRunEndBits = 12;
static struct {
  uint32_t next[4 * kLaneStride];
  uint8_t value[256];
  uint32_t runEnd[(1u << kRunEndBits) + 1];
} g_tlgLane;
int g_tlgKernelsReady = 0;

FillWords32Fn fillWords32 = fillWords32Portable;
ExpandSlideLzssFn expandSlideLzss = expandSlideLzssPortable;
ComposeTlg5Planes3Fn composeTlg5Planes3 = composeTlg5Planes3Portable;
ComposeTlg5Planes4Fn composeTlg5Planes4 = composeTlg5Planes4Portable;
DecodeTlg6GolombFn decodeTlg6GolombFirst = decodeTlg6GolombFirstPortable;
DecodeTlg6GolombFn decodeTlg6GolombByte = decodeTlg6GolombBytePortable;
DecodeTlg6GolombGroupFn decodeTlg6GolombGroup = decodeTlg6GolombGroupPortable;
DecodeTlg6RowFn decodeTlg6Row = decodeTlg6RowPortable;
DecodeTlg6BlocksFn decodeTlg6Blocks = decodeTlg6BlocksPortable;
DecodeTlg6GroupFn decodeTlg6Group = decodeTlg6GroupByRow;

void fillTlg6FilterRing(uint8_t* ring) {
  uint8_t* p = ring;
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 16; ++j) {
      p[0] = p[1] = p[2] = p[3] = uint8_t(i);
      p[4] = p[5] = p[6] = p[7] = uint8_t(j);
      p += 8;
    }
}

void fillWords32Portable(uint32_t* dst, long count, uint32_t value) {
  long i = 0;
  for (; i + 8 <= count; i += 8)
    for (int k = 0; k < 8; ++k) dst[i + k] = value;
  for (; i < count; ++i) dst[i] = value;
}

int expandSlideLzssPortable(uint8_t* out, size_t outCapacity, const uint8_t* in, size_t inLength, uint8_t* ring,
                            int r, size_t* produced) {
  size_t o = 0, i = 0;
  r &= 0xFFF;
  unsigned flags = 0;
  while (i < inLength) {
    if (!(flags & 0x100)) {
      flags = 0xFF00u | in[i++];
      // Eight literals in a row (noisy data): one block copy when nothing wraps.
      if ((flags & 0xFF) == 0 && i + 8 <= inLength && o + 8 <= outCapacity && r <= 4096 - 8) {
        std::memcpy(out + o, in + i, 8);
        std::memcpy(ring + r, in + i, 8);
        i += 8;
        o += 8;
        r = (r + 8) & 0xFFF;
        flags = 0;
        continue;
      }
    }
    if (i >= inLength) break;
    bool match = flags & 1;
    flags >>= 1;
    if (!match) {
      if (o >= outCapacity) break;
      uint8_t c = in[i++];
      out[o++] = c;
      ring[r] = c;
      r = (r + 1) & 0xFFF;
      continue;
    }
    if (i + 1 >= inLength) break;
    unsigned b0 = in[i], b1 = in[i + 1];
    i += 2;
    unsigned p = b0 | (b1 & 0x0F) << 8;
    size_t len = (b1 >> 4) + 3;
    if (len == 18) {
      if (i >= inLength) break;
      len += in[i++];
    }
    if (len > outCapacity - o) len = outCapacity - o;
    // Runs that neither wrap nor overlap the bytes being written copy straight; others
    // go byte by byte so that a source reaching the write position repeats.
    if (p + len <= 4096 && r + len <= 4096 && (p + len <= unsigned(r) || unsigned(r) + len <= p)) {
      std::memcpy(out + o, ring + p, len);
      std::memmove(ring + r, out + o, len);
      o += len;
      r = (r + int(len)) & 0xFFF;
    } else {
      for (size_t k = 0; k < len; ++k) {
        uint8_t c = ring[p];
        out[o++] = c;
        ring[r] = c;
        p = (p + 1) & 0xFFF;
        r = (r + 1) & 0xFFF;
      }
    }
    if (o >= outCapacity) break;
  }
  if (produced) *produced = o;
  return r;
}

void composeTlg5Planes3Portable(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                                const uint8_t* r, int width) {
  uint8_t sb = 0, sg = 0, sr = 0;
  for (int x = 0; x < width; ++x) {
    sg = uint8_t(sg + g[x]);
    sb = uint8_t(sb + b[x] + g[x]);
    sr = uint8_t(sr + r[x] + g[x]);
    uint32_t up = above[x];
    uint32_t pb = uint8_t(sb + up), pg = uint8_t(sg + (up >> 8)), pr = uint8_t(sr + (up >> 16));
    out[x] = 0xFF000000u | pr << 16 | pg << 8 | pb;
  }
}

void composeTlg5Planes4Portable(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                                const uint8_t* r, const uint8_t* a, int width) {
  uint8_t sb = 0, sg = 0, sr = 0, sa = 0;
  for (int x = 0; x < width; ++x) {
    sg = uint8_t(sg + g[x]);
    sb = uint8_t(sb + b[x] + g[x]);
    sr = uint8_t(sr + r[x] + g[x]);
    sa = uint8_t(sa + a[x]);
    uint32_t up = above[x];
    uint32_t pb = uint8_t(sb + up), pg = uint8_t(sg + (up >> 8)), pr = uint8_t(sr + (up >> 16)),
             pa = uint8_t(sa + (up >> 24));
    out[x] = pa << 24 | pr << 16 | pg << 8 | pb;
  }
}

namespace {

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Bit reader of the 12-bit window decoder: bits least significant first.
struct WindowReader {
  const uint8_t* bits;
  size_t bytes;
  size_t pos = 0;  // in bits
  unsigned peek(int n) const { return unsigned(load32(bits + (pos >> 3)) >> (pos & 7)) & ((1u << n) - 1); }
  bool past() const { return (pos >> 3) > bytes; }
};

// Count of zero bits before the next one bit, through the 12-bit table; -1 past the end.
inline long zerosByTable(WindowReader& rd, long limit) {
  long count = 0;
  for (;;) {
    unsigned t = g_tlgLowBitTable[rd.peek(12)];
    if (t) {
      count += t - 1;
      rd.pos += t;
      return count;
    }
    count += 12;
    rd.pos += 12;
    if (count > limit || rd.past()) return -1;
  }
}

template <bool First>
bool golombPortable(uint8_t* out, long count, const uint8_t* bits, size_t bytes) {
  WindowReader rd{bits, bytes};
  int a = 0, n = 3;
  long i = 0;
  bool nonZero = rd.peek(1);
  rd.pos += 1;
  while (i < count) {
    // Runs are shorter than 2^25 values (a group holds 8 x width).
    long z = zerosByTable(rd, 24);
    if (z < 0 || z > 24) return false;
    long len = (1L << z) + (z ? long(rd.peek(int(z))) : 0);
    rd.pos += z;
    if (rd.past() || len > count - i) return false;
    if (!nonZero) {
      for (long k = 0; k < len; ++k, ++i) {
        if (First) std::memset(out + 4 * i, 0, 4);
        else out[4 * i] = 0;
      }
    } else {
      for (long k = 0; k < len; ++k, ++i) {
        int kk = g_tlgGolombBitLength[a][n];
        unsigned q;
        size_t byte = rd.pos >> 3;
        if ((load32(bits + byte) >> (rd.pos & 7)) == 0) {
          q = bits[byte + 4];
          rd.pos = (byte + 5) * 8;
        } else {
          long zq = zerosByTable(rd, 32);
          q = unsigned(zq);
        }
        unsigned m = kk ? rd.peek(kk) : 0;
        rd.pos += kk;
        unsigned e = (q << kk) + m;
        uint8_t v = (e & 1) ? uint8_t((e >> 1) + 1) : uint8_t(-int(e >> 1) - 1);
        if (First) {
          out[4 * i] = v;
          out[4 * i + 1] = out[4 * i + 2] = out[4 * i + 3] = 0;
        } else {
          out[4 * i] = v;
        }
        a += int(e >> 1);
        if (--n < 0) {
          a >>= 1;
          n = 3;
        }
        if (a > 1023 || rd.past()) return false;
      }
    }
    nonZero = !nonZero;
  }
  return true;
}

// Bit-scan decoder over a 64-bit bit buffer, refilled from the byte position when fewer
// than 40 bits are left, so most values cost no memory load. k and its bit mask come from
// tables laid out per countdown value, so the running sum indexes them directly.
template <bool First>
[[gnu::always_inline]] inline bool golombScan(uint8_t* out, long count, const uint8_t* bits, size_t bytes) {
  size_t pos = 0;  // bit position of buf's lowest bit
  uint64_t buf = 0;
  unsigned avail = 0;
  auto refill = [&]() {
    if ((pos >> 3) > bytes) return false;
    buf = load64(bits + (pos >> 3)) >> (pos & 7);
    avail = 64 - unsigned(pos & 7);
    return true;
  };
  auto consume = [&](unsigned c) {
    buf >>= c;
    avail -= c;
    pos += c;
  };
  refill();
  bool nonZero = buf & 1;
  consume(1);
  // State: twice the running sum (a2), the countdown n (as its table offset nBase), and k
  // for the next value, looked up from 2a + e so the sum's halving stays off the critical
  // path.
  unsigned a2 = 0, nBase = 3 * kNextStride;
  unsigned kk = g_tlgGolombBitLength[0][3];
  long i = 0;
  uint32_t* words = reinterpret_cast<uint32_t*>(out);
  while (i < count) {
    // Gamma code of the run length; runs are shorter than 2^25 values.
    if (!refill() || !(buf & 0x1FFFFFF)) return false;
    unsigned z = unsigned(__builtin_ctzll(buf));
    long len = (1L << z) + long((buf >> (z + 1)) & ((uint64_t(1) << z) - 1));
    consume(2 * z + 1);
    if (len > count - i) return false;
    if (!nonZero) {
      // Zero runs are mostly one value long.
      if (First) words[i] = 0;
      else out[4 * i] = 0;
      if (len > 1) {
        if (First) std::memset(words + i + 1, 0, size_t(len - 1) * 4);
        else
          for (long k = 1; k < len; ++k) out[4 * (i + k)] = 0;
      }
      i += len;
    } else {
      for (long end = i + len; i < end; ++i) {
        if (avail < 40 && !refill()) return false;
        unsigned window = 32 - unsigned(pos & 7);
        // An empty buffer reads as 63 zeros, which is beyond any window: the escape.
        unsigned q = unsigned(__builtin_ctzll(buf | (uint64_t(1) << 63)));
        unsigned e;
        if (__builtin_expect(q >= window, 0)) {
          // Escape: no one bit in the rest of this byte and the next three.
          size_t byte = pos >> 3;
          q = bits[byte + 4];
          unsigned m = bits[byte + 5] | bits[byte + 6] << 8;
          e = (q << kk) + (m & ((1u << kk) - 1));
          pos = (byte + 5) * 8 + kk;
          if (!refill()) return false;
        } else {
          e = (q << kk) + (uint32_t(buf >> (q + 1)) & ((1u << kk) - 1));
          consume(q + 1 + kk);
        }
        // Valid codes are below 256 and keep 2a + e below 2287; one test guards the tables.
        unsigned x = a2 + e;
        if (__builtin_expect(x >= kNextStride, 0)) return false;
        uint8_t v = g_tlgCodeValue[e];
        if (First) words[i] = v;
        else out[4 * i] = v;
        kk = g_tlgNextK[nBase + x];
        a2 = nBase ? (x & ~1u) : ((x >> 2) << 1);
        nBase = nBase ? nBase - kNextStride : 3 * kNextStride;
      }
    }
    nonZero = !nonZero;
  }
  return (pos >> 3) <= bytes;
}

}  // namespace

bool decodeTlg6GolombFirstPortable(uint8_t* out, long count, const uint8_t* bits, size_t bytes) {
  return golombPortable<true>(out, count, bits, bytes);
}
bool decodeTlg6GolombBytePortable(uint8_t* out, long count, const uint8_t* bits, size_t bytes) {
  return golombPortable<false>(out, count, bits, bytes);
}
bool decodeTlg6GolombFirstScan(uint8_t* out, long count, const uint8_t* bits, size_t bytes) {
  return golombScan<true>(out, count, bits, bytes);
}
bool decodeTlg6GolombByteScan(uint8_t* out, long count, const uint8_t* bits, size_t bytes) {
  return golombScan<false>(out, count, bits, bytes);
}

#if defined(__x86_64__) || defined(__i386__)
// The same decoder compiled with the one-cycle variable shifts of BMI2.
__attribute__((target("bmi,bmi2"))) bool decodeTlg6GolombFirstBmi2(uint8_t* out, long count, const uint8_t* bits,
                                                                    size_t bytes) {
  return golombScan<true>(out, count, bits, bytes);
}
__attribute__((target("bmi,bmi2"))) bool decodeTlg6GolombByteBmi2(uint8_t* out, long count, const uint8_t* bits,
                                                                   size_t bytes) {
  return golombScan<false>(out, count, bits, bytes);
}
#else
bool decodeTlg6GolombFirstBmi2(uint8_t* out, long count, const uint8_t* bits, size_t bytes) {
  return golombScan<true>(out, count, bits, bytes);
}
bool decodeTlg6GolombByteBmi2(uint8_t* out, long count, const uint8_t* bits, size_t bytes) {
  return golombScan<false>(out, count, bits, bytes);
}
#endif


bool decodeTlg6GolombGroupPortable(uint32_t* out, long count, const uint8_t* const* bits, const size_t* bytes,
                                   int colours) {
  std::memset(out, 0, size_t(count) * 4);
  for (int c = 0; c < colours && c < 4; ++c)
    if (bits[c] && !decodeTlg6GolombBytePortable(reinterpret_cast<uint8_t*>(out) + c, count, bits[c], bytes[c]))
      return false;
  return true;
}

namespace {

// One colour stream of the interleaved decoder. Bit positions are absolute (byte address
// times 8 plus the bit), so the lanes need no base registers.
struct Lane {
  uint64_t pos;
  uint64_t limit;  // the last bit position a read may start from: the stream's end byte
  uint8_t* out;    // byte of the next value (stride 4)
  long remain;     // values after the current run
  long left;       // values left in the current non-zero run
  unsigned kk, st;
  uint8_t* end;    // byte after the lane's last value
};

// Gamma code of a run length at the lane's position; 0 on a broken stream.
[[gnu::always_inline]] inline long laneGamma(Lane& l) {
  if (l.pos > l.limit) return 0;
  uint64_t w = load64(reinterpret_cast<const uint8_t*>(l.pos >> 3)) >> (l.pos & 7);
  // Runs are shorter than 2^25 values (a group holds 8 x width).
  if (!(w & 0x1FFFFFF)) return 0;
  unsigned z = unsigned(__builtin_ctzll(w));
  l.pos += 2 * z + 1;
  return (1L << z) + long((w >> (z + 1)) & ((uint64_t(1) << z) - 1));
}

// Moves the lane to the start of its next non-zero run, over a zero run first when asked
// (zero values are already in the output). 1: a run is ready, 0: the lane is complete,
// -1: broken stream.
[[gnu::always_inline]] inline int laneNextRun(Lane& l, bool zerosFirst) {
  if (zerosFirst && l.remain) {
    long len = laneGamma(l);
    if (!len || len > l.remain) return -1;
    l.out += 4 * len;
    l.remain -= len;
  }
  if (!l.remain) return l.pos > l.limit ? -1 : 0;
  long len = laneGamma(l);
  if (!len || len > l.remain) return -1;
  l.left = len;
  l.remain -= len;
  return 1;
}

// One non-zero value of a lane, its state in the caller's registers: the bit position,
// the output byte, and the decoder state times 256 plus k.
[[gnu::always_inline]] inline bool laneValue(uint64_t& pos, uint64_t limit, uint8_t*& out, unsigned& ent) {
  if (__builtin_expect(pos > limit, 0)) return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(pos >> 3);
  unsigned s = unsigned(pos) & 7;
  uint64_t w = load64(p) >> s;
  // A lone sentinel bit beyond the window keeps the scan defined; it always means escape.
  unsigned q = unsigned(__builtin_ctzll(w | (uint64_t(1) << 63)));
  unsigned kk = ent & 0xFF;
  unsigned e;
  if (__builtin_expect(q + s >= 32, 0)) {
    q = p[4];
    unsigned m = (p[5] | p[6] << 8) & ((1u << kk) - 1);
    e = (q << kk) + m;
    pos = (reinterpret_cast<uintptr_t>(p + 5) << 3) + kk;
  } else {
    e = (q << (ent & 31)) + (unsigned(w >> (q + 1)) & ((1u << kk) - 1));
    pos += q + 1 + kk;
  }
  // Valid codes are below 256, which keeps a within the tables.
  if (__builtin_expect(e > 255, 0)) return false;
  *out = g_tlgLane.value[e];
  out += 4;
  ent = g_tlgLane.next[(ent >> 8) + (e >> 1)];
  return true;
}

// The exact step of a lane, out of line: at a run end the next runs (1, or 0 when the lane
// is complete), else one value (1); -1 on a broken stream.
[[gnu::noinline]] int laneRare(Lane* l, bool atEnd) {
  if (atEnd) {
    l->remain = (l->end - l->out) / 4;
    return laneNextRun(*l, true);
  }
  unsigned ent = l->st << 8 | l->kk;
  if (!laneValue(l->pos, l->limit, l->out, ent)) return -1;
  l->st = ent >> 8;
  l->kk = ent & 0xFF;
  --l->left;
  return 1;
}

// Runs the N lanes side by side until one completes: returns its index, or -1 on a broken
// stream. Every lane enters inside a non-zero run. Each step of a lane takes one token: a
// value inside a non-zero run, or at a run's end the gamma codes of the following zero run
// and non-zero run. Both readings come from the same window, so a run end (frequent and
// irregular in photos) costs one short step in the loop rather than a trip out of it. Rare
// cases (escapes, long runs, the lane's last run, broken streams) take the exact step.
template <int N>
[[gnu::always_inline]] inline int tokenLoop(Lane* lanes) {
  uint64_t pos[N];
  uint8_t* out[N];
  unsigned ent[N];
  long left[N];
  for (int i = 0; i < N; ++i) {
    pos[i] = lanes[i].pos;
    out[i] = lanes[i].out;
    ent[i] = lanes[i].st << 8 | lanes[i].kk;
    left[i] = lanes[i].left;
  }
  int result = -1;
  auto step = [&](auto index) __attribute__((always_inline)) {
    constexpr int i = decltype(index)::value;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(pos[i] >> 3);
    unsigned s = unsigned(pos[i]) & 7;
    uint64_t w = load64(p) >> s;
    bool atEnd = left[i] == 0;
    unsigned q = unsigned(__builtin_ctzll(w | (uint64_t(1) << 63)));
    // As gamma codes: zero run z, then the non-zero run after it.
    uint64_t zeros = (uint64_t(1) << q) + ((w >> ((q + 1) & 63)) & ((uint64_t(1) << q) - 1));
    uint64_t w2 = w >> ((2 * q + 1) & 63);
    unsigned q2 = unsigned(__builtin_ctzll(w2 | (uint64_t(1) << 63)));
    uint64_t run = (uint64_t(1) << q2) + ((w2 >> ((q2 + 1) & 63)) & ((uint64_t(1) << q2) - 1));
    // As a value.
    unsigned kk = ent[i] & 0xFF;
    unsigned e = (q << (ent[i] & 31)) + (unsigned(w >> ((q + 1) & 63)) & ((1u << kk) - 1));
    bool rare = atEnd ? (q + q2 > 20 || uint64_t(lanes[i].end - out[i]) < 4 * (zeros + run))
                      : (q + s >= 32 || e > 255);
    // Reads stay within the slack: a token moves at most 42 bits, and a position past the
    // end takes the exact step, which refuses it.
    if (__builtin_expect(rare || pos[i] > lanes[i].limit, 0)) {
      lanes[i].pos = pos[i];
      lanes[i].out = out[i];
      lanes[i].left = left[i];
      lanes[i].st = ent[i] >> 8;
      lanes[i].kk = ent[i] & 0xFF;
      int r = laneRare(&lanes[i], atEnd);
      if (r <= 0) {
        result = r < 0 ? -2 : i;
        return false;
      }
      pos[i] = lanes[i].pos;
      out[i] = lanes[i].out;
      left[i] = lanes[i].left;
      ent[i] = lanes[i].st << 8 | lanes[i].kk;
      return true;
    }
    uint8_t v = g_tlgLane.value[e & 255];
    unsigned nextEnt = g_tlgLane.next[(ent[i] >> 8) + ((e >> 1) & 127)];
    *out[i] = atEnd ? 0 : v;
    pos[i] += atEnd ? 2 * (q + q2) + 2 : q + 1 + kk;
    out[i] += atEnd ? 4 * zeros : 4;
    left[i] = atEnd ? long(run) : left[i] - 1;
    ent[i] = atEnd ? ent[i] : nextEnt;
    return true;
  };
  for (;;) {
    bool go = [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline)) {
      return (step(std::integral_constant<int, I>{}) && ...);
    }(std::make_integer_sequence<int, N>{});
    if (!go) break;
  }
  if (result == -2) return -1;
  for (int i = 0; i < N; ++i) {
    if (i == result) continue;
    lanes[i].pos = pos[i];
    lanes[i].out = out[i];
    lanes[i].left = left[i];
  }
  for (int i = 0; i < N; ++i) {
    lanes[i].st = ent[i] >> 8;
    lanes[i].kk = ent[i] & 0xFF;
  }
  return result;
}

#if defined(__x86_64__)
// The whole step of a lane as the pair loop takes it, out of line: at a run end the next
// runs, then one value. 1, 0 when the lane is complete, -1 on a broken stream.
[[gnu::noinline]] int laneExactStep(Lane* l) {
  if (l->left == 0) {
    int r = laneRare(l, true);
    if (r <= 0) return r;
  }
  return laneRare(l, false);
}

const uint64_t kNotAtRunEnd = 1u << kRunEndBits;

// The lanes' registers in the pair loop: bit position, next output byte, the end of the
// current non-zero run's output, and the decoder state times 256 plus k.
template <int N>
struct PairLanes {
  uint64_t pos[N];
  uint8_t* out[N];
  uint8_t* runEnd[N];
  uint64_t ent[N];
};

// One step of lane I: the gamma codes of the next runs when the current run is over (a
// select on the run-end table, not a branch: run ends come irregularly in photos), then
// the next value and, when the run holds one more, the value after it. Anything outside
// the common case (long codes, escapes, a lane's end, broken streams) takes the exact step.
template <int N, int I>
[[gnu::always_inline]] __attribute__((target("bmi,bmi2"))) inline bool pairStep(Lane* lanes, PairLanes<N>& s,
                                                                              int* result) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(s.pos[I] >> 3);
  uint64_t w = load64(p) >> (s.pos[I] & 7);
  uint64_t index = w & ((1u << kRunEndBits) - 1);
  asm("cmp %[o], %[e]\n\tcmovne %[none], %[index]"
      : [index] "+r"(index)
      : [o] "r"(s.out[I]), [e] "r"(s.runEnd[I]), [none] "m"(kNotAtRunEnd)
      : "cc");
  uint64_t t = g_tlgLane.runEnd[index];
  w >>= t & 63;
  uint8_t* o = s.out[I] + ((t >> 8) & 0xFF);
  uint8_t* runEnd = s.runEnd[I] + (t >> 16);
  uint64_t ent1 = s.ent[I];
  uint64_t q1 = _tzcnt_u64(w);
  // Shift counts are taken modulo 64 as the processor does; a count that wraps only comes
  // with a quotient the check below sends to the exact step.
  uint64_t e1 = (q1 << (ent1 & 63)) + _bzhi_u64(w >> ((q1 + 1) & 63), unsigned(ent1));
  uint64_t used1 = q1 + 1 + (ent1 & 0xFF);
  uint64_t ent2 = g_tlgLane.next[(ent1 >> 8) + ((e1 >> 1) & 127)];
  w >>= used1 & 63;
  uint64_t q2 = _tzcnt_u64(w);
  uint64_t e2 = (q2 << (ent2 & 63)) + _bzhi_u64(w >> ((q2 + 1) & 63), unsigned(ent2));
  uint64_t used2 = q2 + 1 + (ent2 & 0xFF);
  uint64_t ent3 = g_tlgLane.next[(ent2 >> 8) + ((e2 >> 1) & 127)];
  // Quotients below 12 keep both codes within the window (12 + 2 x 21 bits from a bit
  // offset below 8) and clear of the escape; codes above 255 are broken streams.
  if (__builtin_expect(s.pos[I] > lanes[I].limit, 0) || __builtin_expect(int32_t(t) < 0, 0) ||
      __builtin_expect((q1 | q2) >= 12, 0) || __builtin_expect((e1 | e2) > 255, 0) ||
      __builtin_expect(runEnd > lanes[I].end, 0)) {
    Lane& l = lanes[I];
    l.pos = s.pos[I];
    l.out = s.out[I];
    l.left = (s.runEnd[I] - s.out[I]) / 4;
    l.st = unsigned(s.ent[I] >> 8);
    l.kk = unsigned(s.ent[I] & 0xFF);
    int r = laneExactStep(&l);
    if (r <= 0) {
      *result = r < 0 ? -2 : I;
      return false;
    }
    s.pos[I] = l.pos;
    s.out[I] = l.out;
    s.runEnd[I] = l.out + 4 * l.left;
    s.ent[I] = l.st << 8 | l.kk;
    return true;
  }
  uint64_t two = runEnd - o >= 8;
  asm("" : "+r"(two));  // kept a value, so that what follows selects rather than branches
  uint64_t mask = -two;
  // With one value the second store lands on the first, which is then written over.
  o[4 * two] = g_tlgLane.value[e2];
  o[0] = g_tlgLane.value[e1];
  s.out[I] = o + 4 + 4 * two;
  s.runEnd[I] = runEnd;
  s.pos[I] += (t & 0xFF) + used1 + (used2 & mask);
  s.ent[I] = ent2 ^ ((ent2 ^ ent3) & mask);
  return true;
}

// Runs the N lanes side by side until one completes: returns its index, or -1 on a broken
// stream. Every lane enters inside a non-zero run.
template <int N, int... I>
__attribute__((target("bmi,bmi2"))) int pairLoop(Lane* lanes, std::integer_sequence<int, I...>) {
  PairLanes<N> s;
  for (int i = 0; i < N; ++i) {
    s.pos[i] = lanes[i].pos;
    s.out[i] = lanes[i].out;
    s.runEnd[i] = lanes[i].out + 4 * lanes[i].left;
    s.ent[i] = lanes[i].st << 8 | lanes[i].kk;
  }
  int result = -1;
  while ((pairStep<N, I>(lanes, s, &result) && ...)) {
  }
  if (result == -2) return -1;
  for (int i = 0; i < N; ++i) {
    if (i == result) continue;
    lanes[i].pos = s.pos[i];
    lanes[i].out = s.out[i];
    lanes[i].left = (s.runEnd[i] - s.out[i]) / 4;
    lanes[i].st = unsigned(s.ent[i] >> 8);
    lanes[i].kk = unsigned(s.ent[i] & 0xFF);
  }
  return result;
}
#endif

template <bool Pairs>
[[gnu::always_inline]] inline bool golombLanes(uint32_t* out, long count, const uint8_t* const* bits,
                                              const size_t* bytes, int colours) {
  std::memset(out, 0, size_t(count) * 4);
  Lane lanes[4];
  int n = 0;
  for (int c = 0; c < colours && c < 4; ++c) {
    if (!bits[c]) continue;
    Lane& l = lanes[n];
    l.pos = uint64_t(reinterpret_cast<uintptr_t>(bits[c])) << 3;
    l.limit = (uint64_t(reinterpret_cast<uintptr_t>(bits[c] + bytes[c])) << 3) + 7;
    l.out = reinterpret_cast<uint8_t*>(out) + c;
    l.remain = count;
    l.end = l.out + 4 * count;
    l.left = 0;
    l.kk = g_tlgGolombBitLength[0][3];
    l.st = 3 * kLaneStride;
    bool nonZero = bits[c][0] & 1;
    l.pos += 1;
    int r = laneNextRun(l, !nonZero);
    if (r < 0) return false;
    if (r > 0) ++n;
  }
  while (n > 0) {
    int done;
#if defined(__x86_64__)
    if constexpr (Pairs) {
      done = n == 4   ? pairLoop<4>(lanes, std::make_integer_sequence<int, 4>{})
             : n == 3 ? pairLoop<3>(lanes, std::make_integer_sequence<int, 3>{})
             : n == 2 ? pairLoop<2>(lanes, std::make_integer_sequence<int, 2>{})
                      : pairLoop<1>(lanes, std::make_integer_sequence<int, 1>{});
    } else
#endif
      done = n == 4   ? tokenLoop<4>(lanes)
             : n == 3 ? tokenLoop<3>(lanes)
             : n == 2 ? tokenLoop<2>(lanes)
                      : tokenLoop<1>(lanes);
    if (done < 0) return false;
    lanes[done] = lanes[--n];
  }
  return true;
}

}  // namespace

bool decodeTlg6GolombGroupLanes(uint32_t* out, long count, const uint8_t* const* bits, const size_t* bytes,
                                int colours) {
  return golombLanes<false>(out, count, bits, bytes, colours);
}
#if defined(__x86_64__)
__attribute__((target("bmi,bmi2"))) bool decodeTlg6GolombGroupLanesBmi2(uint32_t* out, long count,
                                                                         const uint8_t* const* bits,
                                                                         const size_t* bytes, int colours) {
  return golombLanes<true>(out, count, bits, bytes, colours);
}
#else
bool decodeTlg6GolombGroupLanesBmi2(uint32_t* out, long count, const uint8_t* const* bits, const size_t* bytes,
                                    int colours) {
  return golombLanes<false>(out, count, bits, bytes, colours);
}
#endif

namespace {

// Decoding steps of the 16 colour filters on residual bytes b, g, r.
inline void unfilter(int f, uint8_t& b, uint8_t& g, uint8_t& r) {
  switch (f) {
    case 0: break;
    case 1: b += g; r += g; break;
    case 2: g += b; r += g; break;
    case 3: g += r; b += g; break;
    case 4: b += r; g += b; r += g; break;
    case 5: b += r; g += b; break;
    case 6: b += g; break;
    case 7: g += b; break;
    case 8: r += g; break;
    case 9: r += b; g += r; b += g; break;
    case 10: b += r; g += r; break;
    case 11: g += b; r += b; break;
    case 12: r += b; g += r; break;
    case 13: b += g; r += b; g += r; break;
    case 14: g += r; b += g; r += b; break;
    case 15: g += uint8_t(2 * b); r += uint8_t(2 * b); break;
  }
}

inline uint8_t med(uint8_t a, uint8_t b, uint8_t c) {
  uint8_t mx = a > b ? a : b, mn = a > b ? b : a;
  if (c >= mx) return mn;
  if (c <= mn) return mx;
  return uint8_t(a + b - c);
}

}  // namespace

void decodeTlg6BlocksPortable(const uint32_t* upper, uint32_t* out, int width, int first, int limit,
                              const uint8_t* filters, int blockStride, const uint32_t* residuals,
                              uint32_t initial, int oddSkip, int forward) {
  for (int blk = first; blk < limit; ++blk) {
    int x0 = blk * 8;
    int bw = width - x0 < 8 ? width - x0 : 8;
    if (bw <= 0) return;
    int type = filters[blk];
    if (type > 31) return;
    const uint32_t* in = residuals + long(blk) * blockStride;
    if (blk & 1) in += long(oddSkip) * bw;
    int step = 1;
    if (!forward) {
      in += bw - 1;
      step = -1;
    }
    for (int i = 0; i < bw; ++i, in += step) {
      int x = x0 + i;
      uint32_t res = *in;
      uint8_t rb = uint8_t(res), rg = uint8_t(res >> 8), rr = uint8_t(res >> 16), ra = uint8_t(res >> 24);
      unfilter(type >> 1, rb, rg, rr);
      uint32_t left = x ? out[x - 1] : initial;
      uint32_t up = upper[x];
      uint32_t upLeft = x ? upper[x - 1] : initial;
      uint32_t pix = 0;
      const uint8_t rs[4] = {rb, rg, rr, ra};
      for (int c = 0; c < 4; ++c) {
        uint8_t A = uint8_t(left >> (8 * c)), B = uint8_t(up >> (8 * c)), C = uint8_t(upLeft >> (8 * c));
        uint8_t p = (type & 1) ? uint8_t((A + B + 1) >> 1) : med(A, B, C);
        pix |= uint32_t(uint8_t(p + rs[c])) << (8 * c);
      }
      out[x] = pix;
    }
  }
}

void decodeTlg6RowPortable(const uint32_t* upper, uint32_t* out, int width, int count, const uint8_t* filters,
                           int blockStride, const uint32_t* residuals, uint32_t initial, int oddSkip,
                           int forward) {
  decodeTlg6BlocksPortable(upper, out, width, 0, count, filters, blockStride, residuals, initial, oddSkip,
                           forward);
}

void decodeTlg6GroupByRow(const uint32_t* upper, uint32_t* const* out, int rows, int width, const uint8_t* filters,
                          const uint32_t* residuals, uint32_t initial, uint32_t*) {
  int fullBlocks = width / 8;
  int lastWidth = width - fullBlocks * 8;
  int stride = rows * 8;
  for (int r = 0; r < rows; ++r) {
    int oddSkip = rows - 2 * r - 1;
    int forward = !(r & 1);
    if (fullBlocks)
      decodeTlg6Row(upper, out[r], width, fullBlocks, filters, stride, residuals + 8 * r, initial, oddSkip, forward);
    if (lastWidth)
      decodeTlg6Blocks(upper, out[r], width, fullBlocks, fullBlocks + 1, filters, stride,
                       residuals + lastWidth * r, initial, oddSkip, forward);
    upper = out[r];
  }
}

void initTlgKernels() {
  fillWords32 = fillWords32Portable;
  expandSlideLzss = expandSlideLzssPortable;
  composeTlg5Planes3 = composeTlg5Planes3Portable;
  composeTlg5Planes4 = composeTlg5Planes4Portable;
  decodeTlg6GolombFirst = decodeTlg6GolombFirstPortable;
  decodeTlg6GolombByte = decodeTlg6GolombBytePortable;
  decodeTlg6GolombGroup = decodeTlg6GolombGroupPortable;
  decodeTlg6Row = decodeTlg6RowPortable;
  decodeTlg6Blocks = decodeTlg6BlocksPortable;
  decodeTlg6Group = decodeTlg6GroupByRow;
  for (int n = 0; n < 4; ++n) {
    int a = 0;
    for (int k = 0; k < 9; ++k)
      for (int j = 0; j < g_tlgGolombTable[n][k] && a < 1024; ++j) g_tlgGolombBitLength[a++][n] = uint8_t(k);
  }
  for (int n = 0; n < 4; ++n)
    for (int x = 0; x < 2304; ++x) {
      int k = n ? g_tlgGolombBitLength[(x >> 1) & 1023][n - 1] : g_tlgGolombBitLength[(x >> 2) & 1023][3];
      g_tlgNextK[n * kNextStride + x] = uint8_t(k);
    }
  for (unsigned n = 0; n < 4; ++n)
    for (unsigned x = 0; x < kLaneStride; ++x) {
      unsigned a = x < 1024 ? x : 1023;  // beyond any reachable sum
      unsigned next = n ? n - 1 : 3, a2 = n ? a : a >> 1;
      g_tlgLane.next[n * kLaneStride + x] = (next * kLaneStride + a2) << 8 | g_tlgGolombBitLength[a2][next];
    }
  for (unsigned w = 0; w < (1u << kRunEndBits); ++w) {
    g_tlgLane.runEnd[w] = 0x80000000u;
    unsigned z1 = w ? unsigned(__builtin_ctz(w)) : kRunEndBits;
    unsigned w2 = w >> (2 * z1 + 1 < kRunEndBits ? 2 * z1 + 1 : 0);
    if (2 * z1 + 1 >= kRunEndBits || !w2) continue;
    unsigned z2 = unsigned(__builtin_ctz(w2)), used = 2 * z1 + 2 * z2 + 2;
    if (used > kRunEndBits) continue;
    unsigned zeros = (1u << z1) + ((w >> (z1 + 1)) & ((1u << z1) - 1));
    unsigned run = (1u << z2) + ((w2 >> (z2 + 1)) & ((1u << z2) - 1));
    g_tlgLane.runEnd[w] = used | 4 * zeros << 8 | 4 * (zeros + run) << 16;
  }
  g_tlgLane.runEnd[1u << kRunEndBits] = 0;
  for (unsigned e = 0; e < 256; ++e) g_tlgLane.value[e] = (e & 1) ? uint8_t((e >> 1) + 1) : uint8_t(~(e >> 1));
  for (unsigned e = 0; e < kNextStride; ++e)
    g_tlgCodeValue[e] = (e & 1) ? uint8_t((e >> 1) + 1) : uint8_t(-int(e >> 1) - 1);
  g_tlgLowBitTable[0] = 0;
  for (int i = 1; i < 4096; ++i) g_tlgLowBitTable[i] = uint8_t(__builtin_ctz(unsigned(i)) + 1);
}

void selectTlgKernels() {
  uint32_t f = g_cpuFeatures;
  // The bit-scan Golomb decoder needs nothing special and replaces the table one everywhere.
  decodeTlg6GolombFirst = decodeTlg6GolombFirstScan;
  decodeTlg6GolombByte = decodeTlg6GolombByteScan;
  decodeTlg6GolombGroup = decodeTlg6GolombGroupLanes;
#if defined(__x86_64__) || defined(__i386__)
  if ((f & kCpuAvx2) && __builtin_cpu_supports("bmi2")) {
    decodeTlg6GolombFirst = decodeTlg6GolombFirstBmi2;
    decodeTlg6GolombByte = decodeTlg6GolombByteBmi2;
    decodeTlg6GolombGroup = decodeTlg6GolombGroupLanesBmi2;
  }
#endif
  // Written for every processor (SSE2 is always there on x86-64).
  expandSlideLzss = expandSlideLzssSse2;
  // On x86-64 the SSE bit stands for SSE2 as well (always present there).
  if (f & kCpuSse) fillWords32 = fillWords32Sse2;
  if (f & kCpuMmx) {
    composeTlg5Planes3 = composeTlg5Planes3Sse2;
    composeTlg5Planes4 = composeTlg5Planes4Sse2;
  }
  if (f & kCpuMmx) {
    decodeTlg6Row = decodeTlg6RowSse2;
    decodeTlg6Group = decodeTlg6GroupSse2;
  }
  if (f & kCpuAvx2) {
    decodeTlg6Group = decodeTlg6GroupAvx2;
    fillWords32 = fillWords32Avx2;
    composeTlg5Planes3 = composeTlg5Planes3Avx2;
    composeTlg5Planes4 = composeTlg5Planes4Avx2;
  }
}

void ensureTlgKernels() {
  // Every run writes the same values, so a race between two first loads is harmless;
  // the flag is set last.
  if (__atomic_load_n(&g_tlgKernelsReady, __ATOMIC_ACQUIRE)) return;
  initTlgKernels();
  selectTlgKernels();
  __atomic_store_n(&g_tlgKernelsReady, 1, __ATOMIC_RELEASE);
}
