// The per-frame update after its pause check: screen quakes and animations, the sprites
// they move, sprite quakes, then the twelve motion maps.
#include "graphics/motion/motion.h"
#include "graphics/motion/motion_steps.h"
#include "graphics/motion/screen_motion.h"
#include "graphics/sprites/sprite_movie_hooks.h"
#include "graphics/screen_transform.h"
#include "settings/settings.h"

namespace {

// Pointers to one axis's tween state, so the four screen axes step through one loop.
struct ScreenTween {
  uint32_t* start;
  int32_t* duration;
  float* value;  // entry 0; entry 1 follows it
  int32_t* startValue;
  int32_t* change;
  int32_t* easing;
};

// X and Y share the XY arrays at 0 and 1; W and H share the WH arrays.
const ScreenTween kScreenTweens[4] = {
    {&g_screenTweenTimeXY[0], &g_screenTweenDurXY[0], g_screenX, &g_screenTweenStartX, &g_screenTweenDeltaX,
     &g_screenTweenEaseXY[0]},
    {&g_screenTweenTimeXY[1], &g_screenTweenDurXY[1], g_screenY, &g_screenTweenStartY, &g_screenTweenDeltaY,
     &g_screenTweenEaseXY[1]},
    {&g_screenTweenTimeWH[0], &g_screenTweenDurWH[0], g_screenW, &g_screenTweenStartW, &g_screenTweenDeltaW,
     &g_screenTweenEaseWH[0]},
    {&g_screenTweenTimeWH[1], &g_screenTweenDurWH[1], g_screenH, &g_screenTweenStartH, &g_screenTweenDeltaH,
     &g_screenTweenEaseWH[1]},
};

// Sprites the screen quake or animation moves get their transform rebuilt.
void markMovedSprites(bool quaked, bool animated) {
  for (const auto& group : g_spriteGroups) {
    for (const auto& member : group.second) {
      const int n = member.first;
      if (!validSpriteNumber(n)) continue;
      Sprite* object = g_sprites[n][1];
      // Only top-level objects in slot 1 are checked.
      if (!object || object->parent != 0) continue;
      const uint32_t f = object->flags;
      bool mark;
      // Objects with flag bits 0–1 set move only by quake, and not when flag 2 is set; the rest
      // move by quake or by any screen animation.
      if (f & 3)
        mark = !(g_effectSkip & 2) && (g_quakeTargets & 2) && !(f & 2) && quaked;
      else
        mark = !(g_effectSkip & 1) && (((g_quakeTargets & 1) && quaked) || animated);
      if (!mark) continue;
      for (Sprite* s : g_sprites[n])
        if (s) s->transformDirty = 1;
    }
  }
}

// One axis of a sprite quake; true when it has run out.
bool stepSpriteQuakeAxis(const uint32_t* now, int32_t* amplitude, int32_t wave, uint32_t* start, int32_t period,
                         float* offset, int32_t easing, int32_t* repeat) {
  // A zero amplitude counts as finished without stepping.
  if (*amplitude == 0) return true;
  const auto step = wave != 0 ? quakeWaveSwing : quakeWaveBump;
  return step(now, start, static_cast<uint32_t>(period), offset, amplitude, easing, repeat) == 1;
}

void stepSpriteQuakes(const uint32_t* now) {
  for (auto at = g_spriteQuakes.begin(); at != g_spriteQuakes.end();) {
    const int n = at->first;
    if (!validSpriteNumber(n)) {
      // Post-increment moves the iterator off the entry before it is erased.
      g_spriteQuakes.erase(at++);
      continue;
    }
    SpriteSlot& s = g_spriteSlots[n];
    const bool xDone = stepSpriteQuakeAxis(now, &s.quakeAmplitudeX, s.quakeWaveX, &s.quakeStartX, s.quakePeriodX,
                                           &s.quakeOffsetX, s.quakeEasingX, &s.quakeRepeatX);
    const bool yDone = stepSpriteQuakeAxis(now, &s.quakeAmplitudeY, s.quakeWaveY, &s.quakeStartY, s.quakePeriodY,
                                           &s.quakeOffsetY, s.quakeEasingY, &s.quakeRepeatY);
    if (Sprite* front = frontSprite(n)) front->transformDirty = 1;
    // The entry stays until both axes have run out.
    if (xDone && yDone)
      g_spriteQuakes.erase(at++);
    else
      ++at;
  }
}

}  // namespace

void stepFrameMotions(uint32_t now) {
  bool quaked = false;
  // A set quake function counts as a quake this frame.
  if (g_quakeFuncX) {
    g_quakeFuncX(&now);
    quaked = true;
  }
  if (g_quakeFuncY) {
    g_quakeFuncY(&now);
    quaked = true;
  }
  bool animated = false;
  for (const ScreenTween& t : kScreenTweens) {
    // A zero change marks an idle axis.
    if (*t.change == 0) continue;
    stepScreenTween(&now, t.start, t.duration, &t.value[0], t.startValue, t.change, t.easing);
    // Both entries of the buffered pair get the new value.
    t.value[1] = t.value[0];
    animated = true;
  }
  if (quaked || animated) markMovedSprites(quaked, animated);
  stepSpriteQuakes(&now);
  // Movies first: a motion that ends by deleting its sprite then finds the movie stepped.
  g_spriteMovieHooks.advance(now);
  stepMotionMaps(now);
}

bool motionsRunning() {
  for (const MotionChain* map : g_motionMaps)
    if (!map->empty()) return true;
  if (!g_spriteQuakes.empty()) return true;
  // A screen quake counts as running by its amplitude, not by its function.
  if (g_quakeAmpX != 0 || g_quakeAmpY != 0) return true;
  return g_screenTweenDeltaX != 0 || g_screenTweenDeltaY != 0 || g_screenTweenDeltaW != 0 ||
         g_screenTweenDeltaH != 0;
}
