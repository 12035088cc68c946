// The parts of the save-state reader that restore sprites and their motions.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/sprites/sprites.h"
#include "runtime/keyvalue.h"

// Sprite n from its "Image" line (at least 53 values) and its motion lines in map. A
// source that cannot be loaded leaves the slot's copied values and no object or motion.
void restoreSavedSprite(int n, std::span<const std::string_view> values, const KeyValueViews& map);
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
