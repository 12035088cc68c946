// setWallPaper and the "WallPaper" setting.
#include "shell/wallpaper.h"

#include <cstring>
#include <string>

#include "graphics/device.h"
#include "graphics/present.h"
#include "images/image.h"
#include "images/image_cache.h"
#include "settings/settings.h"
#include "platform/gpu.h"
#include "runtime/log.h"
#include "runtime/screen_state.h"
#include "script/script.h"

void rebuildWallpaperBrush() {
  if (!g_pDevice) return;
  // The border is painted in the full-screen modes that leave one ("Original", "Normal");
  // without a wallpaper, or with one that does not load, it is black.
  Image* image = nullptr;
  if (g_fullScreen && (fullModeInEffect() & 2) && g_wallPaper[0] != '\0') {
    int kind = 0;
    image = loadCachedImage(g_wallPaper, &kind, true, false);
  }
  if (image) gpuSetWallpaper(g_pDevice, image->pixels, image->width, image->height);
  else gpuSetWallpaper(g_pDevice, nullptr, 0, 0);
  freeImage(&image);
}

int setWallPaper(const char* path) {
  const size_t length = std::strlen(path);
  // A cut path would name another file: the old wallpaper stays.
  if (length >= sizeof g_wallPaper) {
    reportError("setWallPaper: the path is longer than " + std::to_string(sizeof g_wallPaper - 1) + " bytes");
    return 0;
  }
  std::memcpy(g_wallPaper, path, length + 1);
  if (g_fullScreen && (fullModeInEffect() & 2)) {
    rebuildWallpaperBrush();
    g_pPresent(0, 0, 0, 0);  // the border at once
  }
  return 1;
}

void cmd_setWallPaper(void* vm) {
  setCommandName("setWallPaper");
  const char* path = g_scriptHost.getArgString(vm, 1);
  setWallPaper(path ? path : "");
}
