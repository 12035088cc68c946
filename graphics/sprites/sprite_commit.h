// The commit of a sprite's pending change, and the rebuild of every sprite after a run
// without drawing.
#pragma once
#include "graphics/sprites/sprites.h"

void commitSprite(int n, SpriteSlot& slot);
// The same while `members` (a group's member map) is walked at `at`: a deleted sprite's
// entry is removed there. Returns the position of the next member.
SpriteMemberMap::iterator commitSpriteInGroup(int n, SpriteSlot& slot, SpriteMemberMap& members,
                                              SpriteMemberMap::iterator at);
// Rebuilds every registered sprite from its slot (after g_jumpMode ends).
void restoreSprites(bool skipWindowLayer);
