// Test-only: ENGINE_TEST_WINDOW_SHOT=path writes what the window shows (the picture with
// the overlay and the wallpaper) to path as a binary PPM at every frame, so end-to-end
// tests can look at the window itself; a "%d" in the path takes the frame's number (from
// 1), else each frame replaces the last. Nothing happens without the variable.
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gl_driver.h"

void glWriteWindowShot(int width, int height) {
  static const char* path = std::getenv("ENGINE_TEST_WINDOW_SHOT");
  if (!path || !*path || width <= 0 || height <= 0) return;
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  static int frame = 0;
  ++frame;
  std::string target = path;
  if (const size_t at = target.find("%d"); at != std::string::npos) target.replace(at, 2, std::to_string(frame));
  const std::string temporary = target + ".part";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  // The window's rows run upwards.
  const size_t row = static_cast<size_t>(width) * 3;
  for (int y = height - 1; y >= 0; --y) std::fwrite(rgb.data() + row * static_cast<size_t>(y), 1, row, f);
  std::fclose(f);
  std::rename(temporary.c_str(), target.c_str());
}
