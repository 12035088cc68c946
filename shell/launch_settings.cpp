// The launch dialog's rules and its run.
#include "shell/launch_settings.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "settings/settings.h"
#include "platform/control_dialog.h"
#include "platform/machine_info.h"
#include "platform/process.h"
#include "runtime/dbcs.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "shell/diagnostics_report.h"
#include "shell/dialog_controls.h"
#include "shell/display_modes.h"
#include "shell/launch_settings_texts.h"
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

namespace {

// The dialog as it runs: what the list rebuild needs again.
struct LaunchDialog {
  int gameW, gameH, assetW, flags;
  int screenW, screenH;
  ScreenFit fit;
  int presets[10];  // the radio buttons of the resolution list
};
LaunchDialog g_launch;

const LaunchSettingsTexts& launchTexts() {
  return g_useLocalLanguage == 1 ? kLaunchSettingsTextsLocal : kLaunchSettingsTexts;
}

std::string utf8(const char* codePage) { return cp932ToUtf8(codePage); }

void setResult(int value) { g_dialogResult = value; }
void endPressed(int) {
  g_dialogResult = 2;
  g_quitRequest = 1;
}
void aspectChosen(int) { g_dialogResult |= 1; }

// Labels, values, fit and tooltip of the ten resolution buttons from the current presets.
void layOutPresets() {
  const LaunchDialog& l = g_launch;
  for (int i = 0; i < 10; ++i) {
    const WindowSizePreset& p = g_windowSizes[i];
    DialogControl& c = g_dialogControls[static_cast<size_t>(l.presets[i])];
    c.text = launchPresetLabel(i, l.gameW, l.assetW, l.flags);
    c.enabled = p.width <= l.fit.width && p.height <= l.fit.height;
    // The window has no frame of its own here: the preset alone must fit the monitor.
    const bool tip = (l.flags & 1) && p.width == l.assetW && p.width <= l.screenW && p.height <= l.screenH;
    c.tooltip = tip ? utf8(launchTexts().dbdTip) : std::string();
    rebindDialogRadioButton(l.presets[i], p.width);
  }
  refreshDialogChecks();
}

// After an aspect click or a display change: the presets of the new aspect and the
// resolution kept as close as the screen allows.
void rebuildResolutionList() {
  int rw = 0, rh = 0;
  int32_t left = 0, top = 0;
  getMonitorArea(&left, &top, &g_launch.screenW, &g_launch.screenH);
  buildWindowSizeTable(g_launch.gameW, g_launch.gameH, 0, &rw, &rh);
  g_launch.fit = screenFitFor(g_launch.screenW, g_launch.screenH);
  g_resolution = remapResolution(g_resolution, g_screenAspect2 && g_screenAspect == 0, g_launch.fit.width);
  layOutPresets();
}

void buildControls(bool settingTool) {
  const LaunchSettingsTexts& t = launchTexts();
  const int mode = makeDialogGroupBox(utf8(t.screenMode), 10, 10, 510, 40);
  makeDialogRadioButton(mode, utf8(t.window), 10, 20, &g_fullScreen, 0, nullptr);
  makeDialogRadioButton(mode, utf8(t.fullScreen), 110, 20, &g_fullScreen, 1, nullptr);
  if (g_screenAspect2) {
    makeDialogRadioButton(mode, utf8(t.wide), 310, 20, &g_screenAspect, 0, aspectChosen);
    makeDialogRadioButton(mode, utf8(t.narrow), 410, 20, &g_screenAspect, 1, aspectChosen);
  }
  const int list = makeDialogGroupBox(utf8(t.resolution), 10, 60, 510, 110);
  for (int i = 0; i < 10; ++i)
    g_launch.presets[i] = makeDialogRadioButton(list, "", 10 + 100 * (i % 5), 20 + 20 * (i / 5), &g_resolution,
                                                g_windowSizes[i].width, nullptr);
  if (!(g_launch.flags & 4))
    makeDialogCheckBox(list, utf8(t.fitWindow), 10, 60, &g_resolutionWindow, 1, 0, nullptr);
  makeDialogLabel(list, utf8(t.note), 10, 80, 498, 24);
  if (settingTool) makeDialogPushButton(utf8(t.setting), 240, 175, 80, 20, setResult, 6);
  // Enter starts the game and Escape ends it, as the two buttons do.
  const int start = makeDialogPushButton(utf8(t.start), 350, 175, 80, 20, setResult, 2);
  g_dialogControls[static_cast<size_t>(start)].keys = kDialogEnter;
  const int end = makeDialogPushButton(utf8(t.end), 440, 175, 80, 20, endPressed, 0);
  g_dialogControls[static_cast<size_t>(end)].keys = kDialogEscape;
  if (settingTool) makeDialogCheckBox(-1, utf8(t.showNextTime), 10, 180, &g_startingSetUp, 1, 0, nullptr);
  layOutPresets();
}

// The settings tool: an executable "Setting" in the game folder.
std::string settingToolPath() {
  const std::string path = toHostPath((std::string(g_gameFolder) + "Setting").c_str());
  return path.find('/') == std::string::npos ? "./" + path : path;  // never looked up on PATH
}

// The settings tool runs instead of the game: it gets the program's own file name.
void startSettingTool() {
  std::vector<std::string> args{readProgramFileInfo().name};
  if (g_useLocalLanguage == 0) args.push_back("LC=0");
  const int started = platformStartDetached(settingToolPath(), args);
  if (started < 0) {
    reportError("ShellExecute Setting");
    g_runFailed = 1;
  }
  g_quitRequest = 1;
}

}  // namespace

void showLaunchSettings(int gameW, int gameH, int assetW, int flags) {
  g_launch = LaunchDialog{gameW, gameH, assetW, flags, 0, 0, {0, 0}, {}};
  int32_t left = 0, top = 0;
  getMonitorArea(&left, &top, &g_launch.screenW, &g_launch.screenH);
  g_launch.fit = screenFitFor(g_launch.screenW, g_launch.screenH);
  const bool firstStart = g_settingsPath.empty() || getPathKind(g_settingsPath.c_str()) != 0;
  chooseLaunchResolution(gameW, assetW, firstStart, g_launch.fit);
  // With nobody to answer it (no display, no test hook) the dialog takes "Start" at once.
  if (!platformDialogCanShow()) return;

  g_dialogResult = 0;
  buildControls(platformIsProgram(settingToolPath()) == 1);
  g_dialogFont = dialogScaled(12, g_dpiScaleX);
  const LaunchSettingsTexts& t = launchTexts();
  ControlDialog* dialog =
      platformOpenControlDialog(utf8(t.title).c_str(), dialogScaled(530, g_dpiScaleX), dialogScaled(200, g_dpiScaleY),
                                static_cast<float>(g_dialogFont), g_windowMost != 0, g_dialogControls);
  if (!dialog) {
    reportError("CreateWindow");
    clearDialogControls();
    return;
  }
  for (;;) {
    dispatchDialogStep(dialog, platformControlDialogStep(dialog));
    if (g_dialogResult & 1) {
      rebuildResolutionList();
      g_dialogResult &= ~1;
    }
    if (g_dialogResult & 2) break;
    platformSetDialogControls(dialog, g_dialogControls);
  }
  platformCloseControlDialog(dialog);
  clearDialogControls();
  if (g_dialogResult & 4) startSettingTool();
}
