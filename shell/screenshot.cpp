// F6 and the Screen menu's picture items.
#include "shell/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "graphics/sprites/sprite_geometry.h"
#include "images/image.h"
#include "settings/settings.h"
#include "platform/process.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/screen_state.h"

namespace {

std::string imageFolder() { return std::string(g_dataFolder) + "image/"; }

// The first free name of the shot in folder, "image<time>.png" then "image<time>_2.png" ...,
// made as an empty file at once so that no other shot (of this or another run) takes it: a
// picture the player kept is never written over. "" when none can be made.
std::string claimScreenshotPath(const std::string& folder, const std::string& name) {
  const std::string stem = folder + name.substr(0, name.size() - 4);
  for (int n = 1; n < 1000; ++n) {
    const std::string path = n == 1 ? folder + name : stem + "_" + std::to_string(n) + ".png";
    if (FILE* f = openHostFile(path.c_str(), "wbx")) {
      std::fclose(f);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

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

namespace {

// A shot that cannot be written is reported once per run, with the file's name in the storage
// folder and the system's error: a player holding F6 gets one box, not one per press.
void reportUnsavedShot(const std::string& name, int error) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  reportError("Screenshot\nimage/" + name + " " + std::strerror(error ? error : EIO));
}

}  // namespace

int takeScreenshot() {
  const std::string folder = imageFolder();
  const std::string name = screenshotFileName(static_cast<long long>(std::time(nullptr)));
  errno = 0;
  if (!ensureFolder(folder.c_str())) {
    // A folder that "exists" but cannot be made is a file in its place.
    reportUnsavedShot(name, errno == EEXIST ? ENOTDIR : errno);
    return 0;
  }
  const std::string path = claimScreenshotPath(folder, name);
  if (path.empty()) {
    reportUnsavedShot(name, errno);
    return 0;
  }
  Image* picture = nullptr;
  captureScreenImage(&picture, 0, 0, g_screenAspect2 != 0 && g_screenAspect != 0);
  const int saved = picture ? saveImage(path.c_str(), picture, 1, 24, 1, 0) : 0;
  // Encoding fails only for want of memory; writing leaves the system's error.
  const int error = picture && imageFileError() ? imageFileError() : ENOMEM;
  const bool captured = picture != nullptr;
  freeImage(&picture);
  if (!saved) {
    removeFile(path.c_str());  // no empty picture is left behind
    if (captured) reportUnsavedShot(path.substr(folder.size()), error);
  }
  return saved;
}

void openImageFolder() {
  const std::string folder = imageFolder();
  ensureFolder(folder.c_str());
  platformOpenUrl(fileUrlOf(toHostPath(folder.c_str())));
}
