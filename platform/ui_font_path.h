// The menu and dialog font's file, remembered between runs: naming it through fontconfig
// first loads fontconfig's whole configuration and font list (about a millisecond with
// fontconfig's own caches in memory, far more without them), before the menu bar's first
// frame.
#pragma once
#include <string>

// The file fontUiFile() names. Read from the user's cache ("ui-font" in userCacheFolder
// "fonts") while the stamp stored with it is still the current one; otherwise asked of
// fontconfig and stored. Empty when the system has no such font.
std::string uiFontPath();

// What the remembered name depends on: the font file itself, fontconfig's configuration
// and cache folders, and the usual font folders (their times of change, sizes and inode
// numbers), and fontconfig's variables. Installing or removing fonts, running fc-cache or
// changing the configuration changes it.
std::string fontSetupStamp(const std::string& fontFile);
