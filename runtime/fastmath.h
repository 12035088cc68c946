// Table-driven trigonometry, bit-trick square roots, atan2 by table and gcd.
#pragma once
#include <cstdint>

extern float g_sinTable[65536];  // sin(i * 2pi / 65536)
extern float g_atanTable[257];   // atan(k / 256)
void buildTrigTables();          // run by the first lookup; idempotent

// Portable defaults of the maths slots (runtime/cpu.h).
float sinLookup(const float* angle);
float cosLookup(const float* angle);
void sincosLookup(float* sine, float* cosine, const float* angle);
float sqrtFast(const float* x);
float rsqrtFast(const float* x);
// SSE forms: table lookups as above; roots from the approximate reciprocal root, refined once.
float sinSse(const float* angle);
float cosSse(const float* angle);
void sincosSse(float* sine, float* cosine, const float* angle);
float sqrtSse(const float* x);
float rsqrtSse(const float* x);
// SSE2 forms: correctly rounded root and its reciprocal.
float sqrtSse2(const float* x);
float rsqrtSse2(const float* x);

// Angle of (x, y) in radians, -pi..pi, the ratio quantised to 1/256; |x|, |y| < 2^23.
// (0, 0) gives 0.
float atan2_fast(int32_t y, int32_t x);
int gcd(int a, int b);
