// The commit of a sprite's pending change.
#pragma once
#include "graphics/sprites/sprites.h"

void commitSprite(int n, SpriteSlot& slot);
// The same while `members` (a group's member map) is walked at `at`: a deleted sprite's
// entry is removed there. Returns the position of the next member.
SpriteMemberMap::iterator commitSpriteInGroup(int n, SpriteSlot& slot, SpriteMemberMap& members,
                                              SpriteMemberMap::iterator at);
