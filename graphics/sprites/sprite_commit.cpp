// The commit: copy the back state into the front object, swap the pair, or delete.
#include "graphics/sprites/sprite_commit.h"

#include <iterator>
#include <vector>

#include "graphics/motion/motion.h"
#include "graphics/sprites/sprite_geometry.h"
#include "graphics/sprites/sprite_images.h"
#include "graphics/sprites/sprite_movie_hooks.h"
#include "graphics/text_hooks.h"

void commitSprite(int n, SpriteSlot& slot) {
  const uint32_t p = slot.pending;
  if (p == 0) return;
  if (p & kPendingDelete) {
    deleteSprite(n);
    return;
  }
  if ((p & kPendingSwitch) && slot.switching != 0) {
    slot.pending = 0;
    return;
  }
  Sprite** front = &frontSprite(n);
  Sprite** back = &backSprite(n);
  if (p & kPendingNewImage) {
    releaseSpriteTextures(front);
  } else if (p == kPendingState) {
    copySpriteState(front, back);
    slot.pending = 0;
    return;
  } else if (spriteSourceKind(slot) & (kSourceSwitch | kSourceSwitchNamed)) {
    releaseSpriteTextures(front);
  }
  copySpriteState(front, back);
  slot.pending = 0;
  slot.frontIndex ^= 1;
}

SpriteMemberMap::iterator commitSpriteInGroup(int n, SpriteSlot& slot, SpriteMemberMap& members,
                                              SpriteMemberMap::iterator at) {
  auto next = std::next(at);
  if (slot.pending & kPendingDelete) members.erase(at);
  commitSprite(n, slot);
  return next;
}

void restoreSprites(bool skipWindowLayer) {
  std::vector<int32_t> keys;
  for (const auto& group : g_spriteGroups) keys.push_back(group.first);
  for (int32_t key : keys) {
    auto group = g_spriteGroups.find(key);
    if (group == g_spriteGroups.end()) continue;
    SpriteMemberMap& members = group->second;
    for (auto at = members.begin(); at != members.end();) {
      const int n = at->first;
      if (!validSpriteNumber(n)) {
        ++at;
        continue;
      }
      SpriteSlot& slot = g_spriteSlots[n];
      if (slot.pending & (kPendingAttached | kPendingSwitch)) slot.frontIndex ^= 1;
      Sprite** q = &frontSprite(n);
      Sprite** t = &backSprite(n);
      if (!*q || (skipWindowLayer && ((*q)->flags & kSpriteWindowLayer))) {
        ++at;
        continue;
      }
      finishFiniteMotions(n);  // endless chains keep running
      releaseSpriteTextures(t);
      bool ok = !(slot.deleteAfterMotion != 0 || (slot.pending & kPendingDelete));
      const uint8_t kind = spriteSourceKind(slot);
      if (ok) {
        if (slot.fontSize != 0) {
          ok = g_textHooks.rebuildStringSprite(q, slot);
        } else if (kind & kSourceSwitch) {
          ok = rebuildSwitchSprite(q, slot);
        } else if (kind & kSourceMovie) {
          ok = g_spriteMovieHooks.rebuild(n, q, slot);
        } else if (kind & kSourceGroup) {
          ok = true;
        } else {
          ok = loadSpriteImage(slot.sourceName, q, slot, (*q)->cellLayout, (*q)->flags) != 0;
        }
      }
      if (ok) {
        if (slot.maskName[0]) loadTexture2(q, slot, slot.maskX, slot.maskY);
        ok = spSetting2(q, t, slot, n, key);
        if (ok && *q && (*q)->cell != 0) setSpriteCell(t, q, (*q)->cell, false);
      }
      if (!ok) {
        slot.pending = kPendingDelete;
        at = commitSpriteInGroup(n, slot, members, at);
        continue;
      }
      ++at;
    }
  }
}
