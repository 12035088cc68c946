// Table-driven trigonometry, bit-trick square roots, atan2 by table and gcd.
#include "runtime/fastmath.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <immintrin.h>

// One full turn in 65,536 steps, so masking an index with 0xFFFF wraps any angle and 16,384
// entries make a quarter turn.
float g_sinTable[65536];
// Entries 0 to 256 inclusive, so a ratio of exactly 1 (entry 256) has its own value, atan(1).
float g_atanTable[257];

void buildTrigTables() {
  for (int i = 0; i < 65536; ++i) {
    float a = float(i) * 6.2831855f;
    a = a * (1.0f / 65536.0f);
    g_sinTable[i] = float(std::sin(double(a)));
  }
  for (int k = 0; k <= 256; ++k) g_atanTable[k] = float(std::atan(double(k) / 256.0));
}

namespace {
// The tables are built at the first lookup rather than at start-up (65,536 sines).
inline void ensureTrigTables() {
  // A function-local static is initialised once, even with several threads calling at the same
  // time.
  static const bool built = (buildTrigTables(), true);
  (void)built;
}

inline uint32_t tableIndex(float angle) {
  float scaled = angle * 65536.0f / 6.2831855f;
  // Out-of-range angles have no defined index; keep the conversion defined.
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
  // The int32 step keeps two's complement bits, so negative angles wrap. For example, -pi/2 scales
  // to -16384, and masking gives 49152, the 3pi/2 entry.
  return uint32_t(int32_t(scaled)) & 0xFFFF;
}

inline float bitsToFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
inline uint32_t floatToBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
}  // namespace

float sinLookup(const float* angle) {
  ensureTrigTables();
  return g_sinTable[tableIndex(*angle)];
}
float cosLookup(const float* angle) {
  ensureTrigTables();
  // cos(a) = sin(a + pi/2): the index moves a quarter turn ahead and wraps.
  return g_sinTable[(tableIndex(*angle) + 16384) & 0xFFFF];
}
void sincosLookup(float* sine, float* cosine, const float* angle) {
  ensureTrigTables();
  uint32_t i = tableIndex(*angle);
  *sine = g_sinTable[i];
  *cosine = g_sinTable[(i + 16384) & 0xFFFF];
}

float rsqrtFast(const float* x) {
  float v = *x;
  // signbit also catches -0.0, which therefore gives -infinity.
  if (std::signbit(v)) return -std::numeric_limits<float>::infinity();
  uint32_t i = floatToBits(v);
  float y = bitsToFloat(0x5F3759DFu - (i >> 1));
  // Subtracting 1 << 23 lowers the exponent by one, so h = v / 2 for normal v; 4.0 (0x40800000)
  // becomes 0x40000000, 2.0.
  float h = bitsToFloat(i - 0x800000u);
  // Each line is a Newton step y(1.5 - (v/2)y^2) that refines the estimate.
  y = y * (1.5f - h * y * y);
  y = y * (1.5f - h * y * y);
  y = y * (1.5f - h * y * y);
  return y;
}

float sqrtFast(const float* x) {
  float v = *x;
  // Without this, 0 * rsqrt(0) would be 0 * infinity, NaN.
  if (v == 0.0f) return v;
  if (v < 0.0f) return std::numeric_limits<float>::quiet_NaN();
  return rsqrtFast(x) * v;
}

// The SSE forms of the lookups give the defaults' results.
float sinSse(const float* angle) { return sinLookup(angle); }
float cosSse(const float* angle) { return cosLookup(angle); }
void sincosSse(float* sine, float* cosine, const float* angle) { sincosLookup(sine, cosine, angle); }

float rsqrtSse(const float* x) {
  __m128 v = _mm_set_ss(*x);
  __m128 e = _mm_rsqrt_ss(v);
  // r = e * (1.5 - 0.5 * x * e * e)
  __m128 t = _mm_mul_ss(_mm_mul_ss(_mm_mul_ss(_mm_set_ss(0.5f), v), e), e);
  return _mm_cvtss_f32(_mm_mul_ss(e, _mm_sub_ss(_mm_set_ss(1.5f), t)));
}

float sqrtSse(const float* x) {
  // 1 / r; an argument of 0 gives 0 rather than 1 / infinity's neighbour NaN paths.
  if (*x == 0.0f) return *x;
  return 1.0f / rsqrtSse(x);
}

float sqrtSse2(const float* x) { return float(std::sqrt(double(*x))); }
float rsqrtSse2(const float* x) { return 1.0f / sqrtSse2(x); }

float atan2_fast(int32_t y, int32_t x) {
  ensureTrigTables();
  const float* t = g_atanTable;
  const float pi = 3.1415927f, halfPi = 1.5707964f;
  if (x == 0 && y == 0) return 0.0f;
  if (x >= 0) {
    // 256 * y stays below 2^31 only for |y| < 2^23. Example: (y 1, x 2) gives index 128,
    // atan(0.5).
    if (y >= 0) return x >= y ? t[256 * y / x] : halfPi - t[256 * x / y];
    int32_t ay = -y;
    return x >= ay ? -t[256 * ay / x] : t[256 * x / ay] - halfPi;
  }
  int32_t ax = -x;
  if (y >= 0) return ax >= y ? pi - t[256 * y / ax] : halfPi + t[256 * ax / y];
  int32_t ay = -y;
  // Both negative: x >= y means |x| <= |y|, so the angle lies nearer -pi/2.
  return x >= y ? -halfPi - t[256 * ax / ay] : t[256 * ay / ax] - pi;
}

int gcd(int a, int b) {
  // Example: (12, 18) → (18, 12) → (12, 6) → (6, 0), giving 6; a b of zero or below returns a
  // unchanged.
  while (b > 0) {
    int r = a % b;
    a = b;
    b = r;
  }
  return a;
}
