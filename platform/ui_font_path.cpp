// The remembered font file (see the header). The cache file holds three lines: a magic
// line, the stamp (one line, its entries separated by '|') and the path.
#include "platform/ui_font_path.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/files.h"
#include "platform/font_lookup.h"
#include "platform/user_cache.h"

namespace {

// A cache file whose first line differs from this is not read; it is replaced by a new one.
constexpr char kMagic[] = "engine-ui-font 1";

// Unset and empty both give the fallback: XDG_CONFIG_HOME="" gives HOME plus "/.config".
std::string variable(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// One stamp entry, "path mtime.nanoseconds size inode|", or "path -|" when stat fails, so a path
// that appears or goes away changes the stamp as well.
std::string entry(const std::string& path) {
  struct stat st {};
  char text[96] = "-";
  if (stat(path.c_str(), &st) == 0)
    std::snprintf(text, sizeof text, "%lld.%09ld %lld %llu", static_cast<long long>(st.st_mtim.tv_sec),
                  st.st_mtim.tv_nsec, static_cast<long long>(st.st_size), static_cast<unsigned long long>(st.st_ino));
  return path + ' ' + text + '|';
}

}  // namespace

std::string fontSetupStamp(const std::string& fontFile) {
  // With HOME empty the fallbacks become "/.config", "/.cache" and "/.local/share".
  const std::string home = variable("HOME");
  const std::string config = variable("XDG_CONFIG_HOME", (home + "/.config").c_str());
  const std::string cache = variable("XDG_CACHE_HOME", (home + "/.cache").c_str());
  const std::string data = variable("XDG_DATA_HOME", (home + "/.local/share").c_str());
  // Unset fontconfig variables enter as empty values, so setting one changes the stamp.
  std::string stamp = "FONTCONFIG_FILE=" + variable("FONTCONFIG_FILE") + "|FONTCONFIG_PATH=" +
                      variable("FONTCONFIG_PATH") + "|FONTCONFIG_SYSROOT=" + variable("FONTCONFIG_SYSROOT") + '|';
  for (const std::string& path :
       {fontFile, std::string("/etc/fonts"), std::string("/etc/fonts/fonts.conf"), std::string("/etc/fonts/conf.d"),
        std::string("/var/cache/fontconfig"), std::string("/usr/share/fonts"), std::string("/usr/local/share/fonts"),
        config + "/fontconfig", config + "/fontconfig/fonts.conf", config + "/fontconfig/conf.d",
        cache + "/fontconfig", data + "/fonts", home + "/.fonts"})
    stamp += entry(path);
  return stamp;
}

std::string uiFontPath() {
  const std::string folder = userCacheFolder("fonts");
  const std::string file = folder.empty() ? std::string() : folder + "ui-font";
  // Only a regular file is read: the stream would wait on a FIFO for good.
  if (!file.empty() && hostIsRegularFile(file)) {
    std::ifstream in(file);
    std::string magic, stamp, path;
    struct stat st {};
    // Every check must hold: all three lines read, the magic matching, the path an existing
    // regular file and the stamp recomputed for it equal to the stored one; any failure asks
    // fontconfig again.
    if (std::getline(in, magic) && std::getline(in, stamp) && std::getline(in, path) && magic == kMagic &&
        !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && stamp == fontSetupStamp(path))
      return path;
  }
  // An empty answer is not stored, so the next run asks fontconfig again.
  const std::string path = fontUiFile();
  // A failed write is not reported: the path found is returned all the same.
  if (!path.empty() && !file.empty())
    replaceCacheFile(file, std::string(kMagic) + '\n' + fontSetupStamp(path) + '\n' + path + '\n');
  return path;
}
