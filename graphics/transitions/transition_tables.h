// The transition tables: per effect kind (0 plain, 1 fade, 2 named pattern, 3 rule,
// 4 mosaic) a prepare handler, a per-frame draw and a clean-up (transitions/ holds them).
// Kind 0 is what every ordinary frame draws. Every clean-up ends with commitFrame.
#pragma once
#include <cstdint>

#include <boost/unordered/unordered_flat_map.hpp>

using TransitionStartFn = int (*)(char* text);
using TransitionDrawFn = int (*)(uint32_t elapsed, uint32_t total, int easing);
using TransitionEndFn = int (*)();

constexpr int kTransitionKinds = 5;
extern TransitionStartFn transitionStart[kTransitionKinds];
extern TransitionDrawFn transitionDraw[kTransitionKinds];  // writable: entries 0 and 3 are swapped at run time
extern TransitionEndFn transitionEnd[kTransitionKinds];

// 0 while no effect frames run, else the softness in effect.
extern int g_effectRunning;
// Named transition patterns: CRC-32 of the exact name -> the pattern's per-frame draw.
extern boost::unordered_flat_map<uint32_t, TransitionDrawFn> g_transitionPatterns;

// The old stage (mode 0) into g_pStageSurface.
int drawStagePlain(uint32_t elapsed, uint32_t total, int easing);
// Runs transitionDraw[index] (kind 0 for an index outside the table or an empty entry).
void runTransitionDraw(int index, uint32_t elapsed, uint32_t total, int easing);
