// Screen animation, quake and motion-blur commands.
#include "graphics/commands/screen_commands.h"

#include <initializer_list>

#include "graphics/motion/screen_motion.h"
#include "graphics/screen_transform.h"
#include "graphics/sprites/sprites.h"
#include "graphics/transitions/transition_tables.h"
#include "graphics/transitions/fade_mosaic.h"
#include "platform/clock.h"
#include "script/script.h"

namespace {

// One animated axis of the screen transform.
struct ScreenAxis {
  float* value;  // [2], entry g_screenBuf shown
  int32_t* start;
  int32_t* change;
  int32_t* easing;
  uint32_t* time;
  int32_t* duration;
};
// Each axis ties a shown value pair to its tween state; X and Y share the XY easing, time and
// duration arrays, and W and H share the WH ones.
const ScreenAxis kAxisX{g_screenX, &g_screenTweenStartX, &g_screenTweenDeltaX, &g_screenTweenEaseXY[0],
                        &g_screenTweenTimeXY[0], &g_screenTweenDurXY[0]};
const ScreenAxis kAxisY{g_screenY, &g_screenTweenStartY, &g_screenTweenDeltaY, &g_screenTweenEaseXY[1],
                        &g_screenTweenTimeXY[1], &g_screenTweenDurXY[1]};
const ScreenAxis kAxisW{g_screenW, &g_screenTweenStartW, &g_screenTweenDeltaW, &g_screenTweenEaseWH[0],
                        &g_screenTweenTimeWH[0], &g_screenTweenDurWH[0]};
const ScreenAxis kAxisH{g_screenH, &g_screenTweenStartH, &g_screenTweenDeltaH, &g_screenTweenEaseWH[1],
                        &g_screenTweenTimeWH[1], &g_screenTweenDurWH[1]};

// Animates the axes to their targets (arguments 1..count), with duration, easing and
// delay in the arguments after them.
void animate(void* vm, const char* name, std::initializer_list<const ScreenAxis*> axes) {
  setCommandName(name);
  const int count = static_cast<int>(axes.size());
  // Targets are arguments 1..count, so duration, easing and delay follow at count+1..count+3; for
  // example, sc_xy reads duration from 3, easing from 4 and delay from 5.
  const int32_t duration = argInt(vm, count + 1), easing = argInt(vm, count + 2);
  bool still = true;
  int i = 0;
  for (const ScreenAxis* a : axes) {
    const int32_t target = argInt(vm, ++i);
    *a->easing = easing;
    // A running animation continues from its target, not from where it has got to.
    const int32_t start =
        *a->change != 0 ? *a->start + *a->change : static_cast<int32_t>(a->value[g_screenBuf & 1]);
    *a->start = start;
    *a->change = target - start;
    // still stays true only if every axis already sits at its target.
    if (target != start) still = false;
  }
  // Jump mode writes each target into both buffers and zeroes every change, so nothing animates.
  if (g_jumpMode != 0) {
    i = 0;
    for (const ScreenAxis* a : axes) {
      *a->change = 0;
      a->value[0] = a->value[1] = static_cast<float>(argInt(vm, ++i));
    }
    return;
  }
  // Durations under 10 ms, or no change at all, write the target into the buffer not shown, and
  // every grouped sprite without the kSpriteWindowLayer flag is marked for placement.
  if (duration < 10 || still) {
    i = 0;
    for (const ScreenAxis* a : axes) {
      *a->change = 0;
      a->value[(g_screenBuf & 1) ^ 1] = static_cast<float>(argInt(vm, ++i));
    }
    requestSpritePlacement(kSpriteWindowLayer);
    return;
  }
  // The start time is now plus the delay argument, so the tween waits that many milliseconds;
  // start and change were already set above.
  const uint32_t startTime = static_cast<uint32_t>(argInt(vm, count + 3)) + timeGetTime();
  for (const ScreenAxis* a : axes) {
    *a->duration = duration;
    *a->time = startTime;
  }
}

void quake(void* vm, const char* name, bool horizontal) {
  setCommandName(name);
  // If a horizontal quake is set, every grouped sprite is marked for placement before any change,
  // whichever axis this call sets.
  if (g_quakeFuncX) requestSpritePlacement(0);
  const int32_t amplitude = argInt(vm, 2), period = argInt(vm, 3), count = argInt(vm, 4);
  // A quake starts only with a non-zero amplitude and a period of at least 10 ms; in jump mode
  // only an endless one (count 0) is accepted, and its delay is dropped.
  if (amplitude != 0 && period > 9 && !(g_jumpMode != 0 && count != 0)) {
    (horizontal ? g_quakeCountX : g_quakeCountY) = count;
    (horizontal ? g_quakeEaseX : g_quakeEaseY) = argInt(vm, 5);
    // Targets are shared by both axes, so the last sc_qx or sc_qy call decides them.
    g_quakeTargets = argInt(vm, 1);
    (horizontal ? g_quakeAmpX : g_quakeAmpY) = amplitude;
    (horizontal ? g_quakePeriodX : g_quakePeriodY) = static_cast<uint32_t>(period);
    const bool swing = argInt(vm, 6) != 0;
    // The swing argument chooses between the swing and bump step functions for this axis.
    if (horizontal)
      g_quakeFuncX = swing ? stepQuakeXSwing : stepQuakeXBump;
    else
      g_quakeFuncY = swing ? stepQuakeYSwing : stepQuakeYBump;
    (horizontal ? g_quakeStartX : g_quakeStartY) =
        timeGetTime() + static_cast<uint32_t>(g_jumpMode != 0 ? 0 : argInt(vm, 7));
    return;
  }
  (horizontal ? g_quakeFuncX : g_quakeFuncY) = nullptr;
  (horizontal ? g_quakeAmpX : g_quakeAmpY) = 0;
  (horizontal ? g_quakeOffsetX : g_quakeOffsetY) = 0.0f;
  // Stopping a vertical quake re-places sprites here; a horizontal stop relies on the request made
  // at the top, while g_quakeFuncX was still set.
  if (!horizontal) requestSpritePlacement(0);
}

}  // namespace

void requestSpritePlacement(uint32_t mask) {
  // Only sprites listed in a group are visited. For each one, every object of the slot gets its
  // transform marked dirty and the slot gets kPendingState.
  for (const auto& group : g_spriteGroups) {
    for (const auto& member : group.second) {
      const int n = member.first;
      if (!validSpriteNumber(n)) continue;
      const Sprite* back = backSprite(n);
      // The sprite is skipped when there is no back object, or when its flags share a bit with
      // mask; mask 0 skips none that have one.
      if (!back || (back->flags & mask)) continue;
      for (Sprite* s : g_sprites[n])
        if (s) s->transformDirty = 1;
      g_spriteSlots[n].pending |= kPendingState;
    }
  }
}

void cmd_sc_x(void* vm) { animate(vm, "sc_x", {&kAxisX}); }
void cmd_sc_y(void* vm) { animate(vm, "sc_y", {&kAxisY}); }
void cmd_sc_w(void* vm) { animate(vm, "sc_w", {&kAxisW}); }
void cmd_sc_h(void* vm) { animate(vm, "sc_h", {&kAxisH}); }
void cmd_sc_xy(void* vm) { animate(vm, "sc_xy", {&kAxisX, &kAxisY}); }
void cmd_sc_wh(void* vm) { animate(vm, "sc_wh", {&kAxisW, &kAxisH}); }
void cmd_sc_qx(void* vm) { quake(vm, "sc_qx", true); }
void cmd_sc_qy(void* vm) { quake(vm, "sc_qy", false); }

void cmd_sc_mb(void* vm) {
  setCommandName("sc_mb");
  // This replaces entry 0 of the transition draw table, so motion blur stays on until sc_mb turns
  // it off.
  transitionDraw[0] = argInt(vm, 1) != 0 ? drawMotionBlur : drawStagePlain;
  // Only the low byte is kept; for example, 300 becomes 44.
  g_motionBlurAlpha = argInt(vm, 2) & 0xFF;
}
