// The 41 easing curves every timed change uses, indexed -20..20 through the centre entry:
// 0 linear; k = 1..10 the out curve of family k (sine, quad, cubic, quart, quint, expo,
// circ, elastic, back, bounce); -k its in curve; 10 + k in-out; -(10 + k) out-in.
// Single precision throughout (the file is built without fused multiply-adds); sine,
// cosine and square root come from the runtime's sin_simd, cos_simd and sqrt_simd, and
// powers of two are taken in double.
#pragma once
#include <cstdint>

// (t normalised time, b start, c change) -> value; b at t = 0, b + c at t = 1.
using EasingFunction = float (*)(float t, float b, float c);

constexpr int kEasingMin = -20, kEasingMax = 20;
// Entry i for i in -20..20 (unchecked).
extern const EasingFunction* const easingTable;

// The curve of an index; an index outside -20..20 gives the linear curve.
EasingFunction easingFunction(int32_t index);

// The change reached after `elapsed` of `duration` ms (the caller adds the start):
// easing 0 is change * elapsed / duration (32-bit product, wrapping); otherwise the curve
// at t = elapsed / duration. A duration of 0 or less gives the whole change.
float tweenFloat(int32_t change, int32_t elapsed, int32_t duration, int32_t easing);
// The same as an integer: linear in integer arithmetic truncating toward zero, eased
// values truncated toward zero and saturated; NaN gives 0.
int32_t tweenInt(int32_t change, int32_t elapsed, int32_t duration, int32_t easing);
// Float to int truncating toward zero, saturated at the int range, NaN -> 0.
int32_t saturatingFloatToInt(float v);
