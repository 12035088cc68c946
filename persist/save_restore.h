// The parts of the save-state reader that restore sprites and their motions.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/sprites/sprites.h"
#include "runtime/keyvalue.h"

// What the sprites of one restore may add to texture memory in all. A save gives the sizes
// and sources of its sprites, and a few lines can ask for gigabytes (group sprites of the
// largest picture size). 512 MiB holds some 64 full-screen layers at 1920 x 1080 or 16 at
// 3840 x 2160, more than a saved screen has; past it a load would only take the machine's
// memory, and the first frame after it seconds of filling render targets.
constexpr uint64_t kRestoreTextureBytes = uint64_t(1) << 29;

// One restore's texture memory: what was in use before its first sprite, and whether a
// sprite went past the limit (that sprite and every later one are left empty).
struct RestoreAllowance {
  uint64_t before = 0;
  bool spent = false;
};

enum class SpriteRestored { kMade, kFailed, kPastLimit };

// Sprite n from its "Image" line (at least 53 values) and its motion lines in map. A
// source that cannot be loaded is reported and leaves an empty slot. Past the allowance
// the sprite is left empty without a report of its own (the caller makes one for all).
SpriteRestored restoreSavedSprite(int n, std::span<const std::string_view> values, const KeyValueViews& map,
                                  RestoreAllowance& allowance);
// The typing speeds, line flags and indents of the "Massage" line and the message window's
// metrics of the "Window" line, when there.
void restoreMessageLayout(const KeyValueViews& map);
// The screen quake and the screen animation of the "ScQ" and "ScXYWH" lines, when there.
void restoreSavedScreen(const KeyValueViews& map);
// Makes each chain's first motion the current one of its sprite, its start time now less
// the recorded elapsed time, and sets the property's running bit.
void resumeMotionChains(MotionChain& map, int bit, uint32_t now);
// The restored timers count from now: the screen's and the sprites' quakes, each given as
// the time it had run, and the motion chains (resumeMotionChains).
void resumeRestoredTimers(uint32_t now);
