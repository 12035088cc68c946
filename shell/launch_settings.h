// The launch dialog's rules: the screen fit of the presets, the first-start resolution and
// the resolution kept across an aspect change. The dialog itself lets the player choose
// window or full screen, 16:9 or 4:3 and the resolution before the first frame.
#pragma once
#include <string>

struct ScreenFit {
  int width, height;  // the largest size of the presets' ratio that fits the screen
};
// The fit of the first preset's ratio into a screen of sw x sh.
ScreenFit screenFitFor(int sw, int sh);
// The resolution the dialog starts with; on a first start also "WindowWidth". Sets
// "Resolution" to it when a preset has that width, else to the game width.
void chooseLaunchResolution(int gameW, int assetW, bool firstStart, const ScreenFit& fit);
// "Resolution" after the aspect choice changed: wide (16:9) or not, within the fit.
int remapResolution(int resolution, bool wide, int fitWidth);
// The label of preset i in the dialog: ":DBD" marks the game's own width (or the asset
// width with flag bit 0).
std::string launchPresetLabel(int i, int gameW, int assetW, int flags);
// Runs the dialog (called by screen when "StartingSetUp" is on and flag 2 is not given).
// With no display to show it on, it takes "Start" at once.
void showLaunchSettings(int gameW, int gameH, int assetW, int flags);
