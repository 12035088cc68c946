// Playing a property's chain: the per-map step, the advance to the next motion with
// repeats and carried-over time, and jumping chains to their end.
#include <cstring>
#include <string>

#include "graphics/motion/motion.h"
#include "graphics/motion/motion_fields.h"
#include "graphics/motion/motion_map_walk.h"
#include "graphics/motion/motion_messages.h"
#include "graphics/sprites/sprite_geometry.h"
#include "platform/clock.h"
#include "script/script.h"

void stepMotionMap(MotionChain& map, int bit, uint32_t now, MotionStep step) {
  walkMotionMap(map, bit, now,
                [bit, step](int n, MotionList& chain, Motion* m, int32_t elapsed) { step(bit, n, chain, m, elapsed); });
}

void advanceMotionChain(int bit, int n, MotionList& chain, Motion* m) {
  SpriteSlot& slot = g_spriteSlots[n];
  MotionChain& map = motionMapOfBit(bit);
  // The repeat count is taken from the current motion when the map has one, else from m.
  const Motion* cur = map.playing(n) ? map.playing(n) : m;
  // As a 32-bit two's complement difference: a restored chain may hold any two values.
  const int32_t over = static_cast<int32_t>(static_cast<uint32_t>(m->timeOffset) - static_cast<uint32_t>(m->duration));
  const int32_t carry = (m->timeOffset != 0 && over > 0) ? over : 0;
  const uint32_t repeat = cur->repeatCount;
  auto at = chain.begin();
  while (at != chain.end() && &*at != m) ++at;
  if (at == chain.end()) return;  // not of this chain
  const uint32_t now = timeGetTime();
  auto next = std::next(at);
  // The last motion with repeat 1 ends the chain; repeat 0 or 2 or more loops back to the first.
  if (next == chain.end()) {
    if (repeat == 1) {
      if (cur->motionBits & kMotionDeleteSprite) slot.pending |= kPendingDelete;
      chain.clear();
      slot.runningMotions &= ~(1u << bit);
      map.setPlaying(n, nullptr);
      return;
    }
    next = chain.begin();
    next->startTime = now;
    // 3 becomes 2 for the next pass; 0 stays 0 and the chain loops forever.
    if (repeat >= 2) next->repeatCount = repeat - 1;
  } else {
    // An image switch keeps its start time: a switch queued for a time already past plays
    // from where the clock says.
    if (next->startTime < now && bit != kMotionS) {
      next->startTime = now - static_cast<uint32_t>(carry);
      next->timeOffset = carry;
    }
    // The count travels with the current motion through the chain.
    next->repeatCount = repeat;
  }
  map.setPlaying(n, &*next);
  // m is erased only after the next motion is current; in a chain of one, next is m itself, so the
  // current entry is cleared once the chain empties.
  if (m->motionBits & kMotionOneShot) {
    chain.erase(at);
    if (chain.empty()) map.setPlaying(n, nullptr);
  }
}

// ---- End setters ----

void applyFloatEnd(int bit, int n, const Motion& m) {
  if (bit < 0 || bit > 6) return;
  // W and H go from percent to a factor: 150 becomes 1.5.
  setPairField(n, kFloatMotionFields[bit], floatMotionValue(bit, static_cast<float>(m.endValue)));
  for (Sprite* s : g_sprites[n])
    if (s) s->transformDirty = 1;
}

namespace {

void applyAlphaEnd(int, int n, const Motion& m) {
  setPairField(n, &Sprite::alpha, m.endValue);
  applySpriteAlpha(g_sprites[n][0], g_sprites[n][1], true);
}

void applyCellEnd(int, int n, const Motion& m) {
  if (!g_sprites[n][0]) return;
  setSpriteCell(&g_sprites[n][1], &g_sprites[n][0], m.endValue, true);
}

void applyColourEnd(int, int n, const Motion& m) {
  // The alpha byte is forced on: 0x123456 becomes 0xFF123456.
  setPairField(n, &Sprite::color, static_cast<int32_t>(static_cast<uint32_t>(m.endValue) | 0xFF000000u));
}

void applyMaskEnd(int, int n, const Motion& m) {
  setPairField(n, &Sprite::maskValue1, m.endValue);
  setPairField(n, &Sprite::maskValue2, motionSecondValue(m));
}

void applyNothing(int, int, const Motion&) {}

// Index i here and in g_motionMaps names the same property, in scheduler order.
constexpr int kFloatBits[7] = {kMotionX, kMotionY, kMotionW, kMotionH, kMotionRX, kMotionRY, kMotionRZ};

}  // namespace

const MotionSetter intMotionSetters[5] = {applyAlphaEnd, applyCellEnd, applyColourEnd, applyMaskEnd, applyNothing};

Motion* lastQueuedMotion(MotionChain& map, int bit, int n) {
  MotionList* chain = map.find(n);
  if (!chain) return nullptr;
  if (!chain->empty()) return &chain->back();
  map.erase(n);
  g_spriteSlots[n].runningMotions &= ~(1u << bit);
  return nullptr;
}

void finishPropertyMotion(MotionChain& map, int bit, int n, MotionSetter setter) {
  MotionList* chain = map.find(n);
  if (!chain) return;
  if (!chain->empty()) {
    setter(bit, n, chain->back());
    // The delete flag is read from the chain's first motion, not its last.
    if (chain->front().motionBits & kMotionDeleteSprite) g_spriteSlots[n].pending |= kPendingDelete;
  }
  map.erase(n);
}

namespace {

// Each property in the scheduler's order: finished when `all`, or when its current motion
// is finite (a running bit without a current motion counts as finished).
void finishProperties(int n, bool all) {
  SpriteSlot& slot = g_spriteSlots[n];
  for (int i = 0; i < 12; ++i) {
    const int bit = i < 7 ? kFloatBits[i] : kMotionA + (i - 7);
    if (!all) {
      if (!(slot.runningMotions & (1u << bit))) continue;
      const Motion* cur = currentMotion(bit, n);
      // Repeat 0 marks an endless chain, which the finite pass leaves running.
      if (cur && cur->repeatCount == 0) continue;
    }
    finishPropertyMotion(*g_motionMaps[i], bit, n, i < 7 ? applyFloatEnd : intMotionSetters[i - 7]);
    slot.runningMotions &= ~(1u << bit);
  }
}

}  // namespace

void completeImageSwitch(int n) {
  SpriteSlot& slot = g_spriteSlots[n];
  if (slot.switching == 0) return;
  slot.switching = 0;
  // The old front's textures go before the flip makes the back object the front.
  releaseSpriteTextures(&frontSprite(n));
  slot.pending = 0;
  slot.frontIndex ^= 1;
}

void finishSpriteMotions(int n) {
  if (!validSpriteNumber(n)) return;
  finishProperties(n, true);
  g_spriteSlots[n].runningMotions = 0;
  completeImageSwitch(n);
}

void finishFiniteMotions(int n) {
  if (!validSpriteNumber(n)) return;
  finishProperties(n, false);
  SpriteSlot& slot = g_spriteSlots[n];
  // Unlike completeImageSwitch, this leaves the pair index and the pending flags unchanged.
  if (slot.switching != 0) {
    slot.switching = 0;
    releaseSpriteTextures(&frontSprite(n));
  }
}
