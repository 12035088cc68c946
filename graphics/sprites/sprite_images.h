// Images into sprites: the slot's image (spec layers, clip, trim, effects) loaded
// through the image cache, cut into the back object's textures and attached.
#pragma once
#include <cstdint>

#include "graphics/sprites/sprites.h"

struct Image;

// Loads spec into the back object of n and attaches it; returns loadSpriteImage's value
// (0 failure: the slot is unchanged). While g_jumpMode is set a 1 x 1 blank stands in.
int loadImageIntoSprite(int n, SpriteSlot& slot, const char* spec, uint32_t flags, int cellLayout);
// 0 failure, 1 success, or the blend mode a Mode 5-8 image asks for (2, 4, 5 or 7).
int loadSpriteImage(const char* spec, Sprite** entry, SpriteSlot& slot, int cellLayout, uint32_t flags);
// The composed, clipped, trimmed image with the slot's effects (flags: 4 bypasses the
// cache, 0x80 / 0x100 trim).
bool buildSlotImage(const char* spec, Image** out, const SpriteSlot& slot, int* kind, uint32_t flags, bool resolve);
// The slot's image on a zeroed width x height canvas, centred across and on the bottom
// edge; the size is scaled (and written back) when the high-resolution variant was used.
Image* loadImage3(const char* spec, const SpriteSlot& slot, int* width, int* height, int* kind);
// The slot's mask image into the object's mask textures at (x, y); 1 on success.
int loadTexture2(Sprite** entry, const SpriteSlot& slot, int x, int y);
// An image-switch source rebuilt into q at its recorded size (after a run without drawing).
bool rebuildSwitchSprite(Sprite** q, SpriteSlot& slot);
// Spec text fits the slot's sourceName; otherwise reported (spec + " 名前が長すぎます").
bool specFitsSlot(const char* spec);
