#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace {

// Bit-at-a-time references, independent of the table code.
uint32_t referenceCrc32(const unsigned char* p, size_t n) {
  uint32_t h = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    for (int k = 0; k < 8; ++k) h = (h >> 1) ^ ((h & 1) ? 0xEDB88320u : 0);
  }
  return ~h;
}

uint64_t referenceCrc64(const unsigned char* p, size_t n) {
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
    EXPECT_EQ(crc32_hash(k.text), k.crc32);
    EXPECT_EQ(crc32_hash2(k.text, n), k.crc32);
    EXPECT_EQ(crc64_hash(k.text), k.crc64);
    EXPECT_EQ(crc64_hash2(k.text, n), k.crc64);
  }
}

TEST(Crc, ScriptKeyInBase32RoundTrips) {
  uint64_t key = crc64_hash("script/0.txt");
  EXPECT_EQ(ulltos32(key), "AQ5K0TENBATCF");
  EXPECT_EQ(stoull32("AQ5K0TENBATCF"), key);
  EXPECT_EQ(stoull32("aq5k0tenbatcf"), key);
}

TEST(Crc, HighBytesAreUnsigned) {
  const char sjis[] = "\x95\x5C\x8E\xA6";  // two double-byte characters
  EXPECT_EQ(crc32_hash(sjis), referenceCrc32(reinterpret_cast<const unsigned char*>(sjis), 4));
  EXPECT_EQ(crc64_hash(sjis), referenceCrc64(reinterpret_cast<const unsigned char*>(sjis), 4));
}

TEST(Crc, EmbeddedZeroStopsOnlyTheStringForm) {
  const char text[] = "ab\0cd";
  EXPECT_EQ(crc32_hash(text), crc32_hash2(text, 2));
  EXPECT_EQ(crc64_hash(text), crc64_hash2(text, 2));
  EXPECT_NE(crc32_hash2(text, 5), crc32_hash2(text, 2));
  EXPECT_EQ(crc32_hash2(text, 5), referenceCrc32(reinterpret_cast<const unsigned char*>(text), 5));
  EXPECT_EQ(crc64_hash2(text, 5), referenceCrc64(reinterpret_cast<const unsigned char*>(text), 5));
}

// The block loop handles 8 bytes at a time: every length and alignment around it must
// agree with the byte-wise definition.
TEST(Crc, AllLengthsAndAlignmentsMatchReference) {
  std::vector<unsigned char> data(80);
  uint32_t seed = 12345;
  for (auto& b : data) {
    seed = seed * 214013 + 2531011;
    b = static_cast<unsigned char>(seed >> 16);
  }
  for (size_t offset = 0; offset < 8; ++offset) {
    for (size_t n = 0; n + offset <= data.size(); ++n) {
      const unsigned char* p = data.data() + offset;
      ASSERT_EQ(crc32_hash2(p, unsigned(n)), referenceCrc32(p, n)) << offset << "/" << n;
      ASSERT_EQ(crc64_hash2(p, unsigned(n)), referenceCrc64(p, n)) << offset << "/" << n;
    }
  }
}

}  // namespace
