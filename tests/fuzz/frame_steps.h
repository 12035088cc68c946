// The steps of a frame that need no window or sound device, run by the save and settings
// targets on the state they read (tests/fuzz/frame_steps.cpp).
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/keyvalue.h"

// Once per process: the engine set-up of engine_setup.h, a device on the recording fake of the
// gpu layer, and a game folder with the images the seeds' sprites name.
void prepareFrameTargets();
// Sets the message state, the window's metrics and the typing settings' current values
// back to their starts.
void resetMessageState();
// The same, and empties the sprite tables, motion maps and quakes.
void resetFrameState();
// Restores the screen's quake and animation, the sprites, the message speeds and the message window's metrics of a checked
// save state, then resumes their timers at `now`, as a load does.
void restoreFrameState(const KeyValueViews& state, uint32_t now);
// A message line laid out and typed out at times from `now` on, with the typing settings
// and window metrics in effect.
void runMessageFrame(std::string_view line, uint32_t now);
// The sprite steps of a frame at `now`: motions and quakes, the commit, and the placement
// of every sprite in draw order with its screen rectangle.
void runSpriteFrame(uint32_t now);
