// setWallPaper and the "WallPaper" setting.
#include "shell/wallpaper.h"

#include <cstring>
#include <string>

#include "persist/settings_defaults.h"
#include "runtime/log.h"
#include "script/script.h"

int setWallPaper(const char* path) {
  const size_t length = std::strlen(path);
  // A cut path would name another file: the old wallpaper stays.
  if (length >= sizeof g_wallPaper) {
    reportError("setWallPaper: the path is longer than " + std::to_string(sizeof g_wallPaper - 1) + " bytes");
    return 0;
  }
  std::memcpy(g_wallPaper, path, length + 1);
  return 1;
}

void cmd_setWallPaper(void* vm) {
  setCommandName("setWallPaper");
  const char* path = g_scriptHost.getArgString(vm, 1);
  setWallPaper(path ? path : "");
}
