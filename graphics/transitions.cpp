// Transition tables with the plain kind.
#include "graphics/transitions.h"

#include "graphics/canvas.h"
#include "graphics/frame_commit.h"
#include "graphics/stage_draw.h"

namespace {

// Needs no setup: the argument is not read and 1 is returned.
int startPlain(char*) { return 1; }
// Ending the plain kind commits the frame and returns 0.
int endPlain() {
  commitFrame();
  return 0;
}

}  // namespace

// Only entry 0 is given here; the rest up to kTransitionKinds start null.
TransitionStartFn transitionStart[kTransitionKinds] = {startPlain};
TransitionDrawFn transitionDraw[kTransitionKinds] = {drawStagePlain};
TransitionEndFn transitionEnd[kTransitionKinds] = {endPlain};
int g_effectRunning = 0;
boost::unordered_flat_map<uint32_t, TransitionDrawFn> g_transitionPatterns;

int drawStagePlain(uint32_t, uint32_t, int) {
  drawStage(0, &g_pStageSurface);
  return 1;
}

void runTransitionDraw(int index, uint32_t elapsed, uint32_t total, int easing) {
  // A kind outside the table, or one with a null entry, falls back to the plain draw.
  TransitionDrawFn draw = index >= 0 && index < kTransitionKinds ? transitionDraw[index] : nullptr;
  (draw ? draw : drawStagePlain)(elapsed, total, easing);
}
