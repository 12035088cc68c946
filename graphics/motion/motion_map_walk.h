// The walk over the property maps that the frame update and stepMotionMap share (private
// to graphics/motion): each chain's playing motion is stepped; a chain that is empty, or
// whose sprite lost its image, is dropped with its running bit.
#pragma once
#include <cassert>
#include <string>

#include "graphics/motion/motion.h"
#include "graphics/motion/motion_messages.h"
#include "script/script.h"

// Why sprite n's chains cannot play (its object or its source is gone), or null.
inline const char* spriteMotionsLost(int n) {
  if (!g_sprites[n][0]) [[unlikely]] return kMsgSpriteNotLoadedList1;
  if (g_spriteSlots[n].sourceName[0] == 0 && !frontSprite(n)->renderSurface) [[unlikely]]
    return kMsgSpriteNotLoadedList2;
  return nullptr;
}

// Sprite n's entry in map (which it must have), with `lost` from spriteMotionsLost:
// step(n, chain, m, elapsed) on its playing motion m, or the entry dropped.
template <class Step>
inline void stepMotionEntry(MotionChain& map, int bit, int n, const char* lost, uint32_t now, Step&& step) {
  Motion* m = map.playing(n);
  // A playing motion lies in its chain, so only a chain without one can be empty.
  if (!m && map.chains[n].empty()) [[unlikely]] {
    map.erase(n);
    g_spriteSlots[n].runningMotions &= ~(1u << bit);
    return;
  }
  if (!lost) [[likely]] {
    // Without a current motion, a one-shot motion removed itself; the empty chain goes at
    // the next step.
    if (!m) return;
    // The dense copy of the playing motion's tween, which the steps of X .. A read.
    assert(sameTween(map.tween(n), *m));
    step(n, map.chains[n], m, static_cast<int32_t>(now - map.tween(n).startTime));
    return;
  }
  errorc(std::to_string(n) + lost, 1);
  g_spriteSlots[n].runningMotions &= ~(1u << bit);
  map.erase(n);
}

// Each entry of map in ascending sprite number.
template <class Step>
void walkMotionMap(MotionChain& map, int bit, uint32_t now, Step&& step) {
  if (map.empty()) return;
  for (int w = 0; w < MotionChain::kWords; ++w) {
    for (uint64_t bits = map.entries[w]; bits; bits &= bits - 1) {
      const int n = w * 64 + __builtin_ctzll(bits);
      // An entry dropped meanwhile is skipped.
      if (map.entries[w] & (uint64_t{1} << (n & 63))) stepMotionEntry(map, bit, n, spriteMotionsLost(n), now, step);
    }
  }
}
