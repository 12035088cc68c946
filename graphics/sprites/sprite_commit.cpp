// The commit: copy the back state into the front object, swap the pair, or delete.
#include "graphics/sprites/sprite_commit.h"

#include <iterator>
#include <vector>

#include "graphics/sprites/sprite_geometry.h"
#include "graphics/sprites/sprite_images.h"
#include "graphics/sprites/sprite_movie_hooks.h"
#include "graphics/text_hooks.h"

namespace {

// A cross-fade draws the new image's object, which holds what this frame's commands gave
// the sprite (those before the switch too); the shown one, which the queries and the fade
// without shaders read, takes the same.
void showSwitchState(Sprite* shown, Sprite** next) {
  const Sprite* state = *next;
  if (!shown || !state) return;
  copyDrawnProperties(shown, state);
  if (shown->anchorX != state->anchorX || shown->anchorY != state->anchorY)
    setSpriteAnchor(&shown, static_cast<float>(state->anchorX), static_cast<float>(state->anchorY));
  shown->transformDirty = 1;
  applySpriteAlpha(shown, nullptr, false);
}

}  // namespace

void commitSprite(int n, SpriteSlot& slot) {
  const uint32_t p = slot.pending;
  if (p == 0) return;
  if (p & kPendingDelete) {
    deleteSprite(n);
    return;
  }
  Sprite** front = &frontSprite(n);
  Sprite** back = &backSprite(n);
  if ((p & kPendingSwitch) && slot.switching != 0) {
    showSwitchState(*front, back);
    slot.pending = 0;
    return;
  }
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
