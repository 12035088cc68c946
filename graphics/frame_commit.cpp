// commitFrame and updateMotions.
#include "graphics/frame_commit.h"

#include "shell/main_window.h"

FrameHooks g_frameHooks;
int g_redrawRequests = 0;

void updateMotions() {
  if (g_systemActive == 1) return;  // the window is inactive and the game paused: nothing moves
}

void commitFrame() {
  // Steps 1, 2 and 4 need the sprite table and the screen transform.
  // Step 3: timed sound starts that fell due.
  if (g_frameHooks.runDueSoundRequests) g_frameHooks.runDueSoundRequests();
}
