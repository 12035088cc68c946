// The values pack settings takes: the engine reads a number digit by digit, whatever the
// characters are ("off" reads as 2565), so a number key takes a number written as one; a
// text (a font's name, a file's path) is stored in Shift-JIS as the engine's writer stores
// it, and only when it reads back as given.
#pragma once
#include <string>
#include <vector>

#include "persist/settings_keys.h"

// True when the value of the key reads as it is written: a decimal number (blanks and a sign
// allowed) for a number key, "0x" and hexadecimal digits for a colour, anything for a text
// or a key the table does not hold (Integer, String, saveProtect).
bool settingValueReadsAsWritten(const std::string& key, const std::string& value);

// The value of KEY=VALUE (given in UTF-8, or in Shift-JIS already) in the settings file's
// Shift-JIS, into out; false, reported, when it has no such form.
bool settingValueInShiftJis(const std::string& key, const std::string& value, std::string& out);

// A text setting given: its entry in the key table, its value in Shift-JIS and as given.
struct GivenText {
  const SettingKey* key;
  std::string value, asGiven;
};

// The key table's entry of a text setting (FontFile, CursorFile, WallPaper), or null.
const SettingKey* textSetting(const std::string& key);

// Sets each text setting to its value; false, reported, for one longer than a setting holds.
bool setTextSettings(const std::vector<GivenText>& texts);

// Whether the engine reads each text setting back from the settings text as given (a path
// with its backslashes as slashes, as the engine writes every path); false, reported with
// what it would read instead. Leaves the settings as the text sets them.
bool textSettingsReadBack(const std::string& text, const std::vector<GivenText>& texts);
