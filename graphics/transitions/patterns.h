// Named transition patterns (effect kind 2): 54 that copy rectangles between the two
// stage surfaces (wipes, irises, squares, slides, scrolls, shutters, curtains) and 20 that
// draw one stage moved and faded over the other (FadeSlide, FadeScroll).
#pragma once
#include <array>
#include <cstdint>

#include "graphics/transitions/transition_tables.h"

// Canvas geometry the patterns use: W, H, W >> 1, H >> 1; refreshed by every registration.
extern int g_patternWidth;
extern int g_patternHeight;
extern int g_patternHalfWidth;
extern int g_patternHalfHeight;
// The draw of the pattern chosen for the running effect.
extern TransitionDrawFn g_patternDraw;

// Captures the geometry and stores all 74 draws under the CRC-32 of their exact names.
void registerTransitionPatterns();
// Prepare handler of kind 2: 1 when the name is registered, else reported once, 0.
int startPattern(char* name);
// Per-frame handler of kind 2.
int drawPattern(uint32_t elapsed, uint32_t total, int easing);

// One pattern as registered: its name and draw.
struct NamedPattern {
  const char* name;
  TransitionDrawFn draw;
};
// The 54 copy patterns and the 20 fading ones, each in registration order.
constexpr int kCopyPatternCount = 54;
constexpr int kFadePatternCount = 20;
extern const std::array<NamedPattern, kCopyPatternCount> kCopyPatterns;
extern const std::array<NamedPattern, kFadePatternCount> kFadePatterns;

// The progress of one frame: g grows from 0 towards D, s shrinks from D with the easing
// mirrored in time, u shrinks from D with the easing as given.
struct PatternProgress {
  int32_t elapsed, total;
  int easing;
  int g(int d) const;
  int s(int d) const;
  int u(int d) const;
  float gF(int d) const;
  float sF(int d) const;
};
