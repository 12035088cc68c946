// Number forms, the container split and the check of a stored save.
#include "persist/save_format.h"

#include <cstdio>
#include <cstring>

#include "runtime/convert.h"
#include "runtime/keyvalue.h"

namespace {

// Forms of the fixed-length lines ('d' dec, 'u' udec, 'x' hex, 'f' float, 'b' b32,
// 't' text), and how many values a reader needs.
struct LineRule {
  const char* forms;
  size_t minimum;
};
constexpr LineRule kScQ = {"udddddduuuuffdd", 15};
constexpr LineRule kScXYWH = {"dddduuuuuuuuddddddddffff", 24};
constexpr LineRule kMotion = {"uudddddd", 8};
constexpr LineRule kMotionM = {"uuddddddd", 9};
constexpr LineRule kMotionS = {"uuddddddt", 9};
constexpr LineRule kImage = {"tttddxxxd" "dddduuf" "dddduuf" "dddddddd" "dudd" "xdd" "fffffff" "ddddddd" "ddd" "t", 53};
constexpr LineRule kImageF = {"dduuud", 5};
constexpr LineRule kSound = {"tddddd", 5};
constexpr LineRule kMassage = {"ddddddddd", 9};
constexpr LineRule kFont = {"txxxxtxxxxd", 11};
constexpr LineRule kWindow = {"ddddddddddddddd", 15};
constexpr LineRule kFile = {"bd", 2};
// One "msgImage" record: fields joined by "|".
constexpr LineRule kLogImage = {"ttxdd" "xxxxx" "xxxx" "d" "xx" "xxxx" "x" "xxxxx" "dddd", 27};

struct ArrayRule {
  const char* key;
  char form;
};
constexpr ArrayRule kArrays[] = {
    {"msgScreenX", 'd'}, {"msgScreenY", 'd'}, {"msgScreenW", 'x'}, {"msgScreenH", 'x'}, {"msgCounts", 'x'},
    {"msgHash", 'b'},    {"msgLine", 'x'},    {"msgSave", 'x'},    {"saveFlags", 'x'},
};
constexpr size_t kArrayLength = 200;

bool allOf(const std::string& v, size_t from, bool (*accept)(char)) {
  if (from >= v.size()) return false;
  for (size_t i = from; i < v.size(); ++i)
    if (!accept(v[i])) return false;
  return true;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isB32Digit(char c) { return isDigit(c) || (c >= 'A' && c <= 'V') || (c >= 'a' && c <= 'v'); }
bool isFloatChar(char c) { return isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

bool valueHasForm(const std::string& v, char form) {
  switch (form) {
    case 'd':
      return allOf(v, !v.empty() && v[0] == '-' ? 1 : 0, isDigit);
    case 'u':
      return allOf(v, 0, isDigit);
    case 'x':
      return allOf(v, 0, isHexDigit);
    case 'b':
      return allOf(v, 0, isB32Digit);
    case 'f':
      return allOf(v, 0, isFloatChar) || v == "inf" || v == "-inf" || v == "nan" || v == "-nan";
    default:
      return true;
  }
}

bool valuesHaveForms(const std::vector<std::string>& values, const LineRule& rule) {
  if (values.size() < rule.minimum) return false;
  const size_t formCount = std::strlen(rule.forms);
  for (size_t i = 0; i < values.size() && i < formCount; ++i)
    if (!valueHasForm(values[i], rule.forms[i])) return false;
  return true;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Digits, and for motion lines "_" and more digits.
bool isNumberSuffix(std::string_view s, bool withChainIndex) {
  const size_t cut = withChainIndex ? s.find('_') : std::string_view::npos;
  if (withChainIndex && cut == std::string_view::npos) return false;
  const std::string_view first = s.substr(0, cut);
  if (first.empty()) return false;
  for (char c : first)
    if (!isDigit(c)) return false;
  if (!withChainIndex) return true;
  const std::string_view second = s.substr(cut + 1);
  if (second.empty()) return false;
  for (char c : second)
    if (!isDigit(c)) return false;
  return true;
}

// The rule of an "Image..." key, or null for one that is not a state key.
const LineRule* imageRule(std::string_view rest) {
  if (!rest.empty() && isDigit(rest[0])) return isNumberSuffix(rest, false) ? &kImage : nullptr;
  if (startsWith(rest, "F") && isNumberSuffix(rest.substr(1), false)) return &kImageF;
  static constexpr struct {
    const char* letters;
    const LineRule* rule;
  } kMotionKeys[] = {{"RX", &kMotion}, {"RY", &kMotion}, {"RZ", &kMotion}, {"A", &kMotion},  {"L", &kMotion},
                     {"C", &kMotion},  {"M", &kMotionM}, {"S", &kMotionS}, {"X", &kMotion},  {"Y", &kMotion},
                     {"W", &kMotion},  {"H", &kMotion}};
  for (const auto& k : kMotionKeys)
    if (startsWith(rest, k.letters) && isNumberSuffix(rest.substr(std::strlen(k.letters)), true)) return k.rule;
  return nullptr;
}

const LineRule* lineRule(std::string_view key) {
  if (key == "ScQ") return &kScQ;
  if (key == "ScXYWH") return &kScXYWH;
  if (key == "Massage") return &kMassage;
  if (key == "Font") return &kFont;
  if (key == "Window") return &kWindow;
  if (key == "File" || key == "File2") return &kFile;
  if (startsWith(key, "Sound") && isNumberSuffix(key.substr(5), false)) return &kSound;
  if (startsWith(key, "Image")) return imageRule(key.substr(5));
  return nullptr;
}

// Items of "Integer" and "String": a "g_" name, "=", and a number or a quoted text.
bool variableItemsValid(const std::vector<std::string>& items, bool strings) {
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    if (item.empty() && i + 1 == items.size()) continue;
    const size_t equals = item.find('=');
    if (equals == std::string::npos || item.compare(0, 2, "g_") != 0) return false;
    std::string value = item.substr(equals + 1);
    while (!value.empty() && (value[0] == ' ' || value[0] == '\t')) value.erase(0, 1);
    if (strings) {
      if (value.size() < 2 || (value[0] != '\'' && value[0] != '"') || value.back() != value[0]) return false;
    } else if (!valueHasForm(value, 'd')) {
      return false;
    }
  }
  return true;
}

bool logImagesValid(const std::vector<std::string>& records) {
  for (const std::string& record : records) {
    if (record.empty()) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t bar = record.find('|'); bar != std::string::npos; bar = record.find('|', start)) {
      fields.push_back(record.substr(start, bar - start));
      start = bar + 1;
    }
    fields.push_back(record.substr(start));
    if (!valuesHaveForms(fields, kLogImage)) return false;
  }
  return true;
}

}  // namespace

void appendDec(std::string& out, int32_t value) {
  char buffer[12];
  out += itoa10(value, buffer);
}

void appendUdec(std::string& out, uint32_t value) {
  char buffer[11];
  out += ultoa10(value, buffer);
}

void appendHex(std::string& out, uint32_t value) {
  char buffer[9];
  out += itoa16(value, buffer);
}

void appendFloat(std::string& out, float value) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  out.append(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

void appendB32(std::string& out, uint64_t value) {
  char buffer[14];
  out += ulltoa32(value, buffer);
}

std::vector<std::string_view> splitSaveContainer(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  size_t line = 0;
  while (line < text.size()) {
    size_t end = text.find('\n', line);
    if (end == std::string_view::npos) end = text.size();
    if (end - line == 1 && text[line] == '`') {
      pieces.push_back(text.substr(start, line - start));
      start = end < text.size() ? end + 1 : end;
    }
    line = end + 1;
  }
  pieces.push_back(start < text.size() ? text.substr(start) : std::string_view());
  return pieces;
}

std::string joinSaveStack(const std::vector<std::string_view>& pieces, size_t count) {
  std::string out;
  for (size_t i = 0; i < count && i < pieces.size(); ++i) {
    if (i) out += kSaveSeparatorLine;
    out += pieces[i];
    out += '\n';
  }
  return out;
}

namespace {

const char* checkStateLines(const KeyValueMap& map, bool current) {
  for (const auto& [key, values] : map) {
    if (const LineRule* rule = lineRule(key)) {
      if (!valuesHaveForms(values, *rule)) return "a line without its values";
      continue;
    }
    for (const ArrayRule& a : kArrays) {
      if (key != a.key) continue;
      if (values.size() < kArrayLength) return "a short backlog array";
      for (size_t i = 0; i < kArrayLength; ++i)
        if (!valueHasForm(values[i], a.form)) return "a backlog array value";
    }
    if (key == "Integer" && !variableItemsValid(values, false)) return "an integer variable";
    if (key == "String" && !variableItemsValid(values, true)) return "a string variable";
    if (startsWith(key, "msgImage") && !logImagesValid(values)) return "a backlog image record";
  }
  // A state saved without makeSave holds nothing but its comment; any other lacks nothing.
  const bool commentOnly = map.size() == 1 && map.contains("Comment");
  if (current && !commentOnly && !map.contains("File")) return "no script position";
  if (current && !map.contains("Comment")) return "no comment line";
  return nullptr;
}

}  // namespace

const char* checkSaveState(std::string_view text, bool current) {
  KeyValueMap map;
  parseKeyValues(map, text.data(), text.size());
  return checkStateLines(map, current);
}

const char* checkSaveContainer(std::string_view text, KeyValueMap* currentState) {
  if (text.empty() || text.back() != '\n') return "no final line feed";
  const std::vector<std::string_view> pieces = splitSaveContainer(text);
  KeyValueMap map;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const bool current = i + 1 == pieces.size();
    KeyValueMap& lines = current && currentState ? *currentState : map;
    parseKeyValues(lines, pieces[i].data(), pieces[i].size());
    if (const char* problem = checkStateLines(lines, current)) return problem;
  }
  return nullptr;
}
