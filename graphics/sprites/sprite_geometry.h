// Sprite geometry: tile quads for the anchor, cell selection, where a sprite lands on
// its target and its matrices, and its screen rectangle.
#pragma once
#include "graphics/sprites/sprites.h"

// Lays every tile's quad out again for the object's anchors (texture coordinates stay).
void layoutSpriteQuads(Sprite* object);
void setSpriteAnchor(Sprite** entry, float anchorX, float anchorY);
// Selects cell n (numbered down each column first) on the object, and on the twin too.
void setSpriteCell(Sprite** twin, Sprite** object, int cell, bool alsoTwin);

// Position (x, y) and sizes (scaleX, scaleY in/out) of the state object on its target;
// false when its transform is not dirty.
bool computeSpritePlacement(float* x, float* y, float* scaleX, float* scaleY, Sprite** sizeObject,
                            Sprite** stateObject, SpriteSlot& slot, int previewPending, uint32_t parentFlag);
void scaleSpriteAxis(const SpriteSlot& slot, uint32_t motionBit, float* value, float position);
// Rebuilds the state object's three matrices when its transform is dirty.
void placeSprite3D(Sprite** sizeObject, Sprite** stateObject, SpriteSlot& slot, float halfWidth, float halfHeight,
                   float aspect, int previewPending, uint32_t parentFlag);

// Screen rectangle of a sprite in game pixels (the hit-test fields of a button record).
struct SpriteRect {
  int32_t left, top, right, bottom, centreX, centreY;
};
void getSpriteRect(SpriteRect* rect, Sprite** entry, const SpriteSlot& slot);

struct Image;
// A 24-bit picture of the screen: the drawn canvas (cropped to its top 16:9 area with
// crop), or while nothing is drawn (g_jumpMode) the stage's sprites composed in
// software; resized to width x height when those are given. *out is replaced.
void captureScreenImage(Image** out, int width, int height, bool crop);
