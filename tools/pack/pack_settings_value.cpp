// The form of a value given to pack settings.
#include "tools/pack/pack_settings_value.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "persist/settings_file.h"
#include "runtime/paths.h"
#include "runtime/system_text.h"
#include "tools/pack/pack_text.h"

namespace {

// A setting holds a text of at most this many bytes (and its terminator).
constexpr size_t kTextSettingBytes = 255;

// The digits of base 10 or 16 from `at` to the end of the value, with blanks around them.
bool onlyDigits(const std::string& value, size_t at, bool hexadecimal) {
  const auto blank = [&](size_t i) { return value[i] == ' ' || value[i] == '\t'; };
  size_t end = value.size();
  while (end > at && blank(end - 1)) --end;
  // Trailing blanks were trimmed and the caller skipped the leading ones, so nothing left means no
  // number: a bare "0x", a lone "-" or an all-blank value is refused.
  if (at == end) return false;
  for (size_t i = at; i < end; ++i) {
    // The byte goes through unsigned char because the <cctype> tests take only unsigned-char
    // values or EOF.
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (!(hexadecimal ? std::isxdigit(c) : std::isdigit(c))) return false;
  }
  return true;
}

// The text storage the key table entry points to: setTextSettings copies a value of at most
// kTextSettingBytes bytes plus its terminator into it.
char* settingText(const GivenText& given) { return static_cast<char*>(given.key->global); }

}  // namespace

// The first table entry with this key decides. For example, " 0x1F " as a colour and "+12" as a
// number pass, while "off" or "0x" fail.
bool settingValueReadsAsWritten(const std::string& key, const std::string& value) {
  for (const SettingKey& k : settingKeys()) {
    if (key != k.key) continue;
    size_t at = 0;
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    if (k.form == kFormColor) {
      const bool prefix = value.compare(at, 2, "0x") == 0 || value.compare(at, 2, "0X") == 0;
      return prefix && onlyDigits(value, at + 2, true);
    }
    // Text forms are checked before a sign is skipped, so any text passes.
    if (isTextForm(k.form)) return true;
    if (at < value.size() && (value[at] == '-' || value[at] == '+')) ++at;
    return onlyDigits(value, at, false);
  }
  // A key the table lacks is not checked here.
  return true;
}

bool settingValueInShiftJis(const std::string& key, const std::string& value, std::string& out) {
  const TextConversion result = utf8ValueToShiftJis(value, out);
  switch (result.fate) {
    case TextFate::Converted:
    case TextFate::KeptAsShiftJis:
      return true;
    // The code is padded to four digits, so U+A5 is reported as "U+00A5". readsAs adds the
    // one-byte character it would be mistaken for.
    case TextFate::NoShiftJisForm: {
      char number[16];
      std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(result.character));
      std::fprintf(stderr, "pack: %s = %s: a character with no Shift-JIS form (%s%s%c), which the settings file is "
                   "written in; nothing written\n", key.c_str(), value.c_str(), number,
                   result.readsAs ? ": its nearest code reads as " : "", result.readsAs ? result.readsAs : ' ');
      return false;
    }
    // Both cases share the report below; utf8ValueToShiftJis converts with kana off, so
    // HalfWidthKana does not come from it.
    case TextFate::NotUtf8:
    case TextFate::HalfWidthKana:
      break;
  }
  std::fprintf(stderr, "pack: %s: the value is neither UTF-8 nor Shift-JIS; nothing written\n", key.c_str());
  return false;
}

// The result is null both for an unknown key and for a key of another form.
const SettingKey* textSetting(const std::string& key) {
  for (const SettingKey& k : settingKeys())
    if (key == k.key) return isTextForm(k.form) ? &k : nullptr;
  return nullptr;
}

bool setTextSettings(const std::vector<GivenText>& texts) {
  for (const GivenText& given : texts) {
    // The loop stops at the first value that is too long, and the values before it stay set.
    if (given.value.size() > kTextSettingBytes) {
      std::fprintf(stderr, "pack: %s = %s: %zu bytes in Shift-JIS, more than the %zu a setting holds; nothing "
                   "written\n", given.key->key, given.asGiven.c_str(), given.value.size(), kTextSettingBytes);
      return false;
    }
    std::memcpy(settingText(given), given.value.c_str(), given.value.size() + 1);
  }
  return true;
}

bool textSettingsReadBack(const std::string& text, const std::vector<GivenText>& texts) {
  // Clearing first means a key the text does not set reads back empty and mismatches, instead of
  // keeping what setTextSettings stored.
  for (const GivenText& given : texts) settingText(given)[0] = 0;
  std::vector<RefusedSetting> refused;
  applySettingsText(text.data(), text.size(), false, "", &refused);
  bool all = true;
  for (const GivenText& given : texts) {
    char expected[kTextSettingBytes + 1];
    std::memcpy(expected, given.value.c_str(), given.value.size() + 1);
    // The engine writes every path with forward slashes, so "a\b" is expected back as "a/b".
    if (given.key->form == kFormPath) toForwardSlashes(expected);
    if (std::strcmp(settingText(given), expected) == 0) continue;
    std::string read;
    systemTextToUtf8(settingText(given), read);
    std::fprintf(stderr, "pack: %s = %s would read back as %s; nothing written\n", given.key->key,
                 given.asGiven.c_str(), read.c_str());
    // The loop goes on, so every mismatch is reported.
    all = false;
  }
  return all;
}
