// CRC-32 (zip) and CRC-64 (ECMA-182, MSB first) keys. The tables are built at compile
// time; the table kernels run slicing-by-8 over whole 8-byte blocks, byte-wise on the rest.
// Both fold long buffers by carry-less multiplication where the processor has it (chosen
// once, at the first call); elsewhere long CRC-32 buffers go to zlib's crc32(), which beats
// the tables there. Short keys stay on the tables, which are faster for them.
#include "runtime/crc.h"

#include <zlib.h>

#include <array>
#include <climits>
#include <cstring>

#include "runtime/crc_kernels.h"

namespace {

using Crc32Tables = std::array<std::array<uint32_t, 256>, 8>;
using Crc64Tables = std::array<std::array<uint64_t, 256>, 8>;

constexpr Crc32Tables makeCrc32Tables() {
  Crc32Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t h = i;
    for (int k = 0; k < 8; ++k) h = (h >> 1) ^ ((h & 1) ? 0xEDB88320u : 0u);
    t[0][i] = h;
  }
  for (int s = 1; s < 8; ++s)
    for (int i = 0; i < 256; ++i) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
  return t;
}

constexpr Crc64Tables makeCrc64Tables() {
  constexpr uint64_t poly = 0x42F0E1EBA9EA3693ull;
  Crc64Tables t{};
  for (uint64_t i = 0; i < 256; ++i) {
    uint64_t h = i << 56;
    for (int k = 0; k < 8; ++k) h = (h << 1) ^ ((h >> 63) ? poly : 0u);
    t[0][i] = h;
  }
  for (int s = 1; s < 8; ++s)
    for (int i = 0; i < 256; ++i) t[s][i] = (t[s - 1][i] << 8) ^ t[0][t[s - 1][i] >> 56];
  return t;
}

constexpr Crc32Tables kCrc32 = makeCrc32Tables();
constexpr Crc64Tables kCrc64 = makeCrc64Tables();
static_assert(kCrc32[0][1] == 0x77073096u);
static_assert(kCrc64[0][1] == 0x42F0E1EBA9EA3693ull);

inline uint32_t loadLe32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint64_t loadBe64(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return v;
}

}  // namespace

uint32_t crc32UpdateTable(uint32_t h, const unsigned char* p, size_t n) {
  for (; n >= 8; n -= 8, p += 8) {
    uint32_t a = loadLe32(p) ^ h;
    uint32_t b = loadLe32(p + 4);
    h = kCrc32[7][a & 0xFF] ^ kCrc32[6][(a >> 8) & 0xFF] ^ kCrc32[5][(a >> 16) & 0xFF] ^
        kCrc32[4][a >> 24] ^ kCrc32[3][b & 0xFF] ^ kCrc32[2][(b >> 8) & 0xFF] ^
        kCrc32[1][(b >> 16) & 0xFF] ^ kCrc32[0][b >> 24];
  }
  // The last 0-7 bytes (all of a short key) also take independent lookups: four bytes
  // at once, then the rest at once.
  if (n >= 4) {
    const uint32_t x = h ^ loadLe32(p);
    h = kCrc32[3][x & 0xFF] ^ kCrc32[2][(x >> 8) & 0xFF] ^ kCrc32[1][(x >> 16) & 0xFF] ^ kCrc32[0][x >> 24];
    p += 4;
    n -= 4;
  }
  switch (n) {
    case 3: {
      const uint32_t x = h ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
      return (h >> 24) ^ kCrc32[2][x & 0xFF] ^ kCrc32[1][(x >> 8) & 0xFF] ^ kCrc32[0][(x >> 16) & 0xFF];
    }
    case 2: {
      const uint32_t x = h ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8);
      return (h >> 16) ^ kCrc32[1][x & 0xFF] ^ kCrc32[0][(x >> 8) & 0xFF];
    }
    case 1: return (h >> 8) ^ kCrc32[0][(h ^ p[0]) & 0xFF];
  }
  return h;
}

uint64_t crc64UpdateTable(uint64_t h, const unsigned char* p, size_t n) {
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t x = h ^ loadBe64(p);
    h = kCrc64[7][x >> 56] ^ kCrc64[6][(x >> 48) & 0xFF] ^ kCrc64[5][(x >> 40) & 0xFF] ^
        kCrc64[4][(x >> 32) & 0xFF] ^ kCrc64[3][(x >> 24) & 0xFF] ^
        kCrc64[2][(x >> 16) & 0xFF] ^ kCrc64[1][(x >> 8) & 0xFF] ^ kCrc64[0][x & 0xFF];
  }
  for (; n; --n, ++p) h = (h << 8) ^ kCrc64[0][(h >> 56) ^ *p];
  return h;
}

namespace {

// Without carry-less multiplication, zlib's crc32() beats the tables from about this
// length on (measured by bench_crc).
constexpr size_t kZlibFrom = 512;

bool clmulAvailable() {
  static const bool available = crc64ClmulAvailable();
  return available;
}

uint32_t crc32Bytes(const unsigned char* p, size_t n) {
  if (n >= 64 && clmulAvailable()) return ~crc32UpdateClmul(0xFFFFFFFFu, p, n);
  if (n >= kZlibFrom && n <= UINT_MAX) return static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(n)));
  return ~crc32UpdateTable(0xFFFFFFFFu, p, n);
}

uint64_t crc64Bytes(const unsigned char* p, size_t n) {
  return ~(n >= 64 && clmulAvailable() ? crc64UpdateClmul(~0ull, p, n) : crc64UpdateTable(~0ull, p, n));
}

}  // namespace

uint32_t crc32_hash2(const void* data, unsigned int size) {
  return data ? crc32Bytes(static_cast<const unsigned char*>(data), size) : 0;
}

uint32_t crc32_hash(const char* text) {
  return text ? crc32Bytes(reinterpret_cast<const unsigned char*>(text), std::strlen(text)) : 0;
}

uint64_t crc64_hash2(const void* data, unsigned int size) {
  return data ? crc64Bytes(static_cast<const unsigned char*>(data), size) : 0;
}

uint64_t crc64_hash(const char* text) {
  return text ? crc64Bytes(reinterpret_cast<const unsigned char*>(text), std::strlen(text)) : 0;
}
