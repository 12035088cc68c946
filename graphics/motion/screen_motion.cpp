// Quake waves and screen animations.
#include "graphics/motion/screen_motion.h"

#include "graphics/motion/easing.h"
#include "graphics/screen_transform.h"

namespace {

// The common part of both waves: 1 ended, 0 period over (or not begun), -1 go on with a.
int periodState(uint32_t now, uint32_t* start, uint32_t period, float* offset, int32_t* amplitude, int32_t* count,
                uint32_t* a) {
  if (now < *start) return 0;  // delayed: does not move yet
  *a = now - *start;
  // Here `a` is the time into the current period; while it is under the period the wave computes
  // the offset itself (-1 back to the caller).
  if (*a < period) return -1;
  *start += period;
  *offset = 0.0f;
  // A count of 1 marks the last period, so the quake ends; a count of 0 is never decremented and
  // repeats forever. For example, a count of 3 goes 3 -> 2 -> 1 over two periods and ends at the
  // third. Start moves on by a single period per call, so a clock several periods ahead catches up
  // over the following frames.
  if (*count == 1) {
    *amplitude = 0;
    return 1;
  }
  if (*count != 0) --*count;
  return 0;
}

int endQuake(float* offset, int32_t* amplitude) {
  *offset = 0.0f;
  *amplitude = 0;
  return 1;
}

int32_t asInt(uint32_t v) { return static_cast<int32_t>(v); }

// The in-out curve of the family of an in or out index, for the last return to rest.
int32_t inOutOf(int32_t easing) {
  // In indices -1..-10 and out indices 1..10 meet in 11..20: -3 and 3 both give 13. Any other
  // index is returned unchanged.
  if (easing >= -10 && easing <= -1) return 10 - easing;
  if (easing >= 1 && easing <= 10) return easing + 10;
  return easing;
}

}  // namespace

int quakeWaveBump(const uint32_t* now, uint32_t* start, uint32_t period, float* offset, int32_t* amplitude,
                  int32_t easing, int32_t* count) {
  const uint32_t half = period >> 1;
  // A period of 0 or 1 has no half to rise in.
  if (half == 0) return endQuake(offset, amplitude);
  uint32_t a = 0;
  const int state = periodState(*now, start, period, offset, amplitude, count, &a);
  if (state >= 0) return state;
  // With period 100 (half 50), a = 30 rises to 30/50 of the way, and a = 70 falls back along the
  // same curve from 30/50. A leftover millisecond of an odd period lands in the default case at
  // rest.
  switch (a / half) {
    case 0: *offset = tweenFloat(*amplitude, asInt(a), asInt(half), easing); break;
    case 1: *offset = tweenFloat(*amplitude, asInt(period - a), asInt(half), easing); break;
    default: *offset = 0.0f; break;
  }
  return 0;
}

int quakeWaveSwing(const uint32_t* now, uint32_t* start, uint32_t period, float* offset, int32_t* amplitude,
                   int32_t easing, int32_t* count) {
  const uint32_t q = period >> 2;
  // A period under 4 cannot hold four quarters.
  if (q == 0) return endQuake(offset, amplitude);
  uint32_t a = 0;
  const int state = periodState(*now, start, period, offset, amplitude, count, &a);
  if (state >= 0) return state;
  const int32_t r = asInt(a % q), quarter = asInt(q);
  const int32_t back = asInt(0u - static_cast<uint32_t>(*amplitude));  // wrapping: INT32_MIN has no negative
  // With period 400 (q 100), a = 250 is in the third quarter with r 50, halfway towards
  // -amplitude.
  switch (a / q) {
    case 0: *offset = tweenFloat(*amplitude, r, quarter, easing); break;
    case 1: *offset = tweenFloat(*amplitude, quarter - r, quarter, easing); break;
    case 2: *offset = tweenFloat(back, r, quarter, easing); break;
    case 3: {
      // Only the final period of a finite quake eases its last quarter in-out.
      const int32_t e = (*count == 1 && easing != 0) ? inOutOf(easing) : easing;
      *offset = tweenFloat(back, quarter - r, quarter, e);
      break;
    }
    case 4: *offset = 0.0f; break;
    default: break;  // period mod 4 beyond a quarter: the offset stays
  }
  return 0;
}

namespace {

using Wave = int (*)(const uint32_t*, uint32_t*, uint32_t, float*, int32_t*, int32_t, int32_t*);

int stepX(const uint32_t* now, Wave wave) {
  const int ended = wave(now, &g_quakeStartX, g_quakePeriodX, &g_quakeOffsetX, &g_quakeAmpX, g_quakeEaseX,
                         &g_quakeCountX);
  // Clearing the axis's function stops the frame update from calling the wave again.
  if (ended == 1) g_quakeFuncX = nullptr;
  return ended;
}

int stepY(const uint32_t* now, Wave wave) {
  const int ended = wave(now, &g_quakeStartY, g_quakePeriodY, &g_quakeOffsetY, &g_quakeAmpY, g_quakeEaseY,
                         &g_quakeCountY);
  if (ended == 1) g_quakeFuncY = nullptr;
  return ended;
}

}  // namespace

int stepQuakeXBump(const uint32_t* now) { return stepX(now, quakeWaveBump); }
int stepQuakeYBump(const uint32_t* now) { return stepY(now, quakeWaveBump); }
int stepQuakeXSwing(const uint32_t* now) { return stepX(now, quakeWaveSwing); }
int stepQuakeYSwing(const uint32_t* now) { return stepY(now, quakeWaveSwing); }

int stepScreenTween(const uint32_t* now, const uint32_t* start, const int32_t* duration, float* current,
                    const int32_t* startValue, int32_t* change, const int32_t* easing) {
  if (*now < *start) {
    *current = static_cast<float>(*startValue);
    return 0;
  }
  const uint32_t a = *now - *start;
  // A duration of 0 or less falls through to the end value at once. The end is start plus change
  // with wrapping, and the cleared change marks the animation as over. Every path returns 0.
  if (*duration > 0 && a < static_cast<uint32_t>(*duration)) {
    *current = tweenFloat(*change, asInt(a), *duration, *easing) + static_cast<float>(*startValue);
    return 0;
  }
  *current = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(*startValue) + static_cast<uint32_t>(*change)));
  *change = 0;
  return 0;
}
