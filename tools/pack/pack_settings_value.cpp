// The form of a value given to pack settings.
#include "tools/pack/pack_settings_value.h"

#include <cctype>

#include "persist/settings_keys.h"

namespace {

// The digits of base 10 or 16 from `at` to the end of the value, with blanks around them.
bool onlyDigits(const std::string& value, size_t at, bool hexadecimal) {
  const auto blank = [&](size_t i) { return value[i] == ' ' || value[i] == '\t'; };
  size_t end = value.size();
  while (end > at && blank(end - 1)) --end;
  if (at == end) return false;
  for (size_t i = at; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (!(hexadecimal ? std::isxdigit(c) : std::isdigit(c))) return false;
  }
  return true;
}

}  // namespace

bool settingValueReadsAsWritten(const std::string& key, const std::string& value) {
  for (const SettingKey& k : settingKeys()) {
    if (key != k.key) continue;
    size_t at = 0;
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    if (k.form == kFormColor) {
      const bool prefix = value.compare(at, 2, "0x") == 0 || value.compare(at, 2, "0X") == 0;
      return prefix && onlyDigits(value, at + 2, true);
    }
    if (isTextForm(k.form)) return true;
    if (at < value.size() && (value[at] == '-' || value[at] == '+')) ++at;
    return onlyDigits(value, at, false);
  }
  return true;
}
