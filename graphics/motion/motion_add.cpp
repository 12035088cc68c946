// Queueing a motion: addFloatMotion and addIntMotion with their add modes.
#include <string>

#include "graphics/motion/easing.h"
#include "graphics/motion/motion.h"
#include "graphics/motion/motion_fields.h"
#include "graphics/motion/motion_messages.h"
#include "graphics/sprites/sprite_messages.h"
#include "platform/clock.h"
#include "script/script.h"

namespace {

// How the two operations read and write their property.
struct PropertyAccess {
  // The property's bit in runningMotions; for floats it also indexes kFloatMotionFields, and
  // integers use property + 15.
  int bit;
  // Motion values are the field times this, so with 100 an end of 150 writes 1.5.
  int divisor;   // float properties
  int intIndex;  // integer properties: A 0 .. S 4; -1 for floats
};

// Reads prefer the back object; with neither present, currentValue gives 0.
Sprite* valueObject(int n) {
  Sprite* back = backSprite(n);
  return back ? back : frontSprite(n);
}

int32_t currentValue(const PropertyAccess& p, int n) {
  const Sprite* s = valueObject(n);
  if (!s) return 0;
  if (p.intIndex < 0) {
    // scaleX 1.25 with divisor 100 reads as 125, saturated on overflow.
    const float v = s->*kFloatMotionFields[p.bit] * static_cast<float>(p.divisor);
    return saturatingFloatToInt(v);
  }
  // S (index 4) has no field and reads 0.
  return p.intIndex < 4 ? s->*kIntMotionFields[p.intIndex] : 0;
}

// The value of a motion (its end value, and for M its direction) into both objects.
void writeValue(const PropertyAccess& p, int n, const Motion& m) {
  if (p.intIndex < 0) {
    setPairField(n, kFloatMotionFields[p.bit], static_cast<float>(m.endValue) / static_cast<float>(p.divisor));
    for (Sprite* s : g_sprites[n])
      if (s) s->transformDirty = 1;
    return;
  }
  if (p.intIndex >= 4) return;  // S: no field
  setPairField(n, kIntMotionFields[p.intIndex], m.endValue);
  // M also carries its direction, written to maskValue2.
  if (p.intIndex == kIntM) setPairField(n, &Sprite::maskValue2, motionSecondValue(m));
}

// Group sprite n and every member of its group are deleted at the next commit.
void requestGroupDeletion(int n, SpriteSlot& slot) {
  slot.pending |= kPendingDelete;
  // Only a group sprite takes its members with it; they get deleteAfterMotion 2.
  if (spriteSourceKind(slot) != kSourceGroup) return;
  auto group = g_spriteGroups.find(n);
  if (group == g_spriteGroups.end()) return;
  for (const auto& member : group->second) {
    if (!validSpriteNumber(member.first)) continue;
    g_spriteSlots[member.first].pending |= kPendingDelete;
    g_spriteSlots[member.first].deleteAfterMotion = 2;
  }
}

void addMotion(MotionChain& map, const PropertyAccess& p, int n, Motion motion, int32_t offset, uint32_t flags) {
  if (!validSpriteNumber(n)) {
    errorc(std::to_string(n) + kMsgBadSpriteNumber, 1);
    return;
  }
  if (!frontSprite(n)) {
    errorc(std::to_string(n) + kMsgSpriteNotLoaded, 1);
    return;
  }
  SpriteSlot& slot = g_spriteSlots[n];
  // flags: mode in bits 0–3, motion bits in 4–7, repeat count in 8–15; 0x321 is append, motion
  // bits 2, repeat 3.
  motion.motionBits = (flags >> 4) & 15;
  motion.repeatCount = (flags >> 8) & 255;
  MotionList* chain = map.find(n);
  if (chain && !chain->empty()) {
    const Motion& last = chain->back();
    motion.startValue = last.endValue;
    const uint32_t mode = flags & 15;
    // The property jumps to where the old chain was going before the chain empties; from-current
    // instead starts at the value read before that write.
    if (mode == kAddReplace || mode == kAddFromCurrent) {
      if (mode == kAddFromCurrent) motion.startValue = currentValue(p, n);
      writeValue(p, n, last);
      chain->clear();
      map.setPlaying(n, nullptr);
    } else if (mode == kAddAfterLoop) {
      // The loop plays its remaining motions once more, then the new one.
      Motion* current = map.playing(n);
      auto at = chain->begin();
      while (at != chain->end() && &*at != current) ++at;
      if (at != chain->end()) {
        chain->erase(chain->begin(), at);
        for (; at != chain->end(); ++at) {
          at->motionBits = kMotionOneShot;
          at->repeatCount = motion.repeatCount;
        }
      }
    }
  } else {
    // Only flags exactly 1 or 3 are refused; extra motion or repeat bits skip this check.
    if (!g_jumpMode && (flags == 1 || flags == 3)) {
      errorc(std::to_string(n) + kMsgBadAddFlags, 1);
      return;
    }
    motion.startValue = currentValue(p, n);
  }
  slot.deleteAfterMotion |= static_cast<int32_t>(motion.motionBits & kMotionDeleteSprite);
  // An endless motion (repeat 0) is queued even while jumping.
  if (g_jumpMode && motion.repeatCount != 0) {
    // Nothing is drawn while jumping: a finite motion takes effect at once.
    if (motion.motionBits & kMotionDeleteSprite) {
      requestGroupDeletion(n, slot);
    } else if (p.intIndex < 0) {
      writeValue(p, n, motion);
    } else {
      intMotionSetters[p.intIndex](p.bit, n, motion);
    }
    // An empty chain found here is dropped along with its running bit.
    if (chain && chain->empty()) {
      map.erase(n);
      slot.runningMotions &= ~(1u << p.bit);
    }
    return;
  }
  if (!chain) chain = &map[n];
  slot.runningMotions |= 1u << p.bit;
  motion.timeOffset = offset;
  // The start is back-dated: an offset of 200 starts the motion 200 ms in.
  motion.startTime = timeGetTime() - static_cast<uint32_t>(offset);
  chain->push_back(motion);
  // Only a new chain's first motion becomes current; later ones wait for advanceMotionChain.
  if (chain->size() == 1) map.setPlaying(n, &chain->back());
}

Motion newMotion(int32_t end, int32_t duration, int32_t easing) {
  Motion m{};
  m.endValue = end;
  m.duration = duration;
  m.easing = easing;
  return m;
}

}  // namespace

void addFloatMotion(MotionChain& map, int property, int divisor, int n, int32_t end, int32_t duration, int32_t offset,
                    int32_t easing, uint32_t flags) {
  if (property < 0 || property > 6) return;
  // A divisor of 0 or less is taken as 1; an out-of-range property is ignored.
  addMotion(map, {property, divisor > 0 ? divisor : 1, -1}, n, newMotion(end, duration, easing), offset, flags);
}

void addIntMotion(MotionChain& map, int property, int n, int32_t end, int32_t second, int32_t duration,
                  int32_t offset, int32_t easing, uint32_t flags) {
  if (property < 0 || property > 4) return;
  Motion m = newMotion(end, duration, easing);
  setMotionSecondValue(m, second);
  // Integer properties use bits 15 (A) to 19 (S).
  addMotion(map, {property + 15, 1, property}, n, m, offset, flags);
}
