// Table trigonometry, bit-trick roots, atan2 by table and gcd.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/fastmath.h"

// Index 16384 of g_sinTable is the entry for pi/2, so the lookup at halfPi must return that entry
// exactly. The negative angle checks the table against std::sin within 2e-4. The combined and SSE
// forms must agree bit for bit with the single lookups.
TEST(FastMath, SineAndCosineByTable) {
  float zero = 0.0f, halfPi = 1.5707964f, negative = -1.0f;
  EXPECT_EQ(sinLookup(&zero), 0.0f);
  EXPECT_EQ(cosLookup(&zero), 1.0f);
  EXPECT_EQ(sinLookup(&halfPi), g_sinTable[16384]);
  EXPECT_FLOAT_EQ(g_sinTable[16384], 1.0f);
  EXPECT_NEAR(sinLookup(&negative), std::sin(-1.0), 2e-4);
  float s = 0, c = 0;
  sincosLookup(&s, &c, &negative);
  EXPECT_EQ(s, sinLookup(&negative));
  EXPECT_EQ(c, cosLookup(&negative));
  EXPECT_EQ(sinSse(&negative), sinLookup(&negative));
  EXPECT_EQ(cosSse(&halfPi), cosLookup(&halfPi));
}

// rsqrtFast gives negative infinity for both -1 and -0. sqrtFast of -1 is NaN and of 0 is exactly
// 0. The SSE2 forms are exact on 4, while the SSE ones are only within 1e-4 and 1e-5.
TEST(FastMath, Roots) {
  float four = 4.0f, minusOne = -1.0f, negZero = -0.0f, zero = 0.0f;
  EXPECT_NEAR(sqrtFast(&four), 2.0f, 2e-6);
  EXPECT_EQ(rsqrtFast(&minusOne), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(rsqrtFast(&negZero), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(sqrtFast(&minusOne)));
  EXPECT_EQ(sqrtFast(&zero), 0.0f);
  EXPECT_EQ(sqrtSse2(&four), 2.0f);
  EXPECT_EQ(rsqrtSse2(&four), 0.5f);
  EXPECT_NEAR(sqrtSse(&four), 2.0f, 1e-4);
  EXPECT_NEAR(rsqrtSse(&four), 0.5f, 1e-5);
  EXPECT_EQ(sqrtSse(&zero), 0.0f);
}

// atan2_fast takes y first, then x, as std::atan2 does. (1,1) lands exactly on table entry 256,
// the four axes give exact multiples of pi/2, and (0,0) gives 0.
TEST(FastMath, Atan2ByOctant) {
  const float pi = 3.1415927f, halfPi = 1.5707964f;
  EXPECT_EQ(atan2_fast(1, 1), g_atanTable[256]);
  EXPECT_NEAR(atan2_fast(1, 1), pi / 4, 1e-6);
  EXPECT_EQ(atan2_fast(0, 5), 0.0f);
  EXPECT_EQ(atan2_fast(5, 0), halfPi);
  EXPECT_EQ(atan2_fast(0, -5), pi);
  EXPECT_EQ(atan2_fast(-5, 0), -halfPi);
  EXPECT_EQ(atan2_fast(0, 0), 0.0f);
  // The grid steps 7 in y and 9 in x across -40..40 and skips only the origin, so every octant is
  // compared with std::atan2 within 0.01 radian.
  for (int y = -40; y <= 40; y += 7)
    for (int x = -40; x <= 40; x += 9)
      if (x || y) {
        EXPECT_NEAR(atan2_fast(y, x), std::atan2(double(y), double(x)), 0.01) << y << "," << x;
      }
}

// A zero second argument returns the first, as in gcd(7, 0) = 7.
TEST(FastMath, Gcd) {
  EXPECT_EQ(gcd(1920, 1080), 120);
  EXPECT_EQ(gcd(7, 0), 7);
  EXPECT_EQ(gcd(1280, 720), 80);
}
