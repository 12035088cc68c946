// F6 and the Screen menu's picture items.
#include "shell/screenshot.h"

#include <cstdio>
#include <ctime>

#include "graphics/sprites/sprite_geometry.h"
#include "images/image.h"
#include "settings/settings.h"
#include "platform/process.h"
#include "runtime/files.h"
#include "runtime/paths.h"
#include "runtime/screen_state.h"

namespace {

std::string imageFolder() { return std::string(g_dataFolder) + "image/"; }

}  // namespace

std::string screenshotFileName(long long when) {
  const std::time_t time = static_cast<std::time_t>(when);
  std::tm t{};
  localtime_r(&time, &t);
  char name[64];
  std::snprintf(name, sizeof name, "image%04d%02d%02d%02d%02d%02d.png", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return name;
}

int takeScreenshot() {
  const std::string folder = imageFolder();
  if (!ensureFolder(folder.c_str())) return 0;
  const std::string path = folder + screenshotFileName(static_cast<long long>(std::time(nullptr)));
  Image* picture = nullptr;
  captureScreenImage(&picture, 0, 0, g_screenAspect2 != 0 && g_screenAspect != 0);
  if (!picture) return 0;
  const int saved = saveImage(path.c_str(), picture, 1, 24, 1, 0);
  freeImage(&picture);
  return saved;
}

void openImageFolder() {
  const std::string folder = imageFolder();
  ensureFolder(folder.c_str());
  platformOpenUrl(fileUrlOf(toHostPath(folder.c_str())));
}
