// The stage draw: every sprite of every group in draw order (larger order keys further
// back, so sprite 0 is in front and negative orders cover everything), group sprites
// first rendered into their own textures, the message text between the non-negative and
// the negative keys.
#pragma once
#include "graphics/sprites/sprites.h"
#include "platform/gpu.h"

// mode 0: the current picture (front objects); 1: the picture after the pending changes
// are committed. *target is made the render target again after the group textures.
void drawStage(int mode, GpuSurface** target);
// The sprites of the order-map range [first, last) into the current render target, placed
// in a frame of halfWidth x halfHeight with the given aspect.
void drawSpriteRange(int mode, SpriteOrderMap::const_iterator first, SpriteOrderMap::const_iterator last,
                     float halfWidth, float halfHeight, float aspect);
// One sprite: the textures of *textureSource with the state of *stateSource.
void blitAlphaImageToScreen(Sprite** textureSource, Sprite** stateSource, SpriteSlot& slot, const float* halfWidth,
                            const float* halfHeight, const float* aspect, int mode, uint32_t parentFlag);
// One sprite in an image switch: *shown cross-fades into *next by slot.switching / 256.
void drawSpriteCrossFade(Sprite** shown, Sprite** next, SpriteSlot& slot, const float* halfWidth,
                         const float* halfHeight, const float* aspect, int mode, uint32_t parentFlag);

struct LogImage;
// A backlog entry's picture into the render-target object *target: the snapshots whose
// parent is the stage, each group target first filled with its members' snapshots. The
// list ends at the first record without an image name.
void drawImageLog(Sprite** target, const LogImage* records);
