// Sprite property commands.
#include "graphics/commands/sprite_property_commands.h"

#include <string>

#include "graphics/commands/sprite_commands.h"
#include "graphics/graphics_hooks.h"
#include "graphics/motion/easing.h"
#include "graphics/motion/motion.h"
#include "graphics/motion/motion_messages.h"
#include "graphics/sprites/sprite_geometry.h"
#include "graphics/sprites/sprites.h"
#include "platform/clock.h"
#include "script/script.h"

namespace {

// Reads argument i through the script host as a float.
float argFloat(void* vm, int i) { return g_scriptHost.getArgFloat(vm, i); }

// Reads sprite number n (argument 1); false (reported) when the number is out of range or
// the sprite has no front object (back: its back object).
bool spriteArg(void* vm, const char* name, int* n, bool back = false) {
  // Set before the number check so that an out-of-range report carries this command's name. *n is
  // written even when false is returned.
  setCommandName(name);
  *n = argInt(vm, 1);
  if (!checkSpriteNumber(*n)) return false;
  if (back ? backSprite(*n) : frontSprite(*n)) return true;
  errorc(std::to_string(*n) + kMsgSpriteNotLoaded, 1);
  return false;
}

// Tests the kPendingSwitch bit of the slot's pending flags.
bool switchRunning(int n) { return (g_spriteSlots[n].pending & kPendingSwitch) != 0; }

// The objects a property command writes: the back one, and the front one while an image
// switch runs (it shows both).
template <typename F>
void forWritten(int n, F write) {
  // Back object first. Either object may be absent and is then skipped without a report.
  if (Sprite* b = backSprite(n)) write(b);
  if (switchRunning(n))
    if (Sprite* f = frontSprite(n)) write(f);
}

void setTransform(int n, float Sprite::*field, float value) {
  forWritten(n, [&](Sprite* s) {
    s->*field = value;
    s->transformDirty = 1;
  });
}

void markChanged(int n) { g_spriteSlots[n].pending |= kPendingState; }

// A queued motion of the property ends at `end`; an empty chain is dropped.
void retarget(MotionChain& map, int bit, int n, int32_t end) {
  // Without a queued motion nothing changes. Otherwise only the last motion's end is moved, then
  // retune(n) is called on the same chain.
  if (Motion* last = lastQueuedMotion(map, bit, n)) {
    last->endValue = end;
    map.retune(n);
  }
}

// One float property: field = sign * value / divisor; the chain ends at the truncated
// stored value, or (scale) at the argument read as an integer.
struct FloatProperty {
  float Sprite::*field;
  MotionChain* map;
  int bit;
  // With scale, the stored value is the argument / 100 and the chain end is the argument itself.
  bool scale;  // percent argument into a factor
  // Multiplies non-scale arguments. Only z rotation uses -1.
  float sign;
};
const FloatProperty kX{&Sprite::x, &g_motionX, kMotionX, false, 1.0f};
const FloatProperty kY{&Sprite::y, &g_motionY, kMotionY, false, 1.0f};
const FloatProperty kW{&Sprite::scaleX, &g_motionW, kMotionW, true, 1.0f};
const FloatProperty kH{&Sprite::scaleY, &g_motionH, kMotionH, true, 1.0f};
const FloatProperty kRX{&Sprite::rotX, &g_motionRX, kMotionRX, false, 1.0f};
const FloatProperty kRY{&Sprite::rotY, &g_motionRY, kMotionRY, false, 1.0f};
// Z rotation is stored negated. For example, sp_rz 30 stores -30.0f and a queued motion is
// retargeted to end at -30.
const FloatProperty kRZ{&Sprite::rotZ, &g_motionRZ, kMotionRZ, false, -1.0f};

// Sets the properties from arguments 2.. of a call on sprite n.
template <size_t Count>
void setFloatProperties(void* vm, const char* name, const FloatProperty (&properties)[Count]) {
  int n = 0;
  if (!spriteArg(vm, name, &n)) return;
  float values[Count];
  int32_t ends[Count];
  for (size_t i = 0; i < Count; ++i) {
    const FloatProperty& p = properties[i];
    const int arg = 2 + static_cast<int>(i);
    // For example, sp_w 150 stores scaleX 1.5 with end 150. sp_x 12.7 stores 12.7 and the end is
    // saturatingFloatToInt(12.7).
    values[i] = p.scale ? argFloat(vm, arg) / 100.0f : p.sign * argFloat(vm, arg);
    ends[i] = p.scale ? argInt(vm, arg) : saturatingFloatToInt(values[i]);
  }
  // All arguments are read before anything is written. Then come the objects, then the slot's
  // changed mark, and only then the motion ends.
  for (size_t i = 0; i < Count; ++i) setTransform(n, properties[i].field, values[i]);
  markChanged(n);
  for (size_t i = 0; i < Count; ++i) retarget(*properties[i].map, properties[i].bit, n, ends[i]);
  // A button bound to the sprite follows its place and size (rotations leave it alone).
  for (const FloatProperty& p : properties)
    if (p.bit == kMotionX || p.bit == kMotionY || p.bit == kMotionW || p.bit == kMotionH) {
      // Called once, even when sp_xy or sp_wh set two such properties.
      g_graphicsHooks.refreshButton(n);
      break;
    }
}

// Gives applySpriteAlpha both objects and whether a switch runs, so it decides which object takes
// the alpha.
void setAlphaOf(int n) { applySpriteAlpha(backSprite(n), frontSprite(n), switchRunning(n)); }

// Stops one axis of a sprite quake; the sprite leaves the quake table when both are still.
void stopQuakeAxis(int n, bool horizontal) {
  SpriteSlot& s = g_spriteSlots[n];
  if (horizontal) {
    s.quakeAmplitudeX = 0;
    s.quakeOffsetX = 0.0f;
  } else {
    s.quakeAmplitudeY = 0;
    s.quakeOffsetY = 0.0f;
  }
  // The quake entry is kept while the other axis still has an amplitude.
  if ((horizontal ? s.quakeAmplitudeY : s.quakeAmplitudeX) == 0) g_spriteQuakes.erase(n);
  // Every object of n is marked dirty, so the zeroed offset takes effect on both.
  for (Sprite* object : g_sprites[n])
    if (object) object->transformDirty = 1;
}

void spriteQuake(void* vm, const char* name, bool horizontal) {
  int n = 0;
  if (!spriteArg(vm, name, &n)) return;
  const int amplitude = argInt(vm, 2), period = argInt(vm, 3), count = argInt(vm, 4);
  // An existing quake on this axis stops when amplitude is 0 or the period is under 10 ms. In jump
  // mode it also stops when the count is non-zero, so only endless quakes keep running there.
  if (amplitude == 0 || period < 10 || (g_jumpMode != 0 && count != 0)) {
    stopQuakeAxis(n, horizontal);
    return;
  }
  SpriteSlot& s = g_spriteSlots[n];
  const int easing = argInt(vm, 5), wave = argInt(vm, 6);
  // The start is now plus the delay, and the delay is ignored in jump mode. For example, delay 500
  // at time 10000 gives 10500. The unsigned sum wraps with the clock.
  const uint32_t start = timeGetTime() + static_cast<uint32_t>(g_jumpMode != 0 ? 0 : argInt(vm, 7));
  (horizontal ? s.quakeAmplitudeX : s.quakeAmplitudeY) = amplitude;
  (horizontal ? s.quakePeriodX : s.quakePeriodY) = period;
  (horizontal ? s.quakeRepeatX : s.quakeRepeatY) = count;
  (horizontal ? s.quakeEasingX : s.quakeEasingY) = easing;
  (horizontal ? s.quakeWaveX : s.quakeWaveY) = wave;
  (horizontal ? s.quakeStartX : s.quakeStartY) = start;
  // The key and the value are both the sprite number.
  g_spriteQuakes[n] = n;
}

void requestDeletion(int n) {
  // Only sets kPendingDelete. A number without objects is skipped silently, and nothing is removed
  // here.
  if (g_sprites[n][0] || g_sprites[n][1]) g_spriteSlots[n].pending |= kPendingDelete;
}

}  // namespace

void cmd_sp_x(void* vm) { setFloatProperties(vm, "sp_x", {kX}); }
void cmd_sp_y(void* vm) { setFloatProperties(vm, "sp_y", {kY}); }
void cmd_sp_xy(void* vm) { setFloatProperties(vm, "sp_xy", {kX, kY}); }
void cmd_sp_w(void* vm) { setFloatProperties(vm, "sp_w", {kW}); }
void cmd_sp_h(void* vm) { setFloatProperties(vm, "sp_h", {kH}); }
void cmd_sp_wh(void* vm) { setFloatProperties(vm, "sp_wh", {kW, kH}); }
void cmd_sp_rx(void* vm) { setFloatProperties(vm, "sp_rx", {kRX}); }
void cmd_sp_ry(void* vm) { setFloatProperties(vm, "sp_ry", {kRY}); }
void cmd_sp_rz(void* vm) { setFloatProperties(vm, "sp_rz", {kRZ}); }
void cmd_sp_rxyz(void* vm) { setFloatProperties(vm, "sp_rxyz", {kRX, kRY, kRZ}); }

void cmd_sp_a(void* vm) {
  int n = 0;
  if (!spriteArg(vm, "sp_a", &n)) return;
  // Keeps the low byte, so 300 gives 44 and -1 gives 255. The queued alpha motion is retargeted to
  // this masked value.
  const int32_t alpha = argInt(vm, 2) & 255;
  // Only the back object is written here. The front's share is left to applySpriteAlpha through
  // setAlphaOf.
  if (Sprite* b = backSprite(n)) b->alpha = alpha;
  setAlphaOf(n);
  markChanged(n);
  retarget(g_motionA, kMotionA, n, alpha);
}

void cmd_sp_l(void* vm) {
  int n = 0;
  if (!spriteArg(vm, "sp_l", &n, true)) return;
  Sprite* b = backSprite(n);
  // A sprite without a cell layout is left untouched, with no report.
  if (b->cellLayout == 0) return;
  setSpriteCell(&frontSprite(n), &backSprite(n), argInt(vm, 2), switchRunning(n));
  markChanged(n);
  // The end is the cell as setSpriteCell left it in the back object, not the raw argument.
  retarget(g_motionL, kMotionL, n, b->cell);
}

void cmd_sp_c(void* vm) {
  int n = 0;
  if (!spriteArg(vm, "sp_c", &n)) return;
  const int32_t shader = argInt(vm, 2), color = argInt(vm, 3);
  bool same = true;
  // Compares every existing object, including a front one that would not be written. When all
  // already match, nothing is marked or retargeted.
  for (const Sprite* s : g_sprites[n])
    if (s && (s->shaderIndex != shader || s->color != color)) same = false;
  if (same) return;
  forWritten(n, [&](Sprite* s) {
    s->shaderIndex = shader;
    s->color = color;
  });
  markChanged(n);
  retarget(g_motionC, kMotionC, n, color);
}

void cmd_sp_b(void* vm) {
  int n = 0;
  if (!spriteArg(vm, "sp_b", &n)) return;
  const int32_t mode = argInt(vm, 2);
  bool same = true;
  for (const Sprite* s : g_sprites[n])
    if (s && s->blendMode != mode) same = false;
  if (same) return;
  forWritten(n, [&](Sprite* s) { s->blendMode = mode; });
  // Alpha is applied again after the blend mode is written.
  setAlphaOf(n);
  markChanged(n);
}

void cmd_sp_cxy(void* vm) {
  int n = 0;
  if (!spriteArg(vm, "sp_cxy", &n)) return;
  setSpriteAnchor(&backSprite(n), argFloat(vm, 2), argFloat(vm, 3));
  if (switchRunning(n))
    if (const Sprite* b = backSprite(n))
      setSpriteAnchor(&frontSprite(n), static_cast<float>(b->anchorX), static_cast<float>(b->anchorY));
  markChanged(n);
}

void cmd_sp_d(void* vm) {
  setCommandName("sp_d");
  const int n = argInt(vm, 1);
  // No loaded check here: an existing object is not required, and a missing one is ignored by
  // requestDeletion.
  if (checkSpriteNumber(n)) requestDeletion(n);
}

void cmd_sp_dx(void* vm) {
  setCommandName("sp_dx");
  // The first number is clamped to 0 and the last to 999. A first number above the last deletes
  // nothing.
  const int first = argInt(vm, 1) < 0 ? 0 : argInt(vm, 1);
  const int last = argInt(vm, 2) >= kSpriteCount ? kSpriteCount - 1 : argInt(vm, 2);
  for (int n = first; n <= last; ++n) requestDeletion(n);
}

void cmd_sp_qx(void* vm) { spriteQuake(vm, "sp_qx", true); }
void cmd_sp_qy(void* vm) { spriteQuake(vm, "sp_qy", false); }
