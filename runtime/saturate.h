// Conversions to 32-bit integers that are defined for every value a save or a script can
// give: a value in range is what a cast gives, one beyond the range is held at its end.
#pragma once
#include <cmath>
#include <cstdint>

// Float to int truncating toward zero, saturated at the int range, NaN -> 0.
inline int32_t saturatingFloatToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The same for a double.
inline int32_t saturatingDoubleToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

inline int32_t saturatingInt(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
