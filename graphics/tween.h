// One step of a timed change: the value reached after `elapsed` of `duration`
// milliseconds for a total change of `change`, along the curve of an easing index
// (-20 to 20; 0 linear). Callers interpolate only while 0 <= elapsed < duration and add
// the start value themselves.
#pragma once
#include <cstdint>

// The curves other than the linear one: (t, start, change) -> value, indexed -20..20
// through the centre entry. Null until the easing table is installed; the helpers then
// treat every index as linear.
using EasingFunction = float (*)(float t, float b, float c);
extern const EasingFunction* g_easingCurves;

float tweenFloat(int32_t change, int32_t elapsed, int32_t duration, int easing);
int tweenInt(int32_t change, int32_t elapsed, int32_t duration, int easing);
