// The keys of the settings file in file order, each with the global it fills and how
// its value is written. The reader and the writer both walk this one table.
#pragma once
#include <cstdint>
#include <span>

enum SettingForm : uint8_t {
  kFormDecimal,       // signed decimal
  kFormMiB,           // a byte count stored as MiB (shifted by 20)
  kFormSystemActive,  // bit 0 of the word; the reader ORs the value in
  kFormColor,         // "0x" and upper-case hexadecimal
  kFormText,          // a 256-byte text
  kFormPath,          // a 256-byte path, its backslashes written as slashes
};

inline bool isTextForm(SettingForm form) { return form == kFormText || form == kFormPath; }

struct SettingKey {
  const char* key;
  SettingForm form;
  void* global;        // int* (uint32_t* for kFormMiB), or char[256] for kFormText and kFormPath
  void (*afterRead)(); // run once the key is handled, whether or not the file held it
  // The values the engine can use (decimal forms); the reader refuses any other.
  int32_t low = INT32_MIN, high = INT32_MAX;
};

// "StartingSetUp" to "FadeVolDown" (96 keys), then "CursorFile" and "WallPaper".
std::span<const SettingKey> settingKeys();
constexpr int kNumberedSettingKeys = 96;
