/*
 * Checks the CRC-32 and CRC-64 key hashes against bit-at-a-time references and known answers, in
 * both the zero-terminated form and the counted form. It also checks the table and
 * carry-less-multiply kernels directly, including a register carried from one call into the next.
 * The kernels take and return the inverted register, so ~update(~0, p, n) is the finished CRC. The
 * carry-less-multiply checks run only when crc64ClmulAvailable reports support.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/crc_kernels.h"
#include "runtime/runtime.h"

namespace {

// Bit-at-a-time references, independent of the table code.
uint32_t referenceCrc32(const unsigned char* p, size_t n) {
  // Reflected CRC-32 with zlib's polynomial. Each byte goes into the low bits, and a 1 shifted out
  // brings in the polynomial; the register starts at all ones and is inverted at the end.
  uint32_t h = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    for (int k = 0; k < 8; ++k) h = (h >> 1) ^ ((h & 1) ? 0xEDB88320u : 0);
  }
  return ~h;
}

uint64_t referenceCrc64(const unsigned char* p, size_t n) {
  // The CRC-64 runs most-significant bit first. Each byte goes into the top 8 bits, and a top bit
  // shifted out brings in the polynomial, with the same all-ones start and final inversion.
  uint64_t h = ~0ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= uint64_t(p[i]) << 56;
    for (int k = 0; k < 8; ++k) h = (h << 1) ^ ((h >> 63) ? 0x42F0E1EBA9EA3693ull : 0);
  }
  return ~h;
}

struct KnownAnswer {
  const char* text;
  uint32_t crc32;
  uint64_t crc64;
};

// Empty text hashes to 0: the register stays at all ones and its inversion is 0. Entries without a
// fixed value are filled from the references when the table is initialized.
const KnownAnswer kKnown[] = {
    {"", 0, 0},
    {"123456789", 0xCBF43926u, 0x62EC59E3F1A4F00Aull},
    {"abc", 0x352441C2u, referenceCrc64(reinterpret_cast<const unsigned char*>("abc"), 3)},
    {"script/0.txt", referenceCrc32(reinterpret_cast<const unsigned char*>("script/0.txt"), 12),
     0xAD1680EBAEB5758Full},
};

TEST(Crc, KnownAnswersInBothForms) {
  for (const auto& k : kKnown) {
    SCOPED_TRACE(k.text);
    unsigned n = unsigned(std::strlen(k.text));
    // Text with no zero byte must hash the same in the string and counted forms.
    EXPECT_EQ(crc32_hash(k.text), k.crc32);
    EXPECT_EQ(crc32_hash2(k.text, n), k.crc32);
    EXPECT_EQ(crc64_hash(k.text), k.crc64);
    EXPECT_EQ(crc64_hash2(k.text, n), k.crc64);
  }
}

TEST(Crc, ScriptKeyInBase32RoundTrips) {
  uint64_t key = crc64_hash("script/0.txt");
  // A 64-bit key takes 13 base-32 digits, and the parser accepts them in either case.
  EXPECT_EQ(ulltos32(key), "AQ5K0TENBATCF");
  EXPECT_EQ(stoull32("AQ5K0TENBATCF"), key);
  EXPECT_EQ(stoull32("aq5k0tenbatcf"), key);
}

TEST(Crc, HighBytesAreUnsigned) {
  // Bytes above 0x7F must be taken as unsigned, as the references take them.
  const char sjis[] = "\x95\x5C\x8E\xA6";  // two double-byte characters
  EXPECT_EQ(crc32_hash(sjis), referenceCrc32(reinterpret_cast<const unsigned char*>(sjis), 4));
  EXPECT_EQ(crc64_hash(sjis), referenceCrc64(reinterpret_cast<const unsigned char*>(sjis), 4));
}

TEST(Crc, EmbeddedZeroStopsOnlyTheStringForm) {
  const char text[] = "ab\0cd";
  // The string form ends at the first zero byte, so it matches the counted form over 2 bytes.
  EXPECT_EQ(crc32_hash(text), crc32_hash2(text, 2));
  EXPECT_EQ(crc64_hash(text), crc64_hash2(text, 2));
  EXPECT_NE(crc32_hash2(text, 5), crc32_hash2(text, 2));
  EXPECT_EQ(crc32_hash2(text, 5), referenceCrc32(reinterpret_cast<const unsigned char*>(text), 5));
  EXPECT_EQ(crc64_hash2(text, 5), referenceCrc64(reinterpret_cast<const unsigned char*>(text), 5));
}

std::vector<unsigned char> pseudoRandomBytes(size_t n) {
  std::vector<unsigned char> data(n);
  uint32_t seed = 12345;
  for (auto& b : data) {
    seed = seed * 214013 + 2531011;
    b = static_cast<unsigned char>(seed >> 16);
  }
  return data;
}

// The table kernels take 8 bytes at a time, the folding kernel 64 and then 16, and long
// CRC-32 buffers go to zlib: every length and alignment around those steps must agree
// with the byte-wise definition.
TEST(Crc, AllLengthsAndAlignmentsMatchReference) {
  // 600 bytes at each of 8 start offsets cover every alignment of the 8-byte steps and several
  // 64-byte folding rounds. ASSERT stops at the first mismatch.
  std::vector<unsigned char> data = pseudoRandomBytes(600);
  for (size_t offset = 0; offset < 8; ++offset) {
    for (size_t n = 0; n + offset <= data.size(); ++n) {
      const unsigned char* p = data.data() + offset;
      ASSERT_EQ(crc32_hash2(p, unsigned(n)), referenceCrc32(p, n)) << offset << "/" << n;
      ASSERT_EQ(crc64_hash2(p, unsigned(n)), referenceCrc64(p, n)) << offset << "/" << n;
      // The bare kernels are finished by starting from ~0 and inverting the result.
      ASSERT_EQ(~crc64UpdateTable(~0ull, p, n), referenceCrc64(p, n)) << offset << "/" << n;
      ASSERT_EQ(~crc32UpdateTable(~0u, p, n), referenceCrc32(p, n)) << offset << "/" << n;
      if (crc64ClmulAvailable()) {
        ASSERT_EQ(~crc64UpdateClmul(~0ull, p, n), referenceCrc64(p, n)) << offset << "/" << n;
        ASSERT_EQ(~crc32UpdateClmul(~0u, p, n), referenceCrc32(p, n)) << offset << "/" << n;
      }
    }
  }
}

// A register carried in from earlier bytes folds in like the starting one, and a long
// buffer (many folding steps) still matches.
TEST(Crc, KernelsContinueARegisterOverLongBuffers) {
  std::vector<unsigned char> data = pseudoRandomBytes(1 << 16);
  // The split after 5 bytes makes the second call start unaligned and with a register that is not
  // the initial one.
  const uint64_t h = crc64UpdateTable(~0ull, data.data(), 5);
  const uint64_t want = crc64UpdateTable(h, data.data() + 5, data.size() - 5);
  const uint32_t h32 = crc32UpdateTable(~0u, data.data(), 5);
  const uint32_t want32 = crc32UpdateTable(h32, data.data() + 5, data.size() - 5);
  if (crc64ClmulAvailable()) {
    EXPECT_EQ(crc64UpdateClmul(h, data.data() + 5, data.size() - 5), want);
    EXPECT_EQ(crc32UpdateClmul(h32, data.data() + 5, data.size() - 5), want32);
  }
  EXPECT_EQ(~want32, referenceCrc32(data.data(), data.size()));
  EXPECT_EQ(~want, referenceCrc64(data.data(), data.size()));
  // The 64 KiB buffer also reaches the long-buffer CRC-32 path through the counted form.
  EXPECT_EQ(crc64_hash2(data.data(), unsigned(data.size())), ~want);
  EXPECT_EQ(crc32_hash2(data.data(), unsigned(data.size())), referenceCrc32(data.data(), data.size()));
}

}  // namespace
