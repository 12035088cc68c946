// The easing table. Built with -ffp-contract=off: every product and sum is rounded to
// single precision as written, so the curves give the same bits on every build.
#include "graphics/motion/easing.h"

#include <cmath>

#include "runtime/cpu.h"

namespace {

// Single-precision pi values; kPiSquared is used only by elasticPhase, and the sine curves use
// kHalfPi and kPi so that t = 1 lands on a quarter or half turn.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kPiSquared = 9.869605f;
// Each second constant is the first plus one (1.70158 + 1 = 2.70158), so c·t²·(k1·t − k) is 0 at t
// = 0 and exactly c at t = 1.
constexpr float kBack = 1.70158f, kBack1 = 2.70158f;
constexpr float kBackInOut = 2.5949094f, kBackInOut1 = 3.5949094f;

// Each runtime routine takes a pointer, so each wrapper hands over the address of its own copy of
// x and returns one float.
float sinf1(float x) { return sin_simd(&x); }
float cosf1(float x) { return cos_simd(&x); }
float sqrtf1(float x) { return sqrt_simd(&x); }
// The power is taken in double and rounded once to float; pow2(-10) is about 0.000977, so without
// their end checks the expo curves would give b + 0.000977·c at t = 0 rather than b.
float pow2(float x) { return static_cast<float>(std::pow(2.0, static_cast<double>(x))); }

// t = 0.25, b = 10, c = 40 gives 20.
float linear(float t, float b, float c) { return t * c + b; }

// Sine.
float inSine(float t, float b, float c) { return c - c * cosf1(t * kHalfPi) + b; }
float outSine(float t, float b, float c) { return c * sinf1(t * kHalfPi) + b; }
// At t = 0 the cosine is 1 and the result is b; at t = 1 it is −1 and the result is b − c/2·(−2) =
// b + c.
float inOutSine(float t, float b, float c) { return b - c / 2.0f * (cosf1(kPi * t) - 1.0f); }

// Quad.
float inQuad(float t, float b, float c) { return c * t * t + b; }
float outQuad(float t, float b, float c) { return b - c * t * (t - 2.0f); }
// The in-out curves run the in curve on u = 2t with half the change, then mirror it; for example t
// = 0.75 gives u = 1.5, (0.5)(−1.5) − 1 = −1.75, so b + 0.875c.
float inOutQuad(float t, float b, float c) {
  const float u = t * 2.0f, h = c / 2.0f;
  if (u < 1.0f) return h * u * u + b;
  return b - h * ((u - 1.0f) * (u - 3.0f) - 1.0f);
}

// Cubic.
float inCubic(float t, float b, float c) { return c * t * t * t + b; }
// w runs from −1 to 0, so w³ + 1 runs from 0 to 1.
float outCubic(float t, float b, float c) {
  const float w = t - 1.0f;
  return c * (w * w * w + 1.0f) + b;
}
float inOutCubic(float t, float b, float c) {
  const float u = t * 2.0f, h = c / 2.0f;
  if (u < 1.0f) return h * u * u * u + b;
  const float w = u - 2.0f;
  return h * (w * w * w + 2.0f) + b;
}

// Quart.
float inQuart(float t, float b, float c) { return c * t * t * t * t + b; }
// w⁴ is never negative, so the out curve is written as b − c(w⁴ − 1): b at t = 0, b + c at t = 1.
float outQuart(float t, float b, float c) {
  const float w = t - 1.0f;
  return b - c * (w * w * w * w - 1.0f);
}
float inOutQuart(float t, float b, float c) {
  const float u = t * 2.0f, h = c / 2.0f;
  if (u < 1.0f) return h * u * u * u * u + b;
  const float w = u - 2.0f;
  // w = u − 2 runs from −1 to 0, so w⁴ − 2 goes from −1 to −2 and the result goes from b + h to b
  // + c.
  return b - h * (w * w * w * w - 2.0f);
}

// Quint.
float inQuint(float t, float b, float c) { return c * t * t * t * t * t + b; }
float outQuint(float t, float b, float c) {
  const float w = t - 1.0f;
  return c * (w * w * w * w * w + 1.0f) + b;
}
float inOutQuint(float t, float b, float c) {
  const float u = t * 2.0f, h = c / 2.0f;
  if (u < 1.0f) return h * u * u * u * u * u + b;
  const float w = u - 2.0f;
  return h * (w * w * w * w * w + 2.0f) + b;
}

// Expo: exact ends.
float inExpo(float t, float b, float c) {
  if (t == 0.0f) return b;
  return c * pow2(10.0f * (t - 1.0f)) + b;
}
float outExpo(float t, float b, float c) {
  if (t == 1.0f) return b + c;
  return c * (1.0f - pow2(-10.0f * t)) + b;
}
// Both halves meet at t = 0.5: u = 1 gives h·(2 − pow2(0)) + b = b + h.
float inOutExpo(float t, float b, float c) {
  if (t == 0.0f) return b;
  if (t == 1.0f) return b + c;
  const float u = t * 2.0f, h = c / 2.0f;
  if (u < 1.0f) return h * pow2(10.0f * (u - 1.0f)) + b;
  return h * (2.0f - pow2(-10.0f * (u - 1.0f))) + b;
}

// Circ.
float inCirc(float t, float b, float c) { return b - c * (sqrtf1(1.0f - t * t) - 1.0f); }
float outCirc(float t, float b, float c) {
  const float w = t - 1.0f;
  return c * sqrtf1(1.0f - w * w) + b;
}
float inOutCirc(float t, float b, float c) {
  const float u = t * 2.0f, h = c / 2.0f;
  if (u < 1.0f) return b - h * (sqrtf1(1.0f - u * u) - 1.0f);
  const float w = u - 2.0f;
  return h * (sqrtf1(1.0f - w * w) + 1.0f) + b;
}

// Elastic: the phase depends on the sign of the change, and the sine takes t itself.
float elasticPhase(float p, float c) { return c < 0.0f ? p / 4.0f : p / kPiSquared; }
float inElastic(float t, float b, float c) {
  if (t == 0.0f) return b;
  if (t == 1.0f) return b + c;
  const float s = elasticPhase(0.3f, c);
  // The amplitude grows from pow2(−10) to 1; one sine cycle spans 0.3 of t.
  return b - c * pow2(10.0f * (t - 1.0f)) * sinf1((t - s) * kTwoPi / 0.3f);
}
float outElastic(float t, float b, float c) {
  if (t == 0.0f) return b;
  if (t == 1.0f) return b + c;
  const float s = elasticPhase(0.3f, c);
  // Adding c + b makes the decaying oscillation settle on the end value.
  return c * pow2(-10.0f * t) * sinf1((t - s) * kTwoPi / 0.3f) + c + b;
}
float inOutElastic(float t, float b, float c) {
  if (t == 0.0f) return b;
  if (t == 1.0f) return b + c;
  const float s = elasticPhase(0.45f, c);
  const float u = t * 2.0f;
  // Period 0.45 in u; the amplitude is scaled by 0.5·c rather than h, and the sine takes u itself,
  // not u − 1.
  if (u < 1.0f) return b - 0.5f * c * pow2(10.0f * (u - 1.0f)) * sinf1((u - s) * kTwoPi / 0.45f);
  return b + c + 0.5f * c * pow2(-10.0f * (u - 1.0f)) * sinf1((u - s) * kTwoPi / 0.45f);
}

// Back: overshoots.
float inBack(float t, float b, float c) { return c * t * t * (kBack1 * t - kBack) + b; }
float outBack(float t, float b, float c) {
  const float w = t - 1.0f;
  return c * (w * w * (kBack1 * w + kBack) + 1.0f) + b;
}
float inOutBack(float t, float b, float c) {
  const float u = t * 2.0f, h = c / 2.0f;
  if (u < 1.0f) return h * u * u * (kBackInOut1 * u - kBackInOut) + b;
  const float w = u - 2.0f;
  return h * (w * w * (kBackInOut1 * w + kBackInOut) + 2.0f) + b;
}

// Bounce: four arcs, switching at 1/2.75, 2/2.75 and 2.5/2.75 (strictly below).
float outBounce(float t, float b, float c) {
  // 7.5625 · 0.36363637² ≈ 1.0, so the first arc reaches c at its threshold; each later arc is
  // centred midway between its thresholds ((0.3636 + 0.7273) / 2 = 0.5454) with its low point at
  // 0.75, 0.9375 and then 0.984375 of c.
  if (t < 0.36363637f) return c * 7.5625f * t * t + b;
  if (t < 0.72727275f) {
    const float w = t - 0.54545456f;
    return c * (7.5625f * w * w + 0.75f) + b;
  }
  if (t < 0.90909094f) {
    const float w = t - 0.8181818f;
    return c * (7.5625f * w * w + 0.9375f) + b;
  }
  const float w = t - 0.95454544f;
  return c * (7.5625f * w * w + 0.984375f) + b;
}
// Mirrored in time and value: outBounce of 1 − t with start 0, subtracted from c.
float inBounce(float t, float b, float c) { return c - outBounce(1.0f - t, 0.0f, c) + b; }
float inOutBounce(float t, float b, float c) {
  const float u = t * 2.0f, h = c / 2.0f;
  if (u < 1.0f) return h - outBounce(1.0f - u, 0.0f, h) + b;
  // The second half is a plain out-bounce starting from the midpoint b + h.
  return outBounce(u - 1.0f, b + h, h);
}

// Out on the first half, in on the second.
template <EasingFunction Out, EasingFunction In>
float outIn(float t, float b, float c) {
  // t = 0.25 runs Out(0.5, b, h); t = 0.75 runs In(0.5, b + h, h); at t = 0.5 In starts from 0, so
  // the result is b + h.
  const float h = c / 2.0f;
  if (t < 0.5f) return Out(t * 2.0f, b, h);
  return In(t * 2.0f - 1.0f, b + h, h);
}

// The entries are in index order, so entry k + 20 is curve k, and within each group the families
// are in the same order, so −k is the in curve matching out curve k.
constexpr EasingFunction kTable[41] = {
    // -20 .. -11: out-in, bounce down to sine.
    outIn<outBounce, inBounce>, outIn<outBack, inBack>, outIn<outElastic, inElastic>, outIn<outCirc, inCirc>,
    outIn<outExpo, inExpo>, outIn<outQuint, inQuint>, outIn<outQuart, inQuart>, outIn<outCubic, inCubic>,
    outIn<outQuad, inQuad>, outIn<outSine, inSine>,
    // -10 .. -1: in.
    inBounce, inBack, inElastic, inCirc, inExpo, inQuint, inQuart, inCubic, inQuad, inSine,
    // 0.
    linear,
    // 1 .. 10: out.
    outSine, outQuad, outCubic, outQuart, outQuint, outExpo, outCirc, outElastic, outBack, outBounce,
    // 11 .. 20: in-out.
    inOutSine, inOutQuad, inOutCubic, inOutQuart, inOutQuint, inOutExpo, inOutCirc, inOutElastic, inOutBack,
    inOutBounce};

}  // namespace

// easingTable[-20] is kTable[0] and easingTable[20] is kTable[40]; any other index reads outside
// the array.
const EasingFunction* const easingTable = kTable + 20;

EasingFunction easingFunction(int32_t index) {
  // 5 gives outQuint; 21 or −21 gives linear.
  return (index < kEasingMin || index > kEasingMax) ? linear : easingTable[index];
}
