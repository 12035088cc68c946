// The settings file "settinC.dat" in the save folder: lines of a key, " = " and a
// value joined by "\r\n", stored compressed. Every setting is a global (settings_keys.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads g_settingsPath, or with takeOverPath another game's settings file, whose save
// protection flags and "s_" variables are not taken. Without a settings file at
// g_settingsPath the first-start scaling filter is chosen (and, without a take-over
// path, nothing else happens). 1 when read or when there is nothing to read; 0 when
// the file could not be read (reported; the settings stay as they were).
int readSettingsFile(const char* takeOverPath = nullptr);
// Writes every setting, the save protection flags and the "s_" variables to
// g_settingsPath. 1 when written; 0 when the save folder cannot be made (nothing is
// reported) or the write failed (reported).
int saveSettingBody();

// The file's text for the current settings, with the play time as of `now` (ms).
std::string buildSettingsText(uint32_t now);
// A value the reader refuses: its key and the value as the text holds it.
struct RefusedSetting {
  std::string key, value;
};
// Sets the globals from a settings text; a take-over stops before "saveProtect". Values
// the engine cannot use and variables the writer never saves are passed over and reported,
// naming the file; with `refused` given they are listed there instead, unreported.
void applySettingsText(const char* text, size_t length, bool takeOver, const char* fileName = "settinC.dat",
                       std::vector<RefusedSetting>* refused = nullptr);

// A data file of ours that cannot be read is moved aside as "<path>.bad", so that the
// next write does not destroy what may still be recovered.
void keepBadFile(const char* path);
