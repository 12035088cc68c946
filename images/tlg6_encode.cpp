// TLG6 encoding: per 8x8 block the predictor and colour filter with the fewest estimated
// Golomb bits, then per 8-row group one Golomb stream per colour.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "images/slide_compressor.h"
#include "images/tlg6_encode.h"
#include "images/tlg_kernels.h"
#include "images/tlg_stream.h"

// Adds 4096 zero bytes. putBit relies on that zero fill, since it only ever sets one bits. A
// thrown bad_alloc becomes false, which each put method passes up.
bool TlgBitWriter::grow() {
  try {
    buffer.resize(buffer.size() + 4096, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Bits go least significant first. bitPos runs 0 to 7 inside buffer[bytePos], and bytePos moves on
// only after the eighth bit, so the last byte may be partly filled.
bool TlgBitWriter::putBit(int bit) {
  if (bytePos >= buffer.size() && !grow()) return false;
  if (bit) buffer[bytePos] |= uint8_t(1u << bitPos);
  if (++bitPos == 8) {
    bitPos = 0;
    ++bytePos;
  }
  return true;
}

bool TlgBitWriter::putBits(unsigned value, int n) {
  for (int i = 0; i < n; ++i)
    if (!putBit((value >> i) & 1)) return false;
  return true;
}

// Elias gamma code: z zeros, a one standing for v's top bit, then the low z bits of v. For v = 5,
// z = 2 and the bits are 0 0 1 1 0. v must be at least 1, since __builtin_clz(0) is undefined.
bool TlgBitWriter::putGamma(unsigned v) {
  int z = 31 - __builtin_clz(v);
  for (int i = 0; i < z; ++i)
    if (!putBit(0)) return false;
  return putBit(1) && putBits(v, z);
}

namespace {
// Same length as putGamma writes, 2z + 1: 5 bits for v = 5.
int gammaBitLength(unsigned v) { return 2 * (31 - __builtin_clz(v)) + 1; }

// Maps a non-zero signed byte to its code: -1, 1, -2, 2 give 0, 1, 2, 3, and -128 gives 254. Only
// non-zero bytes reach it.
inline unsigned golombCode(uint8_t value) {
  int v = int8_t(value);
  return v > 0 ? unsigned(2 * v - 1) : unsigned(-2 * v - 2);
}

// a sums e / 2. n counts 3, 2, 1, 0, so on every fourth value it drops below zero, a is halved and
// n restarts at 3. The decoders repeat this state exactly to find k.
inline void advanceState(int& a, int& n, unsigned e) {
  a += int(e >> 1);
  if (--n < 0) {
    a >>= 1;
    n = 3;
  }
}
}  // namespace

// Counts the bits encodeTlg6Golomb would write, keeping run state in s so a stream can be fed in
// pieces. pending is the open run's length; its gamma code is charged only when a value of the
// other kind starts the next run, and the last open run is left to the caller. A quotient of 28 or
// more is charged 36 bits in place of q.
void estimateGolombBits(TlgGolombEstimate& s, const uint8_t* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!values[i]) {
      if (s.nonZeroRun && s.pending) {
        s.bits += gammaBitLength(unsigned(s.pending));
        s.pending = 0;
      }
      ++s.pending;
      s.nonZeroRun = false;
    } else {
      if (!s.nonZeroRun) {
        if (s.pending) s.bits += gammaBitLength(unsigned(s.pending));
        s.pending = 0;
      }
      ++s.pending;
      int k = g_tlgGolombBitLength[s.a][s.n];
      unsigned e = golombCode(values[i]);
      unsigned q = e >> k;
      s.bits += long(q < 28 ? q : 36) + k + 1;
      advanceState(s.a, s.n, e);
      s.nonZeroRun = true;
    }
  }
}

// Subtracts modulo 256 in the order written, each step seeing the values already changed; the
// decoder adds back in reverse order. Filter 0, or any number above 15, leaves the bytes alone.
// Filter 1 on b = 10, g = 30, r = 50 gives b = 236, r = 20.
void applyTlg6ColorFilter(uint8_t* b, uint8_t* g, uint8_t* r, int count, int filter) {
  for (int i = 0; i < count; ++i) {
    uint8_t& B = b[i];
    uint8_t& G = g[i];
    uint8_t& R = r[i];
    switch (filter) {
      case 0: break;
      case 1: B -= G; R -= G; break;
      case 2: R -= G; G -= B; break;
      case 3: B -= G; G -= R; break;
      case 4: R -= G; G -= B; B -= R; break;
      case 5: G -= B; B -= R; break;
      case 6: B -= G; break;
      case 7: G -= B; break;
      case 8: R -= G; break;
      case 9: B -= G; G -= R; R -= B; break;
      case 10: B -= R; G -= R; break;
      case 11: G -= B; R -= B; break;
      case 12: G -= R; R -= B; break;
      case 13: G -= R; R -= B; B -= G; break;
      case 14: R -= B; B -= G; G -= R; break;
      case 15: G -= uint8_t(2 * B); R -= uint8_t(2 * B); break;
    }
  }
}

namespace {
// Cost of a whole stream: a fresh state, plus the gamma code of the run still open at the end.
long estimateOne(const uint8_t* values, int count) {
  TlgGolombEstimate s;
  estimateGolombBits(s, values, count);
  if (s.pending) s.bits += gammaBitLength(unsigned(s.pending));
  return s.bits;
}
}  // namespace

// Filters copies of at most 64 bytes (one block), so the inputs stay unfiltered. A trial stops
// early once blue, or blue plus green, already exceeds the best total. A later filter wins only
// when strictly cheaper, so ties keep the lower number.
int chooseTlg6Filter(const uint8_t* b, const uint8_t* g, const uint8_t* r, int count, long* cost) {
  int best = -1;
  long bestCost = 0;
  uint8_t tb[64], tg[64], tr[64];
  for (int f = 0; f < 16; ++f) {
    std::memcpy(tb, b, count);
    std::memcpy(tg, g, count);
    std::memcpy(tr, r, count);
    applyTlg6ColorFilter(tb, tg, tr, count, f);
    long blue = estimateOne(tb, count);
    if (best >= 0 && bestCost < blue) continue;
    long green = estimateOne(tg, count);
    if (best >= 0 && bestCost < blue + green) continue;
    long total = blue + green + estimateOne(tr, count);
    if (best < 0 || total < bestCost) {
      best = f;
      bestCost = total;
    }
  }
  *cost = bestCost;
  return best;
}

// Layout: one bit telling whether the values open with a non-zero run, then runs alternating zero
// and non-zero, each led by the gamma code of its length. Only non-zero runs carry values, and a
// trailing zero run is still coded.
bool encodeTlg6Golomb(TlgBitWriter& w, const uint8_t* values, long count) {
  if (count <= 0) return true;
  if (!w.putBit(values[0] != 0)) return false;
  int a = 0, n = 3;
  long zeros = 0;
  long i = 0;
  while (i < count) {
    if (!values[i]) {
      ++zeros;
      ++i;
      continue;
    }
    if (zeros) {
      if (!w.putGamma(unsigned(zeros))) return false;
      zeros = 0;
    }
    long end = i;
    while (end < count && values[end]) ++end;
    if (!w.putGamma(unsigned(end - i))) return false;
    // Each value is q = e >> k in unary (q zeros, then a one), followed by the low k bits of e.
    for (; i < end; ++i) {
      int k = g_tlgGolombBitLength[a][n];
      unsigned e = golombCode(values[i]);
      unsigned q = e >> k;
      // If the unary zeros would reach the fourth byte after the one where this code began, they
      // stop there and q goes whole into that byte. Decoders read 32 zero bits from the code's
      // byte as this escape and take q from byte + 4. e ≤ 254 keeps q within 8 bits.
      size_t start = w.bytePos;
      bool escaped = false;
      for (unsigned z = 0; z < q; ++z) {
        if (w.bytePos == start + 4) {
          escaped = true;
          break;
        }
        if (!w.putBit(0)) return false;
      }
      // Also taken when the last zero ends exactly at that byte, since the one bit would then fall
      // outside the 32 bits a decoder examines.
      if (escaped || w.bytePos == start + 4) {
        if (!w.putBits(q, 8)) return false;
      } else if (!w.putBit(1)) {
        return false;
      }
      if (!w.putBits(e, k)) return false;
      advanceState(a, n, e);
    }
  }
  if (zeros && !w.putGamma(unsigned(zeros))) return false;
  return true;
}

namespace {
const char kUnsupportedColorType[] = "SaveTLG6: Unsupported Color Type";
const char kInsufficientMemory[] = "SaveTLG6: Insufficient memory";
const char kTooLargeBitLength[] = "SaveTLG6: Too large bit length (given image may be too large)";

// Prints to standard output and returns false, so callers can return it directly.
bool fail(const char* message) {
  std::printf("%s\n", message);
  std::fflush(stdout);
  return false;
}

// Median edge predictor over left a, up b and up-left c. For a = 10, b = 20: c = 25 gives 10, and
// c = 15 gives 15.
inline uint8_t medPredict(uint8_t a, uint8_t b, uint8_t c) {
  uint8_t mx = a > b ? a : b, mn = a > b ? b : a;
  if (c >= mx) return mn;
  if (c <= mn) return mx;
  return uint8_t(a + b - c);
}
}  // namespace

bool SaveTLG6(const TlgRowTable* table, MemoryWriter* writer) {
  ensureTlgKernels();  // the Golomb bit-length table
  int type = table->colourType;
  // Types 1 and 2 fold into 3 (one colour), 0, 4 and 5 into 6 (three colours), and 7 gives four
  // colours.
  if (type > 7 || type < 0) return fail(kUnsupportedColorType);
  if (type == 1 || type == 2) type = 3;
  if (type == 0 || type == 4 || type == 5) type = 6;
  int colours = type == 3 ? 1 : type == 6 ? 3 : 4;
  int width = table->width, height = table->height;
  if (width < 1 || height < 1) return false;

  writer->write("TLG6.0\0raw\x1a", 11);
  writer->write8(uint8_t(colours));
  writer->write8(0);
  writer->write8(0);
  writer->write8(0);
  writer->write32(uint32_t(width));
  writer->write32(uint32_t(height));

  int blocksX = (width - 1) / 8 + 1;
  int blocksY = (height - 1) / 8 + 1;
  std::vector<uint8_t> filterTypes(size_t(blocksX) * blocksY);
  std::vector<uint8_t> group[4];
  for (int c = 0; c < colours; ++c) group[c].resize(size_t(width) * 8);
  // Groups are buffered because maxBitLength, written ahead of them, is known only after the last
  // group.
  MemoryWriter groupWriter(size_t(width) * height * colours / 2 + 256);
  uint32_t maxBitLength = 0;
  uint8_t stored[2][4][64];
  uint8_t raster[64];
  auto pixel = [&](int y, int x, int c) -> int { return table->rows[y][size_t(x) * colours + c]; };

  for (int y0 = 0, by = 0; y0 < height; y0 += 8, ++by) {
    int ylim = height - y0 < 8 ? height : y0 + 8;
    int rows = ylim - y0;
    size_t groupFill = 0;
    for (int x0 = 0, b = 0; x0 < width; x0 += 8, ++b) {
      int xlim = width - x0 < 8 ? width : x0 + 8;
      int bw = xlim - x0;
      int count = rows * bw;
      // p 0 is MED, and p 1 is the average of left and up rounded up. Neighbours outside the image
      // count as 0.
      for (int p = 0; p < 2; ++p) {
        for (int c = 0; c < colours; ++c) {
          int at = 0;
          for (int y = y0; y < ylim; ++y)
            for (int x = x0; x < xlim; ++x) {
              int A = x ? pixel(y, x - 1, c) : 0;
              int B = y ? pixel(y - 1, x, c) : 0;
              int C = (x && y) ? pixel(y - 1, x - 1, c) : 0;
              uint8_t pred = p == 0 ? medPredict(uint8_t(A), uint8_t(B), uint8_t(C)) : uint8_t((A + B + 1) >> 1);
              raster[at++] = uint8_t(pixel(y, x, c) - pred);
            }
          // Stored order: rows down for even blocks, up for odd; odd image rows backward.
          int out = 0;
          for (int k = 0; k < rows; ++k) {
            // Matches decodeTlg6GroupByRow: y0 is a multiple of 8, so y & 1 is the parity of the
            // row within the group.
            int row = (b & 1) ? rows - 1 - k : k;
            int y = y0 + row;
            for (int i = 0; i < bw; ++i) {
              int x = (y & 1) ? bw - 1 - i : i;
              stored[p][c][out++] = raster[row * bw + x];
            }
          }
        }
      }
      int filter[2] = {0, 0};
      long cost[2] = {0, 0};
      // With one colour nothing is estimated, both costs stay 0, and the tie below picks predictor
      // 1.
      if (colours > 1)
        for (int p = 0; p < 2; ++p)
          filter[p] = chooseTlg6Filter(stored[p][0], stored[p][1], stored[p][2], count, &cost[p]);
      int p = cost[0] < cost[1] ? 0 : 1;
      // Low bit is the predictor and the rest the colour filter; readTlg6 rejects values above 31.
      filterTypes[size_t(by) * blocksX + b] = uint8_t(2 * filter[p] + p);
      for (int c = 0; c < colours; ++c) std::memcpy(group[c].data() + groupFill, stored[p][c], count);
      // stored still holds unfiltered residuals, so the chosen filter is applied here to the group
      // copy.
      if (colours > 1)
        applyTlg6ColorFilter(group[0].data() + groupFill, group[1].data() + groupFill, group[2].data() + groupFill,
                             count, filter[p]);
      groupFill += size_t(count);
    }
    for (int c = 0; c < colours; ++c) {
      TlgBitWriter bits;
      if (!encodeTlg6Golomb(bits, group[c].data(), long(groupFill))) return fail(kInsufficientMemory);
      uint64_t bitLength = uint64_t(bits.bytePos) * 8 + bits.bitPos;
      // readTlg6 skips any stream whose length word has either of the top two bits set.
      if (bitLength >= (uint64_t(1) << 30)) return fail(kTooLargeBitLength);
      if (bitLength > maxBitLength) maxBitLength = uint32_t(bitLength);
      groupWriter.write32(uint32_t(bitLength));
      groupWriter.write(bits.buffer.data(), bits.bytePos + (bits.bitPos ? 1 : 0));
    }
  }
  // The decoder sizes its stream buffer from this largest length and rejects longer streams.
  writer->write32(maxBitLength);

  auto compressor = std::make_unique<SlideCompressor>();
  uint8_t pattern[4096];
  // The same 4096 bytes readTlg6 puts in its ring before expanding the filter bytes; the packed
  // output in scratch is never written.
  fillTlg6FilterRing(pattern);
  std::vector<uint8_t> scratch(4096 * 2);
  long scratchLength = 0;
  compressor->Encode(pattern, 4096, scratch.data(), scratchLength);
  std::vector<uint8_t> packed(filterTypes.size() * 2 + 16);
  long packedLength = 0;
  compressor->Encode(filterTypes.data(), long(filterTypes.size()), packed.data(), packedLength);
  writer->write32(uint32_t(packedLength));
  writer->write(packed.data(), size_t(packedLength));
  // After maxBitLength and the packed filters come each group's length words and streams, colour
  // by colour.
  writer->append(groupWriter, 0);
  // Write failures are checked only here, after everything is written.
  if (writer->failed || groupWriter.failed) return fail(kInsufficientMemory);
  return true;
}
