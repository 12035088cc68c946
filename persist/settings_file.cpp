// Reading and writing the settings file.
#include "persist/settings_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "graphics/graphics.h"
#include "settings/settings.h"
#include "persist/save_format.h"
#include "persist/settings_keys.h"
#include "platform/clock.h"
#include "runtime/convert.h"
#include "runtime/dbcs.h"
#include "runtime/files.h"
#include "runtime/keyvalue.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "script/script.h"

namespace {

// Copies text into a 256-byte setting, cut at 255 bytes but never inside a double-byte
// character.
void copyText(char* target, const std::string& text) {
  size_t n = 0;
  while (n < text.size() && text[n]) {
    const size_t step = dbcsCharLength(text.data(), n, text.size());
    if (n + step > 255) break;
    n += step;
  }
  std::memcpy(target, text.data(), n);
  target[n] = 0;
}

// The decimal value of a text, or false when it lies outside low..high. More digits than
// any 32-bit value has are outside, whatever 64 bits would wrap them to.
bool decimalWithin(const std::string& text, int32_t low, int32_t high, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  size_t digits = 0;
  while (i + digits < text.size() && text[i + digits] >= '0' && text[i + digits] <= '9') ++digits;
  if (digits > 10) return false;
  const int64_t v = stoll10(text);
  if (v < low || v > high) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// A value the engine cannot use is reported with the file and the key (or handed to the
// caller in `refused`); the setting keeps its default, which the next write puts back into
// the file.
void readKey(const SettingKey& k, const std::string& value, bool escaped, const char* fileName,
             std::vector<RefusedSetting>* refused) {
  int32_t number = 0;
  if (k.form == kFormDecimal || k.form == kFormMiB || k.form == kFormSystemActive) {
    if (!decimalWithin(value, k.low, k.high, number)) {
      if (refused)
        refused->push_back({k.key, value});
      else
        reportError(std::string(fileName) + ": " + k.key + " = " + value.substr(0, 32) +
                    " cannot be used; the default is kept");
      return;
    }
  }
  switch (k.form) {
    case kFormDecimal:
      *static_cast<int*>(k.global) = number;
      break;
    case kFormMiB:
      *static_cast<uint32_t*>(k.global) = static_cast<uint32_t>(number) << 20;
      break;
    case kFormSystemActive:
      *static_cast<int*>(k.global) |= number;
      break;
    case kFormColor:
      *static_cast<int*>(k.global) = static_cast<int>(atoi16(value.c_str() + (value.size() < 2 ? value.size() : 2)));
      break;
    case kFormText:
    case kFormPath:
      copyText(static_cast<char*>(k.global), escaped ? decodeSaveText(value) : value);
      break;
  }
}

// Texts the file carries neither as they stand nor in quotes: a line break, a carriage
// return, or a cut lead byte at the end (it would pair with the byte written after it). A
// file holding one is written with every text escaped, as an escaped save state is; any
// other file is written as it always was, readable by engines that know no escapes.
bool needsEscape(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos || endsInCutLeadByte(text);
}

// A text the reader would cut at a comma, trim, or take out of quotes it begins and ends
// with: written in double quotes, which the reader takes off and keeps the rest as it is.
bool needsQuotes(std::string_view text) {
  if (text.empty()) return false;
  const auto edge = [](char c) { return c == ' ' || c == '\t' || c == '"'; };
  return text.find(',') != std::string_view::npos || edge(text.front()) || edge(text.back());
}

bool startsWithSavePrefix(const std::string& name) { return name.size() >= 2 && name[0] == 's' && name[1] == '_'; }

bool settingTextsNeedEscape() {
  for (const SettingKey& k : settingKeys())
    if (isTextForm(k.form) && needsEscape(static_cast<const char*>(k.global))) return true;
  for (const auto& [name, value] : g_stringVariables)
    if (startsWithSavePrefix(name) && needsEscape(value)) return true;
  return false;
}

void writeKey(std::string& out, const SettingKey& k, bool escape) {
  out += k.key;
  out += " = ";
  switch (k.form) {
    case kFormDecimal:
      out += itos10(*static_cast<const int*>(k.global));
      break;
    case kFormMiB:
      out += ultos10(*static_cast<const uint32_t*>(k.global) >> 20);
      break;
    case kFormSystemActive:
      out += itos10(*static_cast<const int*>(k.global) & 1);
      break;
    case kFormColor:
      out += "0x" + itos16(static_cast<uint32_t>(*static_cast<const int*>(k.global)));
      break;
    case kFormText:
    case kFormPath: {
      char* text = static_cast<char*>(k.global);
      if (k.form == kFormPath) toForwardSlashes(text);
      if (escape) appendEscapedSaveText(out, text);
      else if (needsQuotes(text)) out += std::string("\"") + text + "\"";
      else out += text;
      break;
    }
  }
  out += "\r\n";
}

const std::string* firstPiece(const KeyValueMap& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || it->second.empty()) return nullptr;
  return &it->second.front();
}

// A text is written between quotes it does not hold: single ones, or double ones when its
// first quote is a single one. A quote that closes the run starts a new run between the
// other quotes; the runs are joined with "+", which the reader's string declaration joins
// back into the text. A double-byte character is copied whole: its second byte may be a
// quote (after a half-width katakana), which the reader takes as part of the character.
std::string quotedString(const std::string& text) {
  const size_t first = text.find_first_of("'\"");
  char quote = first != std::string::npos && text[first] == '\'' ? '"' : '\'';
  std::string out(1, quote);
  for (size_t i = 0; i < text.size();) {
    const size_t step = dbcsCharLength(text.data(), i, text.size());
    if (step == 1 && text[i] == quote) {
      out += quote, out += '+';
      quote = quote == '\'' ? '"' : '\'';
      out += quote;
    }
    out.append(text, i, step);
    i += step;
  }
  return out + quote;
}

// Only the variables the writer saves ("s_" names) are declared; the others are passed
// over with one report for the line (or each handed to the caller in `refused`).
void declareVariables(const KeyValueMap& map, const char* key, void (*declare)(const char*, int),
                      const char* fileName, std::vector<RefusedSetting>* refused) {
  auto it = map.find(key);
  if (it == map.end()) return;
  size_t passedOver = 0;
  std::string first;
  for (const std::string& item : it->second) {
    if (item.empty()) continue;
    if (startsWithSavePrefix(item)) {
      declare(item.data(), static_cast<int>(item.size()));
    } else if (refused) {
      refused->push_back({key, item});
    } else if (passedOver++ == 0) {
      first = item.substr(0, std::min<size_t>(item.find('='), 64));
    }
  }
  if (passedOver)
    reportError(std::string(fileName) + ": " + key + "= holds " + std::to_string(passedOver) +
                " variable(s) not named s_..., passed over (the first: " + first + ")");
}

}  // namespace

std::string buildSettingsText(uint32_t now) {
  std::string out = "TotalTime = " + itos16(g_totalTime + (now - g_sessionStart) / 1000) + "\r\n";
  const bool escape = settingTextsNeedEscape();
  for (const SettingKey& k : settingKeys()) writeKey(out, k, escape);
  if (escape) out += std::string(kSaveEscapeKey) + " = %\r\n";
  out += "saveProtect=";
  for (uint8_t flag : g_saveProtect) out += flag ? "1," : "0,";
  out += "\r\nInteger=";
  for (const auto& [name, value] : g_intVariables)
    if (startsWithSavePrefix(name)) out += name + "=" + itos10(value) + ",";
  out += "\r\nString=";
  for (const auto& [name, value] : g_stringVariables) {
    if (!startsWithSavePrefix(name)) continue;
    out += name + "=";
    if (escape) out += '\'', appendEscapedSaveText(out, value), out += '\'';
    else out += quotedString(value);
    out += ',';
  }
  out += "\r\n";
  return out;
}

void applySettingsText(const char* text, size_t length, bool takeOver, const char* fileName,
                       std::vector<RefusedSetting>* refused) {
  KeyValueMap map;
  parseKeyValues(map, text, length);
  if (const std::string* v = firstPiece(map, "TotalTime")) g_totalTime = stoi16(*v);
  // Only a file our writer escaped has the escape line; any other is read as it stands.
  const bool escaped = map.contains(kSaveEscapeKey);
  for (const SettingKey& k : settingKeys()) {
    if (const std::string* v = firstPiece(map, k.key)) readKey(k, *v, escaped, fileName, refused);
    if (k.afterRead) k.afterRead();
  }
  if (takeOver) return;
  if (auto it = map.find("saveProtect"); it != map.end()) {
    // Slots the list does not reach are unprotected.
    for (size_t i = 0; i < std::size(g_saveProtect); ++i)
      g_saveProtect[i] = i < it->second.size() && stoi10(it->second[i]) != 0 ? 1 : 0;
  }
  declareVariables(map, "Integer", declareIntVariables, fileName, refused);
  declareVariables(map, "String", escaped ? declareEscapedString : declareStringVariables, fileName, refused);
}

void keepBadFile(const char* path) {
  const std::string bad = std::string(path) + ".bad";
  removeFile(bad.c_str());
  renameFile(path, bad.c_str());
}

int readSettingsFile(const char* takeOverPath) {
  // No system version to ask for here: g_osMajorVersion keeps its fixed value.
  if (getPathKind(g_settingsPath.c_str()) != 0) {
    g_interpolation = g_osMajorVersion > 5 ? 2 : 0;
    if (!takeOverPath) return 1;
  }
  const char* path = takeOverPath ? takeOverPath : g_settingsPath.c_str();
  uint32_t size = 0;
  if (!loadDataZlib(path, 1, g_workBuffer, size)) {
    if (!takeOverPath) keepBadFile(path);
    return 0;
  }
  // The variable declarations evaluate expressions, which may use the work buffer.
  const std::string text(g_workBuffer, size);
  applySettingsText(text.data(), text.size(), takeOverPath != nullptr, path);
  return 1;
}

int saveSettingBody() {
  const std::string text = buildSettingsText(timeGetTime());
  if (!ensureFolder(g_saveFolder)) return 0;
  return saveDataZlib(g_settingsPath.c_str(), 1, text.data(), static_cast<uint32_t>(text.size()));
}
