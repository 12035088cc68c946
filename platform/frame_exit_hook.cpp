// Test-only: with ENGINE_EXIT_AFTER_FRAMES=N the process ends as soon as its N-th frame
// has reached the window, so that the start-up benchmark can time a game up to its first
// frame. Nothing happens without the variable.
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/gl_driver.h"

void glCountPresentedFrame() {
  static const long limit = [] {
    const char* setting = std::getenv("ENGINE_EXIT_AFTER_FRAMES");
    return setting ? std::strtol(setting, nullptr, 10) : 0L;
  }();
  static long frames = 0;
  if (limit <= 0 || ++frames < limit) return;
  glFinish();
  std::fflush(stdout);
  _exit(0);
}
