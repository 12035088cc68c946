// TLG: slide compressor, Golomb coding, round trips, tags, kernel variants, hostile data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "images/file_bytes.h"
#include "images/image.h"
#include "images/slide_compressor.h"
#include "images/tlg.h"
#include "images/tlg6_encode.h"
#include "images/tlg_kernels.h"
#include "images/tlg_stream.h"
#include "runtime/cpu.h"

namespace {

// The process id keeps test processes that run at the same time from sharing a file.
std::string tlgTempPath(const char* name) {
  return testing::TempDir() + "tlg_test_" + std::to_string(getpid()) + "_" + name;
}

// Smooth gradients with noise and a few flat areas, like a photo with a cut-out.
Image* makePicture(int w, int h, int bits, unsigned seed) {
  Image* image = createImage(w, h, bits);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Noise n lies in -4..4 and is added to every channel.
      int n = int(rng() % 9) - 4;
      // Red ramps across and green down, each wrapped with & 255. The w > 1 and h > 1 guards avoid
      // dividing by zero on one-pixel sides.
      int r = (x * 255 / (w > 1 ? w - 1 : 1) + n) & 255, g = (y * 255 / (h > 1 ? h - 1 : 1) + n) & 255;
      int b = ((x + y) * 3 + n) & 255;
      // At 32 bits, alpha is 0 wherever (x/3 + y) % 5 == 0 and a pattern elsewhere. At 24 bits it
      // is always 255.
      int a = bits == 32 ? ((x / 3 + y) % 5 == 0 ? 0 : (x * 7 + y * 3) & 255) : 255;
      // 5x5 tiles where (x/5 + y/5) % 4 == 0 are flat grey 40, which gives the encoders runs.
      if ((x / 5 + y / 5) % 4 == 0) r = g = b = 40;
      image->pixels[size_t(y) * w + x] = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }
  return image;
}

// Saves with the given depth (0 by default) and format, then loads the bytes back. It returns
// nullptr if the save does not return 1, and copies the saved bytes out when asked.
Image* saveAndLoad(Image* image, int tlg6, std::vector<uint8_t>* bytes = nullptr, int depth = 0) {
  std::string path = tlgTempPath(tlg6 ? "rt6.tlg" : "rt5.tlg");
  if (saveTlgImage(path.c_str(), image, depth, tlg6, 0) != 1) return nullptr;
  std::vector<uint8_t> data = readFile(path);
  std::remove(path.c_str());
  if (bytes) *bytes = data;
  return loadImage(data.data(), int(data.size()));
}

void expectSamePixels(const Image* a, const Image* b) {
  ASSERT_EQ(a->width, b->width);
  ASSERT_EQ(a->height, b->height);
  for (int i = 0; i < a->pixelCount; ++i) {
    // A 24-bit source is compared with alpha forced to 0xFF, matching what the loaders produce.
    uint32_t want = a->bits == 32 ? a->pixels[i] : (a->pixels[i] | 0xFF000000u);
    ASSERT_EQ(want, b->pixels[i]) << "pixel " << i << " of " << a->width << "x" << a->height;
  }
}

// A named way to set the TLG kernel function pointers before encoding or decoding.
struct KernelSet {
  const char* name;
  void (*install)();
};

// Resets the pointers with initTlgKernels and sets g_tlgKernelsReady without calling
// selectTlgKernels.
void installPortable() {
  initTlgKernels();
  g_tlgKernelsReady = 1;
}
void installSelected() {
  initTlgKernels();
  selectTlgKernels();
  g_tlgKernelsReady = 1;
}
// Replaces the selected kernels with AVX2 and BMI2 ones only where the CPU reports them. Otherwise
// the selected set stays in place.
void installAvx2() {
  installSelected();
  if (__builtin_cpu_supports("avx2")) {
    decodeTlg6Group = decodeTlg6GroupAvx2;
    fillWords32 = fillWords32Avx2;
    composeTlg5Planes3 = composeTlg5Planes3Avx2;
    composeTlg5Planes4 = composeTlg5Planes4Avx2;
  }
  if (__builtin_cpu_supports("bmi2")) {
    decodeTlg6GolombFirst = decodeTlg6GolombFirstBmi2;
    decodeTlg6GolombByte = decodeTlg6GolombByteBmi2;
    decodeTlg6GolombGroup = decodeTlg6GolombGroupLanesBmi2;
  }
}
// The plain interleaved Golomb decoder (no BMI2) and the four-row reconstruction.
void installPlainLanes() {
  installSelected();
  decodeTlg6GolombGroup = decodeTlg6GolombGroupLanes;
  decodeTlg6Group = decodeTlg6GroupSse2;
}
const KernelSet kKernelSets[] = {{"portable", installPortable},
                                 {"sse2", installSelected},
                                 {"avx2 and bmi2", installAvx2},
                                 {"lanes without bmi2, four rows", installPlainLanes}};

using GroupDecoder = bool (*)(uint32_t*, long, const uint8_t* const*, const size_t*, int);
// All three share one signature: output words, word count, one stream pointer and one byte length
// per colour, and the colour count.
const GroupDecoder kGroupDecoders[] = {decodeTlg6GolombGroupPortable, decodeTlg6GolombGroupLanes,
                                       decodeTlg6GolombGroupLanesBmi2};

struct Size {
  int w, h;
};
// One-pixel sides, sides that are not multiples of 8 (7, 9, 33, 61, 47), and exact multiples.
const Size kSizes[] = {{1, 1}, {2, 1}, {1, 13}, {7, 5}, {8, 8}, {9, 17}, {16, 4}, {33, 20}, {100, 3}, {61, 47}};

}  // namespace

TEST(SlideCompressor, ThreeHundredZerosEncodeToKnownBytes) {
  SlideCompressor c;
  std::vector<uint8_t> in(300, 0), out(400);
  long n = 0;
  c.Encode(in.data(), long(in.size()), out.data(), n);
  // The exact length and bytes pin the encoder's output for a long run of zeros.
  ASSERT_EQ(n, 8);
  const uint8_t want[] = {0x03, 0x01, 0xF0, 0xFF, 0xF7, 0xF0, 0x08, 0x00};
  EXPECT_EQ(0, std::memcmp(out.data(), want, 8));
}

TEST(SlideCompressor, ShortAndEmptyInputs) {
  SlideCompressor c;
  uint8_t out[8] = {0xAA, 0xAA, 0xAA, 0xAA};
  long n = 77;
  c.Encode(reinterpret_cast<const uint8_t*>("x"), 0, out, n);
  // Zero-length input leaves both the length and the output buffer untouched.
  EXPECT_EQ(n, 77);
  EXPECT_EQ(out[0], 0xAA);
  c.Encode(reinterpret_cast<const uint8_t*>("ab"), 2, out, n);
  // Two bytes with no earlier match come out as a flag byte of 0 followed by the two bytes as they
  // are.
  ASSERT_EQ(n, 3);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 'a');
  EXPECT_EQ(out[2], 'b');
}

TEST(SlideCompressor, MatchLengthForms) {
  // A run of 18 then 273 equal non-zero bytes after a literal: lengths in both forms.
  for (int len : {17, 18, 273}) {
    SlideCompressor c;
    // Each run is len + 2 bytes of 7, for len of 17, 18 and 273.
    std::vector<uint8_t> in(static_cast<size_t>(len) + 2, 7), out(600);
    long n = 0;
    c.Encode(in.data(), long(in.size()), out.data(), n);
    // The decoder's ring is 4096 bytes plus 16 spare, and it starts zeroed at position 0.
    std::vector<uint8_t> ring(4096 + 16, 0), back(in.size());
    size_t produced = 0;
    expandSlideLzssPortable(back.data(), back.size(), out.data(), size_t(n), ring.data(), 0, &produced);
    EXPECT_EQ(produced, in.size());
    EXPECT_EQ(back, in);
  }
}

TEST(SlideCompressor, StoreRestoreRepeatsAndStreamsRoundTrip) {
  std::mt19937 rng(5);
  SlideCompressor c;
  std::vector<uint8_t> ring(4096 + 16, 0);
  int r = 0;
  for (int round = 0; round < 20; ++round) {
    std::vector<uint8_t> in(1 + rng() % 3000);
    // Every third round uses full bytes. The others use only the values 0..3, which gives many
    // matches.
    for (auto& b : in) b = uint8_t(rng() % (round % 3 == 0 ? 256 : 4));
    // Room for one flag byte per eight literals plus slack: 3000 bytes need at most 3375 + 16.
    std::vector<uint8_t> a(in.size() * 9 / 8 + 16), b(a.size());
    long na = 0, nb = 0;
    c.Store();
    c.Encode(in.data(), long(in.size()), a.data(), na);
    // Restore returns the compressor to the state Store saved, so the second encoding of the same
    // input must match the first byte for byte.
    c.Restore();
    c.Encode(in.data(), long(in.size()), b.data(), nb);
    ASSERT_EQ(na, nb);
    ASSERT_EQ(0, std::memcmp(a.data(), b.data(), size_t(na)));
    std::vector<uint8_t> back(in.size());
    size_t produced = 0;
    // The compressor's dictionary carries over between rounds, so the decoder keeps one ring and
    // passes back the position it returned.
    r = expandSlideLzssPortable(back.data(), back.size(), a.data(), size_t(na), ring.data(), r, &produced);
    ASSERT_EQ(produced, in.size());
    ASSERT_EQ(back, in);
  }
}

TEST(SlideLzss, OverlappingMatchRepeatsAndReferencesWrap) {
  // Literal 'a' at ring 0, then a match from 0 of length 5 while writing at 1: "aaaaaa".
  std::vector<uint8_t> ring(4096 + 16, 0);
  const uint8_t stream[] = {0x02, 'a', 0x00, 0x20, 0x00};  // second token: p=0, L=5
  uint8_t out[16];
  size_t produced = 0;
  // A capacity of 3 stops output after three bytes, even though the match asks for more.
  int r = expandSlideLzssPortable(out, 3, stream, 4, ring.data(), 0, &produced);
  EXPECT_EQ(produced, 3u);  // cut at the capacity
  (void)r;
  std::fill(ring.begin(), ring.end(), 0);
  // A reference near the end of the ring wraps to its start.
  ring[4095] = 'z';
  ring[0] = 'y';
  const uint8_t wrap[] = {0x01, 0xFF, 0x0F};  // p = 4095, L = 3
  r = expandSlideLzssPortable(out, sizeof out, wrap, sizeof wrap, ring.data(), 10, &produced);
  ASSERT_EQ(produced, 3u);
  EXPECT_EQ(out[0], 'z');
  EXPECT_EQ(out[1], 'y');
  // The returned ring position is the start 10 plus the 3 bytes written.
  EXPECT_EQ(r, 13);
}

TEST(TlgGolomb, KnownStreams) {
  initTlgKernels();
  struct Case {
    std::vector<uint8_t> values;
    std::vector<uint8_t> bytes;
    size_t bits;
  } cases[] = {
      {{0, 1, 0}, {0x36}, 6},
      {{0xFF, 2, 0, 0, 0, 0}, {0x15, 0x09}, 14},
  };
  for (const Case& c : cases) {
    TlgBitWriter w;
    ASSERT_TRUE(encodeTlg6Golomb(w, c.values.data(), long(c.values.size())));
    // The writer's byte and bit positions give the exact bit count, and a partial last byte counts
    // as a whole byte in the length.
    EXPECT_EQ(w.bytePos * 8 + w.bitPos, c.bits);
    ASSERT_EQ(w.bytePos + (w.bitPos ? 1 : 0), c.bytes.size());
    EXPECT_EQ(0, std::memcmp(w.buffer.data(), c.bytes.data(), c.bytes.size()));
    // Each byte decoder gets the stream with 16 zero bytes of padding. It writes into the words
    // pre-filled with 0xEEEEEEEE, and only each word's low byte is checked.
    for (auto decode : {decodeTlg6GolombBytePortable, decodeTlg6GolombByteScan, decodeTlg6GolombByteBmi2}) {
      std::vector<uint8_t> padded(c.bytes);
      padded.resize(padded.size() + 16, 0);
      std::vector<uint32_t> out(c.values.size(), 0xEEEEEEEE);
      ASSERT_TRUE(decode(reinterpret_cast<uint8_t*>(out.data()), long(out.size()), padded.data(), c.bytes.size()));
      for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(uint8_t(out[i]), c.values[i]);
    }
    // As colour 1 of two (colour 0 skipped): byte 1 of each word, the rest 0.
    for (GroupDecoder decode : kGroupDecoders) {
      std::vector<uint8_t> padded(c.bytes);
      padded.resize(padded.size() + 16, 0);
      std::vector<uint32_t> out(c.values.size(), 0xEEEEEEEE);
      const uint8_t* bits[2] = {nullptr, padded.data()};
      size_t lengths[2] = {0, c.bytes.size()};
      ASSERT_TRUE(decode(out.data(), long(out.size()), bits, lengths, 2));
      // Colour 1 lands in bits 8-15, and the other bytes of every word must come out zero.
      for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], uint32_t(c.values[i]) << 8);
    }
  }
}

TEST(TlgGolomb, EscapesAndExtremesDecodeInEveryVariant) {
  initTlgKernels();
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    long count = 1 + long(rng() % 600);
    std::vector<uint8_t> values(static_cast<size_t>(count));
    for (auto& v : values) {
      int kind = int(rng() % 6);
      // The values mix 0, 0x80, 127 and random bytes. Every fourth round is then mostly zeros.
      v = kind == 0 ? 0 : kind == 1 ? uint8_t(0x80) : kind == 2 ? uint8_t(127) : uint8_t(rng());
      if (round % 4 == 0 && rng() % 3) v = 0;
    }
    TlgBitWriter w;
    ASSERT_TRUE(encodeTlg6Golomb(w, values.data(), count));
    size_t bytes = w.bytePos + (w.bitPos ? 1 : 0);
    std::vector<uint8_t> stream(w.buffer.begin(), w.buffer.begin() + long(bytes));
    stream.resize(bytes + 16, 0);
    for (auto decode : {decodeTlg6GolombFirstPortable, decodeTlg6GolombFirstScan, decodeTlg6GolombFirstBmi2}) {
      std::vector<uint32_t> out(static_cast<size_t>(count), 0xEEEEEEEE);
      ASSERT_TRUE(decode(reinterpret_cast<uint8_t*>(out.data()), count, stream.data(), bytes));
      // The First decoders must replace the whole 0xEEEEEEEE word, not just its low byte.
      for (long i = 0; i < count; ++i) ASSERT_EQ(out[size_t(i)], values[size_t(i)]) << round << " " << i;
    }
    // Four colours at once, each its own stream (the same values turned differently).
    std::vector<std::vector<uint8_t>> streams(4);
    std::vector<uint8_t> colourValues[4];
    size_t lengths[4];
    const uint8_t* bits[4];
    for (int c = 0; c < 4; ++c) {
      colourValues[c] = values;
      // Rotating by c*count/4 gives each colour a different order of the same values.
      std::rotate(colourValues[c].begin(), colourValues[c].begin() + c * count / 4, colourValues[c].end());
      TlgBitWriter cw;
      ASSERT_TRUE(encodeTlg6Golomb(cw, colourValues[c].data(), count));
      lengths[c] = cw.bytePos + (cw.bitPos ? 1 : 0);
      streams[c].assign(cw.buffer.begin(), cw.buffer.begin() + long(lengths[c]));
      streams[c].resize(lengths[c] + 16, 0);
      bits[c] = streams[c].data();
    }
    for (GroupDecoder decode : kGroupDecoders) {
      std::vector<uint32_t> out(static_cast<size_t>(count), 0xEEEEEEEE);
      ASSERT_TRUE(decode(out.data(), count, bits, lengths, 4));
      for (long i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c) ASSERT_EQ(uint8_t(out[size_t(i)] >> (8 * c)), colourValues[c][size_t(i)]) << i;
      // Cut short in one colour: fails or stays within the padding.
      std::vector<uint8_t> cut(streams[2].begin(), streams[2].begin() + long(lengths[2] / 2));
      cut.resize(cut.size() + 16, 0);
      const uint8_t* cutBits[4] = {bits[0], bits[1], cut.data(), bits[3]};
      size_t cutLengths[4] = {lengths[0], lengths[1], lengths[2] / 2, lengths[3]};
      // The result is ignored. Only reading within the cut stream and its padding is exercised.
      decode(out.data(), count, cutBits, cutLengths, 4);
    }
    // Cut short: never reads beyond the padding, and fails rather than inventing values.
    if (bytes > 2) {
      std::vector<uint8_t> cut(stream.begin(), stream.begin() + long(bytes / 2));
      cut.resize(cut.size() + 16, 0);
      std::vector<uint32_t> out(static_cast<size_t>(count));
      // Both results are ignored, since the cut stream is only run for its reads.
      decodeTlg6GolombFirstScan(reinterpret_cast<uint8_t*>(out.data()), count, cut.data(), bytes / 2);
      decodeTlg6GolombFirstPortable(reinterpret_cast<uint8_t*>(out.data()), count, cut.data(), bytes / 2);
    }
  }
}

// Photo-like residuals (short irregular runs of small values) cut short or corrupted: the
// interleaved decoders refuse the same streams and agree on the ones they accept, and the
// colour-by-colour decoder gives the same values for those.
TEST(TlgGolomb, TruncatedAndCorruptedStreamsFailAlikeInTheGroupDecoders) {
  initTlgKernels();
  std::mt19937 rng(5);
  // 360 values per colour, a multiple of 8.
  const long count = 8 * 45;
  std::vector<uint8_t> streams[4];
  size_t lengths[4];
  for (int c = 0; c < 4; ++c) {
    std::vector<uint8_t> values(static_cast<size_t>(count));
    // Half zeros, half in -4..4 stored as bytes, so -1 becomes 255.
    for (auto& v : values) v = rng() % 2 ? 0 : uint8_t(int(rng() % 9) - 4);
    TlgBitWriter w;
    ASSERT_TRUE(encodeTlg6Golomb(w, values.data(), count));
    lengths[c] = w.bytePos + (w.bitPos ? 1 : 0);
    streams[c].assign(w.buffer.begin(), w.buffer.begin() + long(lengths[c]));
    streams[c].resize(lengths[c] + 16, 0);
  }
  // Runs both interleaved decoders (indices 0 and 1) and the portable colour-by-colour decoder
  // (index 2) on the same four streams. Each gets fresh output and a recorded verdict.
  auto decodeAll = [&](const std::vector<uint8_t>* s, const size_t* n, int* accepted,
                       std::vector<uint32_t>* outs) {
    const uint8_t* bits[4] = {s[0].data(), s[1].data(), s[2].data(), s[3].data()};
    GroupDecoder decoders[] = {decodeTlg6GolombGroupLanes, decodeTlg6GolombGroupLanesBmi2,
                               decodeTlg6GolombGroupPortable};
    for (int d = 0; d < 3; ++d) {
      outs[d].assign(static_cast<size_t>(count), 0xEEEEEEEE);
      accepted[d] = decoders[d](outs[d].data(), count, bits, n, 4);
    }
  };
  int accepted[3];
  std::vector<uint32_t> outs[3];
  decodeAll(streams, lengths, accepted, outs);
  ASSERT_TRUE(accepted[0] && accepted[1] && accepted[2]);
  const std::vector<uint32_t> whole = outs[0];
  EXPECT_EQ(outs[1], whole);
  EXPECT_EQ(outs[2], whole);
  // Cut to half in one colour (zero padding after the cut): every decoder refuses it.
  for (int c = 0; c < 4; ++c) {
    std::vector<uint8_t> cut[4] = {streams[0], streams[1], streams[2], streams[3]};
    size_t cutLengths[4] = {lengths[0], lengths[1], lengths[2], lengths[3]};
    cutLengths[c] /= 2;
    // Zeros everything after the cut before shrinking to the cut plus 16 bytes, so the padding
    // holds no leftover stream bits.
    std::fill(cut[c].begin() + long(cutLengths[c]), cut[c].end(), 0);
    cut[c].resize(cutLengths[c] + 16);
    decodeAll(cut, cutLengths, accepted, outs);
    EXPECT_FALSE(accepted[0] || accepted[1] || accepted[2]) << "colour " << c;
  }
  // A few flipped bits: the same verdict from both interleaved decoders, the same values
  // when they accept (and then from the colour-by-colour decoder too).
  int refused = 0;
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> broken[4] = {streams[0], streams[1], streams[2], streams[3]};
    int c = int(rng() % 4);
    for (int k = 1 + int(rng() % 3); k > 0; --k) {
      // Flips land only inside the real stream length, never in the padding.
      size_t bit = rng() % (lengths[c] * 8);
      broken[c][bit / 8] ^= uint8_t(1u << (bit % 8));
    }
    decodeAll(broken, lengths, accepted, outs);
    ASSERT_EQ(accepted[0], accepted[1]) << "round " << round;
    refused += !accepted[0];
    if (!accepted[0]) continue;
    ASSERT_EQ(outs[1], outs[0]) << "round " << round;
    // The portable decoder is held to the interleaved verdict only when they accept. Its verdict
    // on refused streams is not checked.
    ASSERT_TRUE(accepted[2]) << "round " << round;
    ASSERT_EQ(outs[2], outs[0]) << "round " << round;
  }
  // More than half of the 2000 damaged rounds must be refused.
  EXPECT_GT(refused, 1000);
}

TEST(TlgEncode, FilterChoices) {
  initTlgKernels();
  // Equal blue, green and red residuals: filter 1 leaves only green non-zero.
  uint8_t b[64], g[64], r[64];
  for (int i = 0; i < 64; ++i) b[i] = g[i] = r[i] = uint8_t(i * 5 + 1);
  long cost = 0;
  // The second argument receives the chosen filter's cost, which is not checked here.
  EXPECT_EQ(chooseTlg6Filter(b, g, r, 64, &cost), 1);
  std::memset(b, 0, 64);
  std::memset(g, 0, 64);
  std::memset(r, 0, 64);
  // With all residuals zero, filter 0 is the choice.
  EXPECT_EQ(chooseTlg6Filter(b, g, r, 64, &cost), 0);
}

// Four kernel sets, ten sizes, two depths and two formats: 160 round trips.
TEST(Tlg, RoundTripsEverySizeAndDepthWithEveryKernelSet) {
  for (const KernelSet& set : kKernelSets) {
    set.install();
    for (const Size& s : kSizes)
      for (int bits : {24, 32})
        for (int tlg6 : {0, 1}) {
          SCOPED_TRACE(std::string(set.name) + " " + std::to_string(s.w) + "x" + std::to_string(s.h) + " bits " +
                       std::to_string(bits) + " tlg" + (tlg6 ? "6" : "5"));
          Image* image = makePicture(s.w, s.h, bits, unsigned(s.w * 131 + s.h));
          std::vector<uint8_t> bytes;
          Image* back = saveAndLoad(image, tlg6, &bytes);
          if (!tlg6 && bits == 24 && s.w * s.h == 1) {
            // A 1x1 three-colour TLG5 stream is 46 bytes: too short to load.
            EXPECT_EQ(bytes.size(), 46u);
            EXPECT_EQ(back, nullptr);
          } else {
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->bits, bits);
            expectSamePixels(image, back);
          }
          freeImage(&back);
          freeImage(&image);
        }
  }
  // Clears the ready flag so later tests do not inherit these kernel pointers.
  g_tlgKernelsReady = 0;
}

// 203x77 fits neither 8-pixel blocks nor 4-row groups, so edge code runs.
TEST(Tlg, SameBytesDecodeIdenticallyUnderEveryKernelSet) {
  Image* image = makePicture(203, 77, 32, 3);
  for (int tlg6 : {0, 1}) {
    std::string path = tlgTempPath("kernels.tlg");
    // Encodes once with the portable kernels, so every set decodes the very same bytes.
    installPortable();
    ASSERT_EQ(saveTlgImage(path.c_str(), image, 0, tlg6, 0), 1);
    std::vector<uint8_t> data = readFile(path);
    std::remove(path.c_str());
    Image* reference = loadImage(data.data(), int(data.size()));
    ASSERT_NE(reference, nullptr);
    for (const KernelSet& set : kKernelSets) {
      set.install();
      Image* other = loadImage(data.data(), int(data.size()));
      ASSERT_NE(other, nullptr);
      // The comparison covers every byte of the pixels, alpha included.
      EXPECT_EQ(0, std::memcmp(reference->pixels, other->pixels, size_t(reference->pixelCount) * 4)) << set.name;
      freeImage(&other);
    }
    freeImage(&reference);
  }
  freeImage(&image);
  g_tlgKernelsReady = 0;
}

TEST(TlgKernels, VariantsMatchPortableOnRandomInput) {
  std::mt19937 rng(17);
  // The AVX2 variants are compared only where the CPU has them. Their calls are skipped otherwise.
  bool avx2 = __builtin_cpu_supports("avx2");
  for (int round = 0; round < 300; ++round) {
    int width = 1 + int(rng() % 70);
    std::vector<uint8_t> planes[4];
    for (auto& p : planes) {
      p.resize(size_t(width));
      for (auto& v : p) v = uint8_t(rng());
    }
    std::vector<uint32_t> above(static_cast<size_t>(width));
    for (auto& v : above) v = rng();
    std::vector<uint32_t> want(static_cast<size_t>(width)), got(static_cast<size_t>(width));
    composeTlg5Planes3Portable(want.data(), above.data(), planes[0].data(), planes[1].data(), planes[2].data(), width);
    composeTlg5Planes3Sse2(got.data(), above.data(), planes[0].data(), planes[1].data(), planes[2].data(), width);
    ASSERT_EQ(want, got);
    if (avx2) {
      composeTlg5Planes3Avx2(got.data(), above.data(), planes[0].data(), planes[1].data(), planes[2].data(), width);
      ASSERT_EQ(want, got);
    }
    composeTlg5Planes4Portable(want.data(), above.data(), planes[0].data(), planes[1].data(), planes[2].data(),
                               planes[3].data(), width);
    composeTlg5Planes4Sse2(got.data(), above.data(), planes[0].data(), planes[1].data(), planes[2].data(),
                           planes[3].data(), width);
    ASSERT_EQ(want, got);
    if (avx2) {
      composeTlg5Planes4Avx2(got.data(), above.data(), planes[0].data(), planes[1].data(), planes[2].data(),
                             planes[3].data(), width);
      ASSERT_EQ(want, got);
    }

    // Row reconstruction: random residuals and filter types, both directions.
    int blocks = 1 + int(rng() % 6);
    int rows = 1 + int(rng() % 8);
    int w8 = blocks * 8;
    std::vector<uint32_t> residuals(static_cast<size_t>(w8) * rows), upper(static_cast<size_t>(w8));
    for (auto& v : residuals) v = rng();
    for (auto& v : upper) v = rng();
    std::vector<uint8_t> filters(static_cast<size_t>(blocks));
    for (auto& f : filters) f = uint8_t(rng() % 32);
    // y0 is a multiple of 8 from 0 to 24, and y falls in y0..y0+rows-1.
    int y0 = 8 * int(rng() % 4), y = y0 + int(rng() % rows);
    uint32_t initial = rng() % 2 ? 0xFF000000u : 0;
    std::vector<uint32_t> rowWant(static_cast<size_t>(w8)), rowGot(static_cast<size_t>(w8));
    decodeTlg6RowPortable(upper.data(), rowWant.data(), w8, blocks, filters.data(), rows * 8,
                          residuals.data() + 8 * (y - y0), initial, y0 + rows + y0 - 2 * y - 1, !(y & 1));
    decodeTlg6RowSse2(upper.data(), rowGot.data(), w8, blocks, filters.data(), rows * 8,
                      residuals.data() + 8 * (y - y0), initial, y0 + rows + y0 - 2 * y - 1, !(y & 1));
    ASSERT_EQ(rowWant, rowGot);

    // A whole group, four rows at a time on a diagonal, any width and row count.
    {
      int gw = 1 + int(rng() % 90), gRows = 1 + int(rng() % 8);
      // gBlocks rounds up to whole 8-pixel blocks: gw = 9 gives 2.
      int gBlocks = (gw - 1) / 8 + 1;
      std::vector<uint32_t> gRes(static_cast<size_t>(gw) * gRows), gUpper(static_cast<size_t>(gw));
      for (auto& v : gRes) v = rng();
      for (auto& v : gUpper) v = rng();
      std::vector<uint8_t> gFilters(static_cast<size_t>(gBlocks));
      for (auto& f : gFilters) f = uint8_t(rng() % 32);
      // Eight row buffers are always kept, although only gRows of them are written.
      std::vector<std::vector<uint32_t>> want(8, std::vector<uint32_t>(static_cast<size_t>(gw))), got = want;
      uint32_t* wantRows[8];
      uint32_t* gotRows[8];
      for (int r = 0; r < 8; ++r) {
        wantRows[r] = want[size_t(r)].data();
        gotRows[r] = got[size_t(r)].data();
      }
      std::vector<uint32_t> scratch(tlg6GroupScratchWords(gw) + 4);
      // Moves the pointer up to a 16-byte boundary: an address ending in 8 gives (8/4) % 4 = 2, so
      // (4 - 2) % 4 = 2 words are skipped. The four extra words in the scratch size make room for
      // this.
      uint32_t* aligned = scratch.data() + (4 - (reinterpret_cast<uintptr_t>(scratch.data()) / 4) % 4) % 4;
      initTlgKernels();
      decodeTlg6GroupByRow(gUpper.data(), wantRows, gRows, gw, gFilters.data(), gRes.data(), initial, nullptr);
      decodeTlg6GroupSse2(gUpper.data(), gotRows, gRows, gw, gFilters.data(), gRes.data(), initial, aligned);
      ASSERT_EQ(want, got) << gw << "x" << gRows;
      if (avx2) {
        // Zeroes the rows so the AVX2 result cannot pass on what SSE2 left behind.
        for (auto& row : got) std::fill(row.begin(), row.end(), 0u);
        decodeTlg6GroupAvx2(gUpper.data(), gotRows, gRows, gw, gFilters.data(), gRes.data(), initial, aligned);
        ASSERT_EQ(want, got) << gw << "x" << gRows << " avx2";
      }
    }

    for (long count : {0L, 1L, 3L, 17L, 100L}) {
      std::vector<uint32_t> a(130, 1), b(130, 1);
      // Starting one word in tests an unaligned start. Comparing all 130 words checks that
      // neighbours keep their 1s.
      fillWords32Portable(a.data() + 1, count, 0xABCD1234u);
      fillWords32Sse2(b.data() + 1, count, 0xABCD1234u);
      ASSERT_EQ(a, b);
      if (avx2) {
        fillWords32Avx2(b.data() + 1, count, 0xABCD1234u);
        ASSERT_EQ(a, b);
      }
    }
  }
}

TEST(Tlg, TagsSurviveAndContainerLayout) {
  for (int tlg6 : {0, 1}) {
    Image* image = makePicture(13, 9, 32, 9);
    std::strcpy(image->name, "bg01.png");
    image->left = 10;
    image->top = 20;
    image->mode = 1;
    std::vector<uint8_t> bytes;
    Image* back = saveAndLoad(image, tlg6, &bytes);
    ASSERT_NE(back, nullptr);
    // Saving changes the source image's name extension to .tlg, not just the stored copy.
    EXPECT_STREQ(image->name, "bg01.tlg");
    EXPECT_STREQ(back->name, "bg01.tlg");
    EXPECT_EQ(back->left, 10);
    EXPECT_EQ(back->top, 20);
    EXPECT_EQ(back->mode, 1);
    expectSamePixels(image, back);
    ASSERT_GE(bytes.size(), 15u);
    // Bytes 11-14 hold the little-endian length of the raw stream that follows the 15-byte
    // container header.
    uint32_t l = bytes[11] | bytes[12] << 8 | bytes[13] << 16 | uint32_t(bytes[14]) << 24;
    // After the stream comes one chunk: "tags" and a 4-byte length, then 47 bytes of tag text.
    ASSERT_EQ(bytes.size(), 15 + l + 8 + 47);
    EXPECT_EQ(0, std::memcmp(bytes.data() + 15 + l, "tags", 4));
    // Checks 14 bytes at byte 33 of the tag text, ending in the saved name.
    EXPECT_EQ(0, std::memcmp(bytes.data() + 15 + l + 8 + 33, "1:\x01=8:bg01.tlg", 14));
    int left = 0, top = 0, mode = 0;
    EXPECT_EQ(loadTags(bytes.data(), int(bytes.size()), &left, &top, &mode), 1);
    EXPECT_EQ(left, 10);
    EXPECT_EQ(top, 20);
    EXPECT_EQ(mode, 1);
    int w = 0, h = 0, bits = 0;
    // loadHeader reports the inner stream's sizes through the container.
    loadHeader(bytes.data(), int(bytes.size()), &w, &h, &bits);
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(bits, 32);
    freeImage(&back);
    freeImage(&image);
  }
}

TEST(Tlg, NoNameAndModeZeroWritesRawStream) {
  Image* image = makePicture(5, 5, 24, 1);
  image->left = 3;
  std::vector<uint8_t> bytes;
  Image* back = saveAndLoad(image, 0, &bytes);
  ASSERT_NE(back, nullptr);
  // With no name and mode 0, the file is the bare stream, and left is not kept.
  EXPECT_EQ(0, std::memcmp(bytes.data(), "TLG5.0\0raw\x1a", 11));
  EXPECT_EQ(back->left, 0);
  int l = -1, t = -1, m = -1;
  // A bare stream has no tags, so loadTags returns 0.
  EXPECT_EQ(loadTags(bytes.data(), int(bytes.size()), &l, &t, &m), 0);
  freeImage(&back);
  freeImage(&image);
}

TEST(Tlg, ContainerSkipsOtherChunksAndToleratesShortTail) {
  Image* image = makePicture(6, 6, 32, 4);
  image->mode = 2;
  std::vector<uint8_t> bytes;
  Image* back = saveAndLoad(image, 1, &bytes);
  ASSERT_NE(back, nullptr);
  freeImage(&back);
  uint32_t l = bytes[11] | bytes[12] << 8 | bytes[13] << 16 | uint32_t(bytes[14]) << 24;
  // Put an unknown chunk before the tags and three stray bytes after them.
  std::vector<uint8_t> edited(bytes.begin(), bytes.begin() + 15 + l);
  // An unknown chunk: a 4-byte name, length 2, then its 2 bytes.
  const uint8_t extra[] = {'x', 'y', 'z', 'w', 2, 0, 0, 0, 9, 9};
  edited.insert(edited.end(), extra, extra + sizeof extra);
  edited.insert(edited.end(), bytes.begin() + 15 + l, bytes.end());
  // Three bytes are too few for another chunk header, and the load must still succeed.
  edited.insert(edited.end(), {1, 2, 3});
  back = loadImage(edited.data(), int(edited.size()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->mode, 2);
  freeImage(&back);
  freeImage(&image);
}

TEST(Tlg, EightBitSavesOneColourStreams) {
  Image* image = makePicture(12, 10, 24, 8);
  std::vector<uint8_t> bytes;
  // One-colour TLG5 is written but not read back.
  Image* back = saveAndLoad(image, 0, &bytes, 8);
  EXPECT_EQ(back, nullptr);
  // Byte 11 of the bare stream is the colour count, here 1.
  EXPECT_EQ(bytes[11], 1);
  // One-colour TLG6 decodes to grey from the blue bytes.
  back = saveAndLoad(image, 1, &bytes, 8);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->bits, 8);
  for (int i = 0; i < image->pixelCount; ++i) {
    uint32_t b = image->pixels[i] & 0xFF;
    // The blue byte is copied to all three colours, so blue 0x28 gives 0xFF282828.
    ASSERT_EQ(back->pixels[i], 0xFF000000u | b * 0x010101u);
  }
  freeImage(&back);
  freeImage(&image);
}

TEST(Tlg, NullImageIsRefused) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(saveTlgImage("x.tlg", nullptr, 0, 0, 0), 0);
  std::string out = testing::internal::GetCapturedStdout();
  // The message must begin with the quoted path after "TLG: ".
  EXPECT_EQ(out.rfind("TLG: \"x.tlg\" ", 0), 0u);
}

// Engine paths separate folders with "\\", as the other savers take them.
TEST(Tlg, SavesToAnEnginePath) {
  const std::string folder = tlgTempPath("folder");
  std::filesystem::create_directories(folder);
  Image* image = makePicture(4, 3, 32, 5);
  EXPECT_EQ(saveTlgImage((folder + "\\x.tlg").c_str(), image, 0, 0, 0), 1);
  // The file appears under a "/" path, so "\\" was taken as a separator.
  EXPECT_FALSE(readFile(folder + "/x.tlg").empty());
  freeImage(&image);
  std::filesystem::remove_all(folder);
}

// A damaged or cut stream gives no picture, or one of exactly the size its header states
// (the raw header follows the container's 15 bytes).
static void expectNullOrTlgHeaderSize(Image* r, const std::vector<uint8_t>& d, size_t n) {
  if (!r) return;
  // Reads a little-endian word, or gives -1 when the word would pass the n bytes loaded.
  auto le32 = [&](size_t at) { return at + 4 <= n ? int32_t(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24) : -1; };
  // A container signature puts the inner stream 15 bytes in. Otherwise the stream starts at 0.
  size_t raw = n >= 11 && std::memcmp(d.data(), "TLG0.0\0sds\x1a", 11) == 0 ? 15 : 0;
  ASSERT_GE(n, raw + 11);
  const bool tlg6 = std::memcmp(d.data() + raw, "TLG6", 4) == 0;
  // The width sits at 12 in TLG5 and at 15 in TLG6, which has three more bytes before its sizes.
  const size_t sizes = raw + (tlg6 ? 15 : 12);
  EXPECT_EQ(r->width, le32(sizes));
  EXPECT_EQ(r->height, le32(sizes + 4));
  EXPECT_EQ(r->pixelCount, r->width * r->height);
  EXPECT_NE(r->pixels, nullptr);
}

TEST(Tlg, HostileStreamsNeverCrash) {
  std::mt19937 rng(23);
  for (int tlg6 : {0, 1}) {
    Image* image = makePicture(19, 21, 32, 2);
    // A non-zero mode makes the save wrap the stream in the container, so container damage is
    // tried too.
    image->mode = 3;
    std::vector<uint8_t> bytes;
    Image* back = saveAndLoad(image, tlg6, &bytes);
    ASSERT_NE(back, nullptr);
    expectNullOrTlgHeaderSize(back, bytes, bytes.size());
    freeImage(&back);
    // Every truncation.
    for (size_t n = 0; n < bytes.size(); ++n) {
      Image* r = loadImage(bytes.data(), int(n));
      expectNullOrTlgHeaderSize(r, bytes, n);
      freeImage(&r);
    }
    // Random byte changes, including the size fields.
    for (int round = 0; round < 3000; ++round) {
      std::vector<uint8_t> broken(bytes);
      int changes = 1 + int(rng() % 4);
      for (int k = 0; k < changes; ++k) broken[rng() % broken.size()] = uint8_t(rng());
      Image* r = loadImage(broken.data(), int(broken.size()));
      expectNullOrTlgHeaderSize(r, broken, broken.size());
      freeImage(&r);
    }
    freeImage(&image);
  }
}

TEST(Tlg, OversizedFieldsAreRejected) {
  // TLG5 with a block height of 0 and one with a huge width.
  std::vector<uint8_t> s(64, 0);
  std::memcpy(s.data(), "TLG5.0\0raw\x1a", 11);
  // Three colours, then width at 12, height at 16 and block height at 20, the last still zero
  // here.
  s[11] = 3;
  s[12] = 4;  // width 4
  s[16] = 4;  // height 4
  EXPECT_EQ(loadImage(s.data(), int(s.size())), nullptr);  // block height 0
  s[20] = 4;
  // Width 0x7FFFFFFF with block height 4.
  s[12] = 0xFF; s[13] = 0xFF; s[14] = 0xFF; s[15] = 0x7F;
  EXPECT_EQ(loadImage(s.data(), int(s.size())), nullptr);
  // TLG6 with flags set, and a stored maximum bit length beyond the data.
  std::vector<uint8_t> t(64, 0);
  std::memcpy(t.data(), "TLG6.0\0raw\x1a", 11);
  t[11] = 3;
  // One of the three bytes after the colour count is set.
  t[12] = 1;
  t[15] = 2;
  t[19] = 2;
  EXPECT_EQ(loadImage(t.data(), int(t.size())), nullptr);
  t[12] = 0;
  // The high byte of the word at 23-26 makes the maximum bit length far larger than the 64 bytes
  // hold.
  t[26] = 0x7F;
  EXPECT_EQ(loadImage(t.data(), int(t.size())), nullptr);
  // Sides or areas over the decoders' limit are refused before the size callback
  // allocates: 53 bytes must not ask for gigabytes.
  struct Case { const char* signature; size_t at; int width, height; };  // at: offset of the width
  // One side of 40000, or an area of 20000 x 20000 = 400 million pixels, in each format.
  for (Case c : {Case{"TLG5.0\0raw\x1a", 12, 40000, 4}, Case{"TLG5.0\0raw\x1a", 12, 20000, 20000},
                 Case{"TLG6.0\0raw\x1a", 15, 4, 40000}, Case{"TLG6.0\0raw\x1a", 15, 20000, 20000}}) {
    std::vector<uint8_t> d(53, 0);
    std::memcpy(d.data(), c.signature, 11);
    d[11] = 3;
    // The word after the height: TLG5's block height (one block), TLG6's bit length (0).
    int third = c.at == 12 ? c.height : 0;
    for (int i = 0; i < 4; ++i) {
      d[c.at + i] = uint8_t(c.width >> 8 * i);
      d[c.at + 4 + i] = uint8_t(c.height >> 8 * i);
      d[c.at + 8 + i] = uint8_t(third >> 8 * i);
    }
    // Static, so the lambda below needs no capture and converts to a plain function pointer.
    static int asked;
    asked = 0;
    Image image{};
    MemoryReader reader{d.data(), uint32_t(d.size()), 0};
    // The size callback counts its calls and refuses, so any call at all shows the limit was
    // checked too late.
    auto size = [](Image*, int, int, int) {
      ++asked;
      return false;
    };
    EXPECT_FALSE(readTlgStream(&image, size, tlgImageRow, nullptr, &reader)) << c.width << " " << c.height;
    EXPECT_EQ(asked, 0) << c.width << " " << c.height;
    EXPECT_EQ(loadImage(d.data(), int(d.size())), nullptr);
  }
}

TEST(TlgKernels, LzssVariantMatchesPortableOnAnyStream) {
  std::mt19937 rng(29);
  for (int round = 0; round < 400; ++round) {
    // Real encoder output continuing one dictionary, and raw random bytes as streams.
    std::vector<uint8_t> stream(1 + rng() % 2000);
    // Even rounds compress bytes 0..4 with the real encoder. Odd rounds feed raw random bytes as a
    // stream.
    for (auto& b : stream) b = uint8_t(round % 2 ? rng() : rng() % 5);
    if (round % 2 == 0) {
      SlideCompressor c;
      std::vector<uint8_t> packed(stream.size() * 9 / 8 + 16);
      long n = 0;
      c.Encode(stream.data(), long(stream.size()), packed.data(), n);
      packed.resize(size_t(n));
      stream = packed;
    }
    std::vector<uint8_t> ringA(4096 + 16), ringB(4096 + 16);
    // Both rings start with the same first 4096 bytes, valued 0..6, so matches copy known bytes.
    for (size_t k = 0; k < 4096; ++k) ringA[k] = ringB[k] = uint8_t(rng() % 7);
    int r0 = int(rng() % 4096);
    // Capacities of 1..5000 cut some outputs short.
    size_t cap = 1 + rng() % 5000;
    std::vector<uint8_t> outA(cap), outB(cap);
    size_t na = 0, nb = 0;
    int ra = expandSlideLzssPortable(outA.data(), cap, stream.data(), stream.size(), ringA.data(), r0, &na);
    int rb = expandSlideLzssSse2(outB.data(), cap, stream.data(), stream.size(), ringB.data(), r0, &nb);
    ASSERT_EQ(na, nb);
    ASSERT_EQ(ra, rb);
    ASSERT_EQ(0, std::memcmp(outA.data(), outB.data(), na));
    // Produced count, returned position, output and the first 4096 ring bytes must all agree.
    ASSERT_EQ(0, std::memcmp(ringA.data(), ringB.data(), 4096));
  }
}
