// The engine's folder below the user's cache folder (see the header).
#include "platform/user_cache.h"

#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

bool replaceCacheFile(const std::string& path, const std::string& contents) {
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  FILE* f = hostOpenRegularFile(temporary, "wb");
  if (!f) return false;
  const bool written = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
  if (std::fclose(f) == 0 && written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}
