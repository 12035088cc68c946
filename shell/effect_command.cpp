// The effect command.
#include "shell/effect_command.h"

#include <string>

#include "graphics/motion/frame_commit.h"
#include "graphics/present.h"
#include "graphics/transitions/transition_tables.h"
#include "images/lookahead.h"
#include "runtime/cpu.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "shell/input_wait.h"

LookaheadMode lookaheadModeFor(int flag, int workerThreads) {
  if (flag == 0) return kLookaheadNone;
  return workerThreads > 1 ? kLookaheadDuring : kLookaheadAfter;
}

int effectSoftness(int softness) { return softness >= 2 ? softness - 1 : 1; }

uint32_t effectTotal(int32_t duration) {
  // A negative duration would run the unsigned loop for weeks: it counts as 0.
  return static_cast<uint32_t>(duration < 0 ? 0 : duration) | 2u;
}

void cmd_effect(void* vm) {
  // Skipping or jumping: only the commit; the next draw shows the result.
  if (g_skipMode || g_skipping || g_jumpMode) {
    commitFrame();
    return;
  }
  setCommandName("effect");
  const int kind = g_scriptHost.getArgInt(vm, 1);
  const int32_t duration = g_scriptHost.getArgInt(vm, 2);
  const int easing = g_scriptHost.getArgInt(vm, 3);
  const int softness = g_scriptHost.getArgInt(vm, 5);
  const int readAhead = g_scriptHost.getArgInt(vm, 6);
  const char* argument = g_scriptHost.getArgString(vm, 4);
  std::string text = argument ? argument : "";
  scriptPathToSlashes(text.data());
  const LookaheadMode mode = lookaheadModeFor(readAhead, g_workerCount);

  // A kind without handlers runs no frames; the commit and the final frame still come.
  const bool known = kind >= 0 && kind < kTransitionKinds;
  LookaheadThreadJob job;
  if (known && transitionStart[kind](text.data())) {
    g_effectRunning = effectSoftness(softness);
    job.state = 1;
    job.budget = &duration;
    if (mode == kLookaheadDuring) startLookaheadThread(&job);
    runEffectLoop(kind, effectTotal(duration), easing);
  }
  g_effectRunning = 0;
  if (known) transitionEnd[kind]();
  else commitFrame();
  g_pPresent(0, 0, 0, 0);
  if (mode == kLookaheadAfter) runLookahead();
  else if (mode == kLookaheadDuring) waitLookaheadThread(&job, pumpMessage);
}
