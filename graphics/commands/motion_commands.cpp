// Sprite motion commands.
#include "graphics/commands/motion_commands.h"

#include "graphics/sprites/sprite_movie_hooks.h"

#include <string>

#include "graphics/graphics_hooks.h"
#include "graphics/motion/motion.h"
#include "graphics/motion/motion_messages.h"
#include "script/script.h"

namespace {

// The four trailing arguments, read from argument `first` on.
struct Timing {
  // Passed unchanged to addFloatMotion and addIntMotion; flags is reinterpreted from the script's
  // signed integer.
  int32_t duration, offset, easing;
  uint32_t flags;
};

// Reads n and `values` property values (arguments 2..values+1) and the timing after them.
void readArgs(void* vm, const char* name, int values, int* n, int32_t* value, Timing* t) {
  setCommandName(name);
  *n = argInt(vm, 1);
  // Values take arguments 2..values+1. For example, with values 2 it reads arguments 2 and 3, and
  // the timing then occupies arguments 4 to 7.
  for (int i = 0; i < values; ++i) value[i] = argInt(vm, 2 + i);
  const int first = values + 2;
  *t = {argInt(vm, first), argInt(vm, first + 1), argInt(vm, first + 2), static_cast<uint32_t>(argInt(vm, first + 3))};
}

// These wrappers unpack Timing so each command hands over the four timing values in one call.
void floatMotion(MotionChain& map, int bit, int divisor, int n, int32_t end, const Timing& t) {
  addFloatMotion(map, bit, divisor, n, end, t.duration, t.offset, t.easing, t.flags);
}

// second carries the extra value that sp_am needs; the other callers pass 0.
void intMotion(MotionChain& map, int property, int n, int32_t end, int32_t second, const Timing& t) {
  addIntMotion(map, property, n, end, second, t.duration, t.offset, t.easing, t.flags);
}

// A command that moves one float property.
template <int Bit, int Divisor, int Sign>
void singleFloat(void* vm, const char* name) {
  int n = 0;
  int32_t v[1];
  Timing t;
  readArgs(vm, name, 1, &n, v, &t);
  // g_motionMaps is indexed by the same bit that names the property. Sign -1 negates the script's
  // value before the motion is added.
  floatMotion(*g_motionMaps[Bit], Bit, Divisor, n, Sign * v[0], t);
  // A button bound to the sprite follows its place and size.
  if constexpr (Bit == kMotionX || Bit == kMotionY || Bit == kMotionW || Bit == kMotionH)
    g_graphicsHooks.refreshButton(n);
}

}  // namespace

// Width and height use divisor 100 and the rest use 1. Only the z rotation is negated, the same as
// in sp_arxyz.
void cmd_sp_ax(void* vm) { singleFloat<kMotionX, 1, 1>(vm, "sp_ax"); }
void cmd_sp_ay(void* vm) { singleFloat<kMotionY, 1, 1>(vm, "sp_ay"); }
void cmd_sp_aw(void* vm) { singleFloat<kMotionW, 100, 1>(vm, "sp_aw"); }
void cmd_sp_ah(void* vm) { singleFloat<kMotionH, 100, 1>(vm, "sp_ah"); }
void cmd_sp_arx(void* vm) { singleFloat<kMotionRX, 1, 1>(vm, "sp_arx"); }
void cmd_sp_ary(void* vm) { singleFloat<kMotionRY, 1, 1>(vm, "sp_ary"); }
void cmd_sp_arz(void* vm) { singleFloat<kMotionRZ, 1, -1>(vm, "sp_arz"); }

// Both axes get the same timing, so they start and end together; the button is refreshed once,
// after both are added.
void cmd_sp_axy(void* vm) {
  int n = 0;
  int32_t v[2];
  Timing t;
  readArgs(vm, "sp_axy", 2, &n, v, &t);
  floatMotion(g_motionX, kMotionX, 1, n, v[0], t);
  floatMotion(g_motionY, kMotionY, 1, n, v[1], t);
  g_graphicsHooks.refreshButton(n);
}

void cmd_sp_axya(void* vm) {
  int n = 0;
  int32_t v[3];
  Timing t;
  readArgs(vm, "sp_axya", 3, &n, v, &t);
  floatMotion(g_motionX, kMotionX, 1, n, v[0], t);
  floatMotion(g_motionY, kMotionY, 1, n, v[1], t);
  // Alpha keeps only its low byte, so 256 becomes 0 and -1 becomes 255.
  intMotion(g_motionA, kIntA, n, v[2] & 255, 0, t);
  g_graphicsHooks.refreshButton(n);
}

void cmd_sp_awh(void* vm) {
  int n = 0;
  int32_t v[2];
  Timing t;
  readArgs(vm, "sp_awh", 2, &n, v, &t);
  floatMotion(g_motionW, kMotionW, 100, n, v[0], t);
  floatMotion(g_motionH, kMotionH, 100, n, v[1], t);
  g_graphicsHooks.refreshButton(n);
}

// There is no button refresh here, matching singleFloat, which refreshes only for x, y, width and
// height.
void cmd_sp_arxyz(void* vm) {
  int n = 0;
  int32_t v[3];
  Timing t;
  readArgs(vm, "sp_arxyz", 3, &n, v, &t);
  floatMotion(g_motionRX, kMotionRX, 1, n, v[0], t);
  floatMotion(g_motionRY, kMotionRY, 1, n, v[1], t);
  floatMotion(g_motionRZ, kMotionRZ, 1, n, -v[2], t);
}

void cmd_sp_aa(void* vm) {
  int n = 0;
  int32_t v[1];
  Timing t;
  readArgs(vm, "sp_aa", 1, &n, v, &t);
  intMotion(g_motionA, kIntA, n, v[0] & 255, 0, t);
}

void cmd_sp_ac(void* vm) {
  int n = 0;
  int32_t v[1];
  Timing t;
  readArgs(vm, "sp_ac", 1, &n, v, &t);
  // Only the low 24 bits are kept; for example, 0x12FFFFFF becomes 0xFFFFFF.
  intMotion(g_motionC, kIntC, n, v[0] & 0xFFFFFF, 0, t);
}

void cmd_sp_al(void* vm) {
  int n = 0;
  int32_t v[1];
  Timing t;
  readArgs(vm, "sp_al", 1, &n, v, &t);
  intMotion(g_motionL, kIntL, n, v[0] & 255, 0, t);
}

void cmd_sp_am(void* vm) {
  int n = 0;
  int32_t v[2];
  Timing t;
  readArgs(vm, "sp_am", 2, &n, v, &t);
  // The order is crossed: the second script value, masked to 1023, is the end value, and the
  // first, masked to 255, goes as second.
  intMotion(g_motionM, kIntM, n, v[1] & 1023, v[0] & 255, t);
}

void cmd_sp_ae(void* vm) {
  setCommandName("sp_ae");
  const int n = argInt(vm, 1);
  // An out-of-range number or a slot without a front object is reported before any motion is
  // touched.
  if (!validSpriteNumber(n) || !frontSprite(n)) {
    errorc(std::to_string(n) + kMsgSpriteNotLoaded, 1);
    return;
  }
  finishSpriteMotions(n);
}

void cmd_sp_alv(void* vm) {
  setCommandName("sp_alv");
  int first = argInt(vm, 1), last = argInt(vm, 2);
  // The range is clamped to 0..kSpriteCount-1; if first ends up above last, the loop does not run
  // and 0 is returned.
  if (first < 0) first = 0;
  if (last >= kSpriteCount) last = kSpriteCount - 1;
  uint32_t bits = 0;
  for (int n = first; n <= last; ++n) {
    // The result ORs the running-motion bits of every sprite in the range, so it tells which kinds
    // run anywhere in it, not in which sprite.
    bits |= g_spriteSlots[n].runningMotions;
    if (g_spriteMovieHooks.has(n)) bits |= 1;  // a movie entry answers 1 too
  }
  g_scriptHost.returnInt(vm, 3, static_cast<int32_t>(bits));
}
