// The quake waves and the screen-animation step that the per-frame update runs.
#pragma once
#include <cstdint>

// One wave step at `now` of a quake whose current period began at `start`: writes the
// displacement into offset; at the end of a period moves start on by one period and
// counts it. Returns 1 when the last period has just ended (amplitude then 0). A period
// too short to be cut into its segments ends the quake at once.
// Bump: one-sided, 0 -> +amplitude -> 0 per period.
int quakeWaveBump(const uint32_t* now, uint32_t* start, uint32_t period, float* offset, int32_t* amplitude,
                  int32_t easing, int32_t* count);
// Swing: two-sided, 0 -> +a -> 0 -> -a -> 0; the last return to rest of a finite quake
// eases in-out.
int quakeWaveSwing(const uint32_t* now, uint32_t* start, uint32_t period, float* offset, int32_t* amplitude,
                   int32_t easing, int32_t* count);
// The screen quake steps of each axis (g_quakeFuncX / g_quakeFuncY); they clear their
// axis's step function once the wave has ended.
int stepQuakeXBump(const uint32_t* now);
int stepQuakeYBump(const uint32_t* now);
int stepQuakeXSwing(const uint32_t* now);
int stepQuakeYSwing(const uint32_t* now);
// One screen-animation step: the start value while the start lies ahead, the eased value
// inside the duration, else the end value with the change cleared (animation over).
int stepScreenTween(const uint32_t* now, const uint32_t* start, const int32_t* duration, float* current,
                    const int32_t* startValue, int32_t* change, const int32_t* easing);

// Steps 2-8 of the per-frame update at `now`: screen quakes and animations, the redraw
// flags they cause, sprite quakes, and the twelve motion maps.
void stepFrameMotions(uint32_t now);
