// Sprite snapshots for the backlog: what a sprite on screen looked like when its message
// page closed (where every running motion will end), packed into a fixed record that the
// backlog keeps and the save state carries, and the rebuild of a sprite from one.
#pragma once
#include <cstdint>

#include "graphics/sprites/sprites.h"

constexpr int kLogImagesPerEntry = 16;

struct LogImage {
  char imageName[256];    // empty: the end of the entry's list; a group render target is "a"
  char secondName[32];
  char maskName[64];
  int16_t x, y;
  int16_t scaleX, scaleY;  // hundredths
  int16_t rotX, rotY, rotZ;
  int16_t clipX, clipY, clipW, clipH;
  int16_t maskX, maskY;
  uint16_t sizeAnchorX, sizeAnchorY;  // (width << 2) | anchorX, (height << 2) | anchorY
  int16_t reserved1, reserved2;       // never written by a snapshot, only carried
  uint16_t cellInfo;                  // (cell << 8) | cellLayout
  uint8_t alpha;
  uint8_t kindBlend;    // source kind | blend mode << 4
  uint8_t effectFlags;  // ((negative * 2) | gray) << 3 | rotation
  uint32_t maskPacked;  // ((maskValue2 << 10 | maskValue1) << 10) | maskMode
  uint32_t idPacked;    // ((layer bits << 12 | sprite number) << 16) | parent
  uint32_t colorPacked; // shader index << 24 | colour
  int32_t effects[5];   // bright/contrast, colour, HSL, blur, mosaic
};

// Whether sprite n shows and belongs in a snapshot: alpha not 0, no message-window,
// window-layer or not-in-log flag, not being deleted, and a movie only while its context
// exists with a loop value of 0 or less.
bool spriteShowsInLog(int n);
// Whether n has a motion that never ends (repeat count 0) on any property, or is a movie
// that loops (loop value above 0): such sprites give way when a page has too many.
bool spriteLoopsEndlessly(int n);
// Fills *record from sprite n's slot and front object with the values it comes to rest at.
void snapshotSprite(int n, LogImage* record);
// Rebuilds a sprite from a snapshot into *object (made here) and slot; false when its
// image (or render target) could not be made.
bool buildSpriteFromLogImage(const LogImage& record, Sprite** object, SpriteSlot& slot);
