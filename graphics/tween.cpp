// Tween helpers of the transitions and screen animations.
#include "graphics/tween.h"

// While this is null, every tween is linear.
const EasingFunction* g_easingCurves = nullptr;

namespace {

// Easing 0, or any value outside -20 to 20, means linear. Negative values index below the pointer.
bool eased(int easing) { return easing != 0 && easing >= -20 && easing <= 20 && g_easingCurves; }

}  // namespace

float tweenFloat(int32_t change, int32_t elapsed, int32_t duration, int easing) {
  // A zero duration gives the whole change at once, before any division by zero.
  if (duration == 0) return static_cast<float>(change);
  if (!eased(easing)) {
    // The product wraps as a 32-bit int would; computed unsigned to stay defined.
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(change) * static_cast<uint32_t>(elapsed));
    return static_cast<float>(product) / static_cast<float>(duration);
  }
  // t is elapsed over duration. The curve gets a start of 0 and the full change.
  const float t = static_cast<float>(elapsed) / static_cast<float>(duration);
  return g_easingCurves[easing](t, 0.0f, static_cast<float>(change));
}

int tweenInt(int32_t change, int32_t elapsed, int32_t duration, int easing) {
  if (duration == 0) return change;
  if (!eased(easing)) {
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(change) * static_cast<uint32_t>(elapsed));
    // INT32_MIN / -1 would overflow, so it is returned unchanged.
    if (duration == -1 && product == INT32_MIN) return product;
    return product / duration;
  }
  // The eased float result is truncated toward zero.
  return static_cast<int>(tweenFloat(change, elapsed, duration, easing));
}
