// The walk over one property map that the frame update and stepMotionMap share (private
// to graphics/motion): each chain's playing motion is stepped; a chain that is empty, or
// whose sprite lost its image, is dropped with its running bit.
#pragma once
#include <string>

#include "graphics/motion/motion.h"
#include "graphics/motion/motion_messages.h"
#include "script/script.h"

// step(n, chain, m, elapsed) is called for each playing motion m of sprite n.
template <class Step>
void walkMotionMap(MotionChain& map, int bit, uint32_t now, Step&& step) {
  if (map.empty()) return;
  for (auto at = map.begin(); at != map.end();) {
    const int n = at->first;
    std::list<Motion>& chain = at->second;
    const char* lost = nullptr;
    if (chain.empty() || !validSpriteNumber(n)) {
    } else if (!g_sprites[n][0]) {
      lost = kMsgSpriteNotLoadedList1;
    } else {
      SpriteSlot& slot = g_spriteSlots[n];
      if (slot.sourceName[0] == 0 && !frontSprite(n)->renderSurface) {
        lost = kMsgSpriteNotLoadedList2;
      } else {
        // Without a current motion, a one-shot motion removed itself; the empty chain goes
        // at the next step.
        if (Motion* m = slot.currentMotion[bit]) step(n, chain, m, static_cast<int32_t>(now - m->startTime));
        ++at;
        continue;
      }
    }
    if (lost) errorc(std::to_string(n) + lost, 1);
    if (validSpriteNumber(n)) {
      g_spriteSlots[n].runningMotions &= ~(1u << bit);
      g_spriteSlots[n].currentMotion[bit] = nullptr;
    }
    map.erase(at++);  // erasing leaves the other positions valid
  }
}
