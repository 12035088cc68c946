// The per-frame steps around a present: updateMotions before the stage is drawn, and
// commitFrame, which the draw commands, the effect and the save code run to make the
// pending sprite changes current.
//
// Subsystems above the renderer take part through g_frameHooks, filled by their start-up:
// - runDueSoundRequests is commitFrame's step 3 (timed sound starts that fell due), run
//   between committing the sprites and flipping the screen transform;
// - pendingSoundCount and spriteMovieCount are what draw2 watches besides motions.
// The defaults do nothing and count 0 (no sound code: no sound waits).
#pragma once
#include <cstddef>

struct FrameHooks {
  void (*runDueSoundRequests)();   // sound (initSound)
  size_t (*pendingSoundCount)();   // sound (initSound)
  size_t (*spriteMovieCount)();    // sound (initSound), for the movie code
};
extern FrameHooks g_frameHooks;
// The defaults, for tests that check which hooks are filled.
extern const FrameHooks kDefaultFrameHooks;

// Forced-redraw requests: `fresh` and the zoom-mode scrolling add one, draw2 clears them.
extern int g_redrawRequests;

// Once per presented frame, before the stage draw; frozen while the system is inactive.
void updateMotions();
// 1 commits the sprites' pending changes, 2 drops groups whose group sprite is gone,
// 3 runs the due sound requests (hook), 4 flips the double-buffered screen transform.
void commitFrame();
// Rebuilds every registered sprite from its slot (after g_jumpMode ends); finite motion
// chains jump to their end first.
void restoreSprites(bool skipWindowLayer);
