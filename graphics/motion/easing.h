// The 41 easing curves every timed change uses, indexed -20..20 through the centre entry:
// 0 linear; k = 1..10 the out curve of family k (sine, quad, cubic, quart, quint, expo,
// circ, elastic, back, bounce); -k its in curve; 10 + k in-out; -(10 + k) out-in.
// Single precision throughout (the file is built without fused multiply-adds); sine,
// cosine and square root come from the runtime's sin_simd, cos_simd and sqrt_simd, and
// powers of two are taken in double.
#pragma once
#include <cmath>
#include <cstdint>

#include "runtime/saturate.h"

// (t normalised time, b start, c change) -> value; b at t = 0, b + c at t = 1.
using EasingFunction = float (*)(float t, float b, float c);

constexpr int kEasingMin = -20, kEasingMax = 20;
// Entry i for i in -20..20 (unchecked).
extern const EasingFunction* const easingTable;

// The curve of an index; an index outside -20..20 gives the linear curve.
EasingFunction easingFunction(int32_t index);

// change * elapsed as 32-bit two's complement, without signed overflow.
inline int32_t wrappedTweenProduct(int32_t change, int32_t elapsed) {
  return static_cast<int32_t>(static_cast<uint32_t>(change) * static_cast<uint32_t>(elapsed));
}

// The change reached after `elapsed` of `duration` ms (the caller adds the start):
// easing 0 is change * elapsed / duration (32-bit product, wrapping); otherwise the curve
// at t = elapsed / duration. A duration of 0 or less gives the whole change.
inline float tweenFloat(int32_t change, int32_t elapsed, int32_t duration, int32_t easing) {
  if (duration <= 0) return static_cast<float>(change);
  if (easing == 0 || easing < kEasingMin || easing > kEasingMax)
    return static_cast<float>(wrappedTweenProduct(change, elapsed)) / static_cast<float>(duration);
  const float t = static_cast<float>(elapsed) / static_cast<float>(duration);
  return easingTable[easing](t, 0.0f, static_cast<float>(change));
}

// The same as an integer: linear in integer arithmetic truncating toward zero, eased
// values truncated toward zero and saturated; NaN gives 0.
inline int32_t tweenInt(int32_t change, int32_t elapsed, int32_t duration, int32_t easing) {
  if (duration <= 0) return change;
  if (easing == 0 || easing < kEasingMin || easing > kEasingMax)
    return wrappedTweenProduct(change, elapsed) / duration;
  return saturatingFloatToInt(tweenFloat(change, elapsed, duration, easing));
}
