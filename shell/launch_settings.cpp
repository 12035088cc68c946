// The launch dialog's rules and its run.
#include "shell/launch_settings.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "persist/settings_defaults.h"
#include "runtime/files.h"
#include "shell/diagnostics_report.h"
#include "shell/display_modes.h"
#include "shell/main_window.h"

namespace {

// Below these the machine gets the game's own size on a first start.
constexpr uint32_t kMinFreeMemoryMB = 2000, kMinVideoMemoryMB = 256;

bool presetHasWidth(int width) {
  for (const WindowSizePreset& p : g_windowSizes)
    if (p.width == width) return true;
  return false;
}

}  // namespace

ScreenFit screenFitFor(int sw, int sh) {
  const int w0 = g_windowSizes[0].width, h0 = g_windowSizes[0].height;
  if (w0 <= 0 || h0 <= 0) return {sw, sh};
  int fitH = sh;
  if (static_cast<double>(sh) / h0 > static_cast<double>(sw) / w0) fitH = h0 * sw / w0;
  return {w0 * fitH / h0, fitH};
}

void chooseLaunchResolution(int gameW, int assetW, bool firstStart, const ScreenFit& fit) {
  int candidate = g_resolution;
  if (firstStart) {
    if (gameW == assetW || g_freeMemoryMB < kMinFreeMemoryMB || g_videoMemoryMB < kMinVideoMemoryMB) {
      g_windowWidth = gameW;
    } else {
      const int limit = std::min(fit.width, 1366);
      int best = 0;
      for (const WindowSizePreset& p : g_windowSizes)
        if (p.width < limit && p.width > best) best = p.width;
      candidate = best > 0 ? best : g_resolution;
      if (g_resolution < candidate && candidate < 1280) candidate = g_resolution;
      g_windowWidth = candidate;
    }
  }
  g_resolution = presetHasWidth(candidate) ? candidate : gameW;
}

int remapResolution(int r, bool wide, int fitWidth) {
  if (wide) {
    if (r == 400) return 480;
    if (r == 1200) return 1280;
    if (r == 1400) return 1440;
    return r;
  }
  switch (r) {
    case 480: return 400;
    case 1024: return fitWidth >= 1024 ? 1024 : 640;
    case 1280: return fitWidth >= 1280 ? 1280 : 960;
    case 1366: return fitWidth >= 1280 ? 1280 : 1024;
    case 1600: return fitWidth >= 1440 ? 1440 : 1200;
    case 1920: return fitWidth >= 1600 ? 1600 : 1440;
    default: return r;
  }
}

std::string launchPresetLabel(int i, int gameW, int assetW, int flags) {
  const WindowSizePreset& p = g_windowSizes[i];
  char label[48];
  std::snprintf(label, sizeof label, "%4dx%4d", p.width, p.height);
  std::string text = label;
  if (p.width == gameW || ((flags & 1) && p.width == assetW)) text += ":DBD";
  return text;
}

void showLaunchSettings(int gameW, int /*gameH*/, int assetW, int /*flags*/) {
  int32_t left = 0, top = 0, sw = 0, sh = 0;
  getMonitorArea(&left, &top, &sw, &sh);
  const ScreenFit fit = screenFitFor(sw, sh);
  const bool firstStart = g_settingsPath.empty() || getPathKind(g_settingsPath.c_str()) != 0;
  chooseLaunchResolution(gameW, assetW, firstStart, fit);
  // The choices stand as they are: "Start".
}
