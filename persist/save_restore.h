// The parts of the save-state reader that restore sprites and their motions.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/sprites/sprites.h"
#include "runtime/keyvalue.h"

// A load may make as much as the running game may hold: the texture budget, so a state the
// engine saved always fits and a save asking for more costs at most the budget. The sprite
// the budget refused (its textures or its movie's memory) and every later one are left
// empty; refusals are counted from before the first sprite.
struct RestoreAllowance {
  uint64_t refusals = 0;
  bool spent = false;
};

enum class SpriteRestored { kMade, kFailed, kPastLimit };

// Sprite n from its "Image" line (at least 53 values) and its motion lines in map. A
// source that cannot be loaded is reported and leaves an empty slot. Past the budget the
// sprite is left empty without a report of its own (the caller makes one for all).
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
