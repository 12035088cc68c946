// The transition tables and the plain draw.
#include "graphics/transitions/transition_tables.h"

#include "graphics/canvas.h"
#include "graphics/motion/frame_commit.h"
#include "graphics/sprites/stage_draw.h"
#include "graphics/transitions/fade_mosaic.h"
#include "graphics/transitions/patterns.h"
#include "graphics/transitions/rule_transition.h"

namespace {

int startPlain(char*) { return 1; }
int endPlain() {
  commitFrame();
  return 0;
}

}  // namespace

// Kinds: 0 plain, 1 fade, 2 named pattern, 3 rule, 4 mosaic. Entry 0 of the draws is where
// motion blur goes while it is on; entry 3 becomes drawRuleShader at device creation.
TransitionStartFn transitionStart[kTransitionKinds] = {startPlain, startPlain, startPattern, StageStart, startMosaic};
TransitionDrawFn transitionDraw[kTransitionKinds] = {drawStagePlain, drawFade, drawPattern, StageTransition,
                                                     drawMosaic};
TransitionEndFn transitionEnd[kTransitionKinds] = {endPlain, endFade, endScreenQuad, endPlain, endScreenQuad};
int g_effectRunning = 0;
boost::unordered_flat_map<uint32_t, TransitionDrawFn> g_transitionPatterns;

int drawStagePlain(uint32_t, uint32_t, int) {
  drawStage(0, &g_pStageSurface);
  return 1;
}

void runTransitionDraw(int index, uint32_t elapsed, uint32_t total, int easing) {
  TransitionDrawFn draw = index >= 0 && index < kTransitionKinds ? transitionDraw[index] : nullptr;
  (draw ? draw : drawStagePlain)(elapsed, total, easing);
}
