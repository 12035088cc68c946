// The pattern registry and its dispatch.
#include "graphics/transitions/patterns.h"

#include <string>

#include "graphics/transitions/pattern_messages.h"
#include "graphics/motion/easing.h"
#include "runtime/crc.h"
#include "script/script.h"
#include "runtime/screen_state.h"

// Copies of the canvas size and its halves. They are written at registration and again at each
// successful start.
int g_patternWidth;
int g_patternHeight;
int g_patternHalfWidth;
int g_patternHalfHeight;
TransitionDrawFn g_patternDraw;

// s runs elapsed backwards with the easing negated, while u runs it backwards with the easing as
// given. With no easing, d 255 and elapsed 25 of 100, g is 63, and s and u are both 191.
int PatternProgress::g(int d) const { return tweenInt(d, elapsed, total, easing); }
int PatternProgress::s(int d) const { return tweenInt(d, total - elapsed, total, -easing); }
int PatternProgress::u(int d) const { return tweenInt(d, total - elapsed, total, easing); }
float PatternProgress::gF(int d) const { return tweenFloat(d, elapsed, total, easing); }
float PatternProgress::sF(int d) const { return tweenFloat(d, total - elapsed, total, -easing); }

namespace {

void capturePatternGeometry() {
  g_patternWidth = g_canvasWidth;
  g_patternHeight = g_canvasHeight;
  g_patternHalfWidth = g_canvasWidth >> 1;
  g_patternHalfHeight = g_canvasHeight >> 1;
}

}  // namespace

void registerTransitionPatterns() {
  capturePatternGeometry();
  // Entries are keyed by hash, so a later name with the same CRC overwrites an earlier one. On
  // such a collision the fading patterns, registered second, win.
  for (const NamedPattern& p : kCopyPatterns) g_transitionPatterns[crc32_hash(p.name)] = p.draw;
  for (const NamedPattern& p : kFadePatterns) g_transitionPatterns[crc32_hash(p.name)] = p.draw;
}

int startPattern(char* name) {
  // The hash is of the exact bytes of the name, so a name that differs only in case is not found.
  const auto found = g_transitionPatterns.find(crc32_hash(name));
  if (found == g_transitionPatterns.end()) {
    errorc(std::string(name) + kMsgNoSuchEffect, 1);
    return 0;
  }
  g_patternDraw = found->second;
  capturePatternGeometry();  // the canvas may have changed size since the device was made
  return 1;
}

int drawPattern(uint32_t elapsed, uint32_t total, int easing) {
  return g_patternDraw ? g_patternDraw(elapsed, total, easing) : 0;
}
