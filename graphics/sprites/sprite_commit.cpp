// The commit: copy the back state into the front object, swap the pair, or delete.
#include "graphics/sprites/sprite_commit.h"

#include <iterator>
#include <vector>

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
