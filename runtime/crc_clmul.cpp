// CRC-64 (ECMA-182, MSB first) by carry-less multiplication. The message is read as one
// polynomial, 16 bytes to a 128-bit lane, most significant bit first. Four lanes 64 bytes
// apart are folded forward: a lane A (halves hi, lo) moved d bits on is
// hi * (x^(d+64) mod P) + lo * (x^d mod P), at most 127 bits, congruent to A * x^d. What is
// left at the end is one 128-bit remainder congruent to the message read so far; the
// table kernel turns its 16 bytes into the register and carries on over the tail.
//
// CRC-32 (reflected) folds the same way with the bit order turned round: a lane is loaded
// as it stands, its lowest bit the highest power. Its low half L then stands for x^64
// times its high half H's place, and the product of two reflected 64-bit values comes out
// one bit short of the reflected 128-bit product, i.e. multiplied by x. So A moved d bits
// on is L * (x^(d+63) mod P) + H * (x^(d-1) mod P), each constant reflected into the top
// 32 bits of a 64-bit half.
#include "runtime/crc_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

constexpr uint64_t kPoly = 0x42F0E1EBA9EA3693ull;

// x^n mod P for n >= 64.
constexpr uint64_t xPowerModP(unsigned n) {
  uint64_t r = kPoly;  // x^64 mod P
  for (unsigned i = 64; i < n; ++i) r = (r << 1) ^ ((r >> 63) ? kPoly : 0);
  return r;
}

constexpr size_t kLanes = 4, kStep = 16 * kLanes;

constexpr uint32_t kPoly32 = 0x04C11DB7u;  // 0xEDB88320 bit for bit reversed

// x^n mod P32 for n >= 32, reflected into a 64-bit half: the power x^m at bit 63 - m.
constexpr uint64_t xPowerModP32Reflected(unsigned n) {
  uint32_t r = kPoly32;  // x^32 mod P32
  for (unsigned i = 32; i < n; ++i) r = (r << 1) ^ ((r >> 31) ? kPoly32 : 0);
  uint64_t reflected = 0;
  for (unsigned m = 0; m < 32; ++m)
    if (r >> m & 1) reflected |= 1ull << (63 - m);
  return reflected;
}

#define CRC_CLMUL __attribute__((target("pclmul,ssse3")))

CRC_CLMUL inline __m128i loadBigEndian(const unsigned char* p) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

// k holds x^d mod P in its low half and x^(d+64) mod P in its high half.
CRC_CLMUL inline __m128i fold(__m128i a, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11));
}

CRC_CLMUL inline __m128i loadLanes(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The folding constants, computed once by the compiler: a 128-bit step x^(128+63), x^(128-1)
// and a 512-bit step x^(512+63), x^(512-1), each mod P32 and reflected.
constexpr uint64_t kFold128Lo = xPowerModP32Reflected(191), kFold128Hi = xPowerModP32Reflected(127);
constexpr uint64_t kFold512Lo = xPowerModP32Reflected(575), kFold512Hi = xPowerModP32Reflected(511);

// k holds the constant for the low half in its low half and for the high half in its high half.
CRC_CLMUL inline __m128i k32(uint64_t lo, uint64_t hi) {
  return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
}

}  // namespace

bool crc64ClmulAvailable() {
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
}

CRC_CLMUL uint64_t crc64UpdateClmul(uint64_t h, const unsigned char* p, size_t n) {
  if (n < kStep) return crc64UpdateTable(h, p, n);
  const __m128i k128 = _mm_set_epi64x(static_cast<long long>(xPowerModP(192)),
                                      static_cast<long long>(xPowerModP(128)));
  const __m128i k512 = _mm_set_epi64x(static_cast<long long>(xPowerModP(576)),
                                      static_cast<long long>(xPowerModP(512)));
  __m128i lane[kLanes];
  for (size_t i = 0; i < kLanes; ++i) lane[i] = loadBigEndian(p + 16 * i);
  // The register so far stands in the first 64 bits of the message.
  lane[0] = _mm_xor_si128(lane[0], _mm_set_epi64x(static_cast<long long>(h), 0));
  p += kStep;
  n -= kStep;
  for (; n >= kStep; n -= kStep, p += kStep)
    for (size_t i = 0; i < kLanes; ++i)
      lane[i] = _mm_xor_si128(fold(lane[i], k512), loadBigEndian(p + 16 * i));
  __m128i a = lane[0];
  for (size_t i = 1; i < kLanes; ++i) a = _mm_xor_si128(fold(a, k128), lane[i]);
  for (; n >= 16; n -= 16, p += 16) a = _mm_xor_si128(fold(a, k128), loadBigEndian(p));
  alignas(16) unsigned char rest[16];
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), _mm_shuffle_epi8(a, reverse));
  return crc64UpdateTable(crc64UpdateTable(0, rest, 16), p, n);
}

CRC_CLMUL uint32_t crc32UpdateClmul(uint32_t h, const unsigned char* p, size_t n) {
  if (n < kStep) return crc32UpdateTable(h, p, n);
  const __m128i k128 = k32(kFold128Lo, kFold128Hi), k512 = k32(kFold512Lo, kFold512Hi);
  __m128i lane[kLanes];
  for (size_t i = 0; i < kLanes; ++i) lane[i] = loadLanes(p + 16 * i);
  // The register so far stands in the first 32 bits of the message.
  lane[0] = _mm_xor_si128(lane[0], _mm_cvtsi32_si128(static_cast<int>(h)));
  p += kStep;
  n -= kStep;
  for (; n >= kStep; n -= kStep, p += kStep)
    for (size_t i = 0; i < kLanes; ++i) lane[i] = _mm_xor_si128(fold(lane[i], k512), loadLanes(p + 16 * i));
  __m128i a = lane[0];
  for (size_t i = 1; i < kLanes; ++i) a = _mm_xor_si128(fold(a, k128), lane[i]);
  for (; n >= 16; n -= 16, p += 16) a = _mm_xor_si128(fold(a, k128), loadLanes(p));
  alignas(16) unsigned char rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), a);
  return crc32UpdateTable(crc32UpdateTable(0, rest, 16), p, n);
}

#else

bool crc64ClmulAvailable() { return false; }
uint32_t crc32UpdateClmul(uint32_t h, const unsigned char* p, size_t n) {
  return crc32UpdateTable(h, p, n);
}
uint64_t crc64UpdateClmul(uint64_t h, const unsigned char* p, size_t n) {
  return crc64UpdateTable(h, p, n);
}

#endif
