// The engine's folder below the user's cache folder (see the header).
#include "platform/user_cache.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

std::string userCacheFolder(const char* part) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string base = xdg && *xdg ? xdg : home && *home ? std::string(home) + "/.cache" : "";
  if (base.empty()) return {};
  // The cache folder itself is made too when it is missing (a fresh account).
  for (const std::string& piece : {std::string(), std::string("/amberlight-engine"), '/' + std::string(part)}) {
    base += piece;
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return {};
  }
  return base + '/';
}
