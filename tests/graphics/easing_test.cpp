// The easing table against a single-precision reference written from the formulas, and
// against libm in double; the two tween helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/motion/easing.h"
#include "runtime/cpu.h"

namespace {

// ---- Reference: one switch per family, in / out written out, in-out and out-in built
// from the family's halves where the formulas say so. ----
float rs(float x) { return sin_simd(&x); }
// rs, rc and rq go through the same pointer-taking helpers from runtime/cpu.h. The bit-for-bit
// test can only pass if the reference rounds these functions the same way the table does.
float rc(float x) { return cos_simd(&x); }
float rq(float x) { return sqrt_simd(&x); }
// Computes 2^x in double and rounds once to float.
float p2(float x) { return (float)std::pow(2.0, (double)x); }

// Gives the in-curves for families 1 to 9, from start b by change c over t in [0, 1]; an unknown
// family gives 0. Bounce (10) goes through refInAny, which mirrors the out curve.
float refIn(int f, float t, float b, float c) {
  switch (f) {
    case 1: return c - c * rc(t * 1.5707964f) + b;
    case 2: return c * t * t + b;
    case 3: return c * t * t * t + b;
    case 4: return c * t * t * t * t + b;
    case 5: return c * t * t * t * t * t + b;
    // Without the t == 0 case, 2^-10 would leave b + c/1024 at the start.
    case 6: return t == 0.0f ? b : c * p2(10.0f * (t - 1.0f)) + b;
    case 7: return b - c * (rq(1.0f - t * t) - 1.0f);
    case 8: {
      if (t == 0.0f) return b;
      if (t == 1.0f) return b + c;
      // The elastic phase offset depends on the sign of c. This is why the positive-c phase in
      // dIn, p / pi^2, covers only c > 0, and why a negative change is not the mirror image of a
      // positive one.
      float s = c < 0.0f ? 0.3f / 4.0f : 0.3f / 9.869605f;
      return b - c * p2(10.0f * (t - 1.0f)) * rs((t - s) * 6.2831855f / 0.3f);
    }
    case 9: return c * t * t * (2.70158f * t - 1.70158f) + b;
  }
  return 0;
}

// Four parabolic arcs that split at 1/2.75, 2/2.75 and 2.5/2.75, as dOutBounce writes them. For
// example, x = 0.5 lands in the second arc: 7.5625 * 0.04545^2 + 0.75 = 0.765625, giving b +
// 0.765625c.
float refOutBounce(float x, float b, float c) {
  if (x < 0.36363637f) return c * 7.5625f * x * x + b;
  if (x < 0.72727275f) return c * (7.5625f * (x - 0.54545456f) * (x - 0.54545456f) + 0.75f) + b;
  if (x < 0.90909094f) return c * (7.5625f * (x - 0.8181818f) * (x - 0.8181818f) + 0.9375f) + b;
  return c * (7.5625f * (x - 0.95454544f) * (x - 0.95454544f) + 0.984375f) + b;
}

float refOut(int f, float t, float b, float c) {
  switch (f) {
    case 1: return c * rs(t * 1.5707964f) + b;
    case 2: return b - c * t * (t - 2.0f);
    case 3: return c * ((t - 1.0f) * (t - 1.0f) * (t - 1.0f) + 1.0f) + b;
    case 4: return b - c * ((t - 1.0f) * (t - 1.0f) * (t - 1.0f) * (t - 1.0f) - 1.0f);
    case 5: return c * ((t - 1.0f) * (t - 1.0f) * (t - 1.0f) * (t - 1.0f) * (t - 1.0f) + 1.0f) + b;
    // Without the t == 1 case, 1 - 2^-10 would stop short of b + c.
    case 6: return t == 1.0f ? b + c : c * (1.0f - p2(-10.0f * t)) + b;
    case 7: return c * rq(1.0f - (t - 1.0f) * (t - 1.0f)) + b;
    case 8: {
      if (t == 0.0f) return b;
      if (t == 1.0f) return b + c;
      float s = c < 0.0f ? 0.3f / 4.0f : 0.3f / 9.869605f;
      return c * p2(-10.0f * t) * rs((t - s) * 6.2831855f / 0.3f) + c + b;
    }
    case 9: return c * ((t - 1.0f) * (t - 1.0f) * (2.70158f * (t - 1.0f) + 1.70158f) + 1.0f) + b;
    case 10: return refOutBounce(t, b, c);
  }
  return 0;
}

// u = 2t picks the half. The first half uses u directly; the second uses w = u - 2, and h is half
// the change. For quad at t = 0.75: u = 1.5, so b - h * (0.5 * -1.5 - 1) = b + 0.875c.
float refInOut(int f, float t, float b, float c) {
  float u = 2.0f * t, h = c / 2.0f, w = u - 2.0f;
  switch (f) {
    case 1: return b - h * (rc(3.1415927f * t) - 1.0f);
    case 2: return u < 1.0f ? h * u * u + b : b - h * ((u - 1.0f) * (u - 3.0f) - 1.0f);
    case 3: return u < 1.0f ? h * u * u * u + b : h * (w * w * w + 2.0f) + b;
    case 4: return u < 1.0f ? h * u * u * u * u + b : b - h * (w * w * w * w - 2.0f);
    case 5: return u < 1.0f ? h * u * u * u * u * u + b : h * (w * w * w * w * w + 2.0f) + b;
    case 6:
      if (t == 0.0f) return b;
      if (t == 1.0f) return b + c;
      return u < 1.0f ? h * p2(10.0f * (u - 1.0f)) + b : h * (2.0f - p2(-10.0f * (u - 1.0f))) + b;
    case 7: return u < 1.0f ? b - h * (rq(1.0f - u * u) - 1.0f) : h * (rq(1.0f - w * w) + 1.0f) + b;
    case 8: {
      if (t == 0.0f) return b;
      if (t == 1.0f) return b + c;
      // In-out elastic uses a period of 0.45 instead of the 0.3 used by the in and out curves.
      float s = c < 0.0f ? 0.45f / 4.0f : 0.45f / 9.869605f;
      if (u < 1.0f) return b - 0.5f * c * p2(10.0f * (u - 1.0f)) * rs((u - s) * 6.2831855f / 0.45f);
      return b + c + 0.5f * c * p2(-10.0f * (u - 1.0f)) * rs((u - s) * 6.2831855f / 0.45f);
    }
    case 9:
      return u < 1.0f ? h * u * u * (3.5949094f * u - 2.5949094f) + b
                      : h * (w * w * (3.5949094f * w + 2.5949094f) + 2.0f) + b;
    // The first half is the out-bounce flipped over u, measured down from h. The second half is
    // the plain out-bounce starting at the midpoint b + h.
    case 10: return u < 1.0f ? h - refOutBounce(1.0f - u, 0.0f, h) + b : refOutBounce(u - 1.0f, b + h, h);
  }
  return 0;
}

float refInAny(int f, float t, float b, float c) {
  // In-bounce is the change minus the out-bounce read backwards from 1 - t.
  return f == 10 ? c - refOutBounce(1.0f - t, 0.0f, c) + b : refIn(f, t, b, c);
}

// This maps a table index to a curve. 0 is linear, 1..10 are out, -1..-10 are in, and 11..20 are
// in-out of family index - 10. -11..-20 are out-in: out over the first half with half the change,
// then in from b + h. For index -18 at t = 0.5: f = 8, so refInAny(8, 0, 60, 50) returns 60.
float reference(int index, float t, float b, float c) {
  if (index == 0) return t * c + b;
  if (index >= 1 && index <= 10) return refOut(index, t, b, c);
  if (index <= -1 && index >= -10) return refInAny(-index, t, b, c);
  if (index >= 11) return refInOut(index - 10, t, b, c);
  int f = -index - 10;
  float h = c / 2.0f;
  return t < 0.5f ? refOut(f, 2.0f * t, b, h) : refInAny(f, 2.0f * t - 1.0f, b + h, h);
}

// ---- The same curves in double with libm, for closeness. ----
double dOutBounce(double x) {
  // This is the same bounce in double with the breakpoints written as fractions of 2.75,
  // normalised to b 0 and c 1.
  if (x < 1 / 2.75) return 7.5625 * x * x;
  if (x < 2 / 2.75) return 7.5625 * (x - 1.5 / 2.75) * (x - 1.5 / 2.75) + 0.75;
  if (x < 2.5 / 2.75) return 7.5625 * (x - 2.25 / 2.75) * (x - 2.25 / 2.75) + 0.9375;
  return 7.5625 * (x - 2.625 / 2.75) * (x - 2.625 / 2.75) + 0.984375;
}
// Normalised in and out curves of a family (b 0, c 1), elastic with the c >= 0 phase.
double dIn(int f, double t, double p = 0.3) {
  switch (f) {
    case 1: return 1 - std::cos(t * M_PI / 2);
    case 2: return t * t;
    case 3: return t * t * t;
    case 4: return t * t * t * t;
    case 5: return t * t * t * t * t;
    case 6: return t == 0 ? 0 : std::pow(2, 10 * (t - 1));
    case 7: return 1 - std::sqrt(1 - t * t);
    case 8: return t == 0 ? 0 : t == 1 ? 1 : -std::pow(2, 10 * (t - 1)) * std::sin((t - p / (M_PI * M_PI)) * 2 * M_PI / p);
    case 9: return t * t * (2.70158 * t - 1.70158);
    case 10: return 1 - dOutBounce(1 - t);
  }
  return 0;
}
// Elastic, bounce, sine, circ, expo and back are written out in full. Quad to quint come from the
// symmetry 1 - in(1 - t).
double dOut(int f, double t) {
  if (f == 8) return t == 0 ? 0 : t == 1 ? 1 : std::pow(2, -10 * t) * std::sin((t - 0.3 / (M_PI * M_PI)) * 2 * M_PI / 0.3) + 1;
  if (f == 10) return dOutBounce(t);
  if (f == 1) return std::sin(t * M_PI / 2);
  if (f == 7) return std::sqrt(1 - (t - 1) * (t - 1));
  if (f == 6) return t == 1 ? 1 : 1 - std::pow(2, -10 * t);
  if (f == 9) return (t - 1) * (t - 1) * (2.70158 * (t - 1) + 1.70158) + 1;
  return 1 - dIn(f, 1 - t);
}
// Sine, elastic and back have their own in-out formulas. Expo only pins its end points, then
// breaks out to the general half-and-half form used by the remaining families.
double dInOut(int f, double t) {
  double u = 2 * t;
  switch (f) {
    case 1: return -0.5 * (std::cos(M_PI * t) - 1);
    case 6: if (t == 0 || t == 1) return t; break;
    case 8:
      if (t == 0 || t == 1) return t;
      if (u < 1) return -0.5 * std::pow(2, 10 * (u - 1)) * std::sin((u - 0.45 / (M_PI * M_PI)) * 2 * M_PI / 0.45);
      return 1 + 0.5 * std::pow(2, -10 * (u - 1)) * std::sin((u - 0.45 / (M_PI * M_PI)) * 2 * M_PI / 0.45);
    case 9:
      if (u < 1) return 0.5 * u * u * (3.5949094 * u - 2.5949094);
      return 0.5 * ((u - 2) * (u - 2) * (3.5949094 * (u - 2) + 2.5949094) + 2);
  }
  return u < 1 ? 0.5 * dIn(f, u) : 0.5 + 0.5 * dOut(f, u - 1);
}
// Follows the same index mapping as reference, but in double and normalised, so the caller scales
// the result by c and adds b.
double dCurve(int index, double t) {
  if (index == 0) return t;
  if (index >= 1 && index <= 10) return dOut(index, t);
  if (index <= -1 && index >= -10) return dIn(-index, t);
  if (index >= 11) return dInOut(index - 10, t);
  int f = -index - 10;
  return t < 0.5 ? 0.5 * dOut(f, 2 * t) : 0.5 + 0.5 * dIn(f, 2 * t - 1);
}

// The quarter and tenth grid adds both neighbouring floats around each listed branch point. The
// largest float below 1 and the smallest positive subnormal test the exact end checks such as t ==
// 0 and t == 1.
std::vector<float> sampleTimes() {
  std::vector<float> ts = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.1f, 0.3f, 0.6f, 0.9f};
  // Both sides of every branch point.
  for (float p : {0.5f, 0.36363637f, 0.72727275f, 0.90909094f, 0.18181819f, 0.6818182f, 0.95454544f}) {
    ts.push_back(std::nextafter(p, 0.0f));
    ts.push_back(p);
    ts.push_back(std::nextafter(p, 1.0f));
  }
  ts.push_back(std::nextafter(1.0f, 0.0f));
  ts.push_back(std::nextafter(0.0f, 1.0f));
  return ts;
}

// Comparing raw bits also tells -0 from +0, which EXPECT_EQ on floats would treat as equal.
uint32_t bits(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return u;
}

// Every index from -20 to 20 is checked at every sample time and every change. The match with the
// float reference must be exact. The libm check allows 1e-4 of the change, so 0.0255 for c = 255,
// and runs only for positive changes.
TEST(Easing, EveryIndexMatchesTheReferenceBitForBitAndLibmClosely) {
  resetCpuSlots();
  const float changes[] = {100.0f, -100.0f, 255.0f};
  for (int index = -20; index <= 20; ++index) {
    for (float t : sampleTimes()) {
      for (float c : changes) {
        const float got = easingTable[index](t, 10.0f, c);
        const float want = reference(index, t, 10.0f, c);
        EXPECT_EQ(bits(got), bits(want)) << "index " << index << " t " << t << " c " << c << ": " << got << " vs "
                                         << want;
        if (c > 0.0f) {  // the libm curves carry the phase of a positive change
          const double exact = 10.0 + c * dCurve(index, t);
          EXPECT_NEAR(got, exact, 1e-4 * c) << "index " << index << " t " << t;
        }
      }
    }
  }
}

TEST(Easing, NamedCases) {
  resetCpuSlots();
  // Linear: 0.25 * 100 + 10 = 35.
  EXPECT_EQ(easingTable[0](0.25f, 10.0f, 100.0f), 35.0f);
  // Out-quad at 0.5: 10 - 100 * 0.5 * -1.5 = 85, while in-quad below gives 10 + 25.
  EXPECT_EQ(easingTable[2](0.5f, 10.0f, 100.0f), 10.0f + 0.75f * 100.0f);
  EXPECT_EQ(easingTable[-2](0.5f, 10.0f, 100.0f), 10.0f + 0.25f * 100.0f);
  EXPECT_EQ(easingTable[6](1.0f, 3.5f, 7.25f), 3.5f + 7.25f);
  EXPECT_EQ(easingTable[-6](0.0f, 3.5f, 7.25f), 3.5f);
  // Out-back overshoots. At t = 0.7: 0.09 * (2.70158 * -0.3 + 1.70158) + 1 ≈ 1.080, so about 108.
  EXPECT_GT(easingTable[9](0.7f, 0.0f, 100.0f), 100.0f);
  EXPECT_EQ(easingTable[9](1.0f, 0.0f, 100.0f), 100.0f);
  // Bounce: just below 1/2.75 the first arc (near c), at it the second arc's start (0.75 c + ...).
  const float before = easingTable[10](std::nextafter(0.36363637f, 0.0f), 0.0f, 100.0f);
  const float at = easingTable[10](0.36363637f, 0.0f, 100.0f);
  EXPECT_NEAR(before, 100.0f, 0.01f);
  // At exactly 1/2.75 the second arc is taken. The expected value is that arc's expression in
  // float, not the 100 reached just below.
  EXPECT_EQ(at, 100.0f * (7.5625f * (0.36363637f - 0.54545456f) * (0.36363637f - 0.54545456f) + 0.75f));
  // Out-in elastic at the midpoint starts the in-half at t = 0, which returns b + h = 10 + 50.
  EXPECT_EQ(easingTable[-18](0.5f, 10.0f, 100.0f), 60.0f);
  // The elastic phase depends on the sign: -c is not the mirror image of c.
  EXPECT_NE(easingTable[8](0.2f, 0.0f, 100.0f), -easingTable[8](0.2f, 0.0f, -100.0f));
}

TEST(Easing, Tweens) {
  // As these cases use them, the arguments are change, elapsed, duration and index. 255 * 999 /
  // 1000 = 254.745, which tweenInt truncates to 254.
  EXPECT_EQ(tweenInt(255, 999, 1000, 0), 254);
  EXPECT_EQ(tweenFloat(255, 999, 1000, 0), 254.745f);
  // -255 * 1 / 1000 = -0.255 truncates toward zero, to 0.
  EXPECT_EQ(tweenInt(-255, 1, 1000, 0), 0);
  EXPECT_EQ(tweenInt(-255, 999, 1000, 0), -254);
  // Eased values truncate toward zero.
  EXPECT_EQ(tweenInt(100, 500, 1000, 2), 75);
  EXPECT_EQ(tweenInt(-100, 500, 1000, -2), -25);
  // Faults: an index out of range is linear; no division by a duration of 0 or less.
  EXPECT_EQ(tweenInt(255, 500, 1000, 21), 127);
  EXPECT_EQ(tweenFloat(255, 500, 1000, -99), 127.5f);
  EXPECT_EQ(easingFunction(21), easingTable[0]);
  EXPECT_EQ(easingFunction(-20), easingTable[-20]);
  // With a duration of 0 or less, the whole change comes back (40) without dividing.
  EXPECT_EQ(tweenInt(40, -5, 0, 3), 40);
  EXPECT_EQ(tweenFloat(40, 5, -1, 0), 40.0f);
  // The 32-bit product wraps as two's complement: 70000 * 70000 = 605032704 (mod 2^32).
  EXPECT_EQ(tweenInt(70000, 70000, 1, 0), 605032704);
  // Saturation and NaN.
  EXPECT_EQ(saturatingFloatToInt(3e9f), INT32_MAX);
  EXPECT_EQ(saturatingFloatToInt(-3e9f), INT32_MIN);
  // NaN gives 0. -2.9 truncates toward zero, to -2.
  EXPECT_EQ(saturatingFloatToInt(std::nanf("")), 0);
  EXPECT_EQ(saturatingFloatToInt(-2.9f), -2);
}

}  // namespace
