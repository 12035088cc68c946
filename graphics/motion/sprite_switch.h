// The image switch of a sprite (sp_st): a new image of the same size put in place of its
// image, at once or cross-faded by the image-switch motion (property S).
#pragma once
#include <cstdint>

#include "graphics/sprites/sprites.h"

// The image switch (sp_st): spec (and an optional second name, else null) shown in n at
// width x height, replacing the image at the next commit. The timed cross-fade and the
// delay come with the motion scheduler; until then duration and delay are not used.
void setSwitchSource(int n, const char* spec, const char* secondName, uint32_t flags, int width, int height,
                     int duration, int delay);
// Loads the switch image into the pair of n; false when it failed or its size differs
// from the image it replaces.
bool loadSwitchImage(const char* spec, Sprite** back, Sprite** front, SpriteSlot& slot, int n, uint32_t flags,
                     int width, int height);
// loadSwitchImage for the switch motion m of n when it starts, its name the motion's: a
// switch sp_st delayed is reported at the line that asked for it, with the name as written
// there.
bool loadQueuedSwitchImage(Motion& m, SpriteSlot& slot, int n, uint32_t flags, int width, int height);
// A cross-fade of n that runs ends at once on its new image, as sp_ae ends it: the pair
// flips and the old image's textures go. Nothing when none runs.
void endRunningSwitch(int n);
