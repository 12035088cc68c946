// Number forms, the container split and the check of a stored save.
#include "persist/save_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "runtime/keyvalue.h"

namespace {

// Forms of the fixed-length lines ('d' dec, 'u' udec, 'x' hex, 'f' float, 'b' b32,
// 't' text), and how many values a reader needs.
struct LineRule {
  // One form letter per value position; values past the end of forms are not checked, while fewer
  // than minimum values fail the line.
  std::string_view forms;
  size_t minimum;
};
constexpr LineRule kScQ = {"udddddduuuuffdd", 15};
constexpr LineRule kScXYWH = {"dddduuuuuuuuddddddddffff", 24};
constexpr LineRule kMotionRule = {"uudddddd", 8};
constexpr LineRule kMotionMRule = {"uuddddddd", 9};
constexpr LineRule kMotionSRule = {"uuddddddt", 9};
// 56 forms but 53 required: the last three values are checked only when present.
constexpr LineRule kImage = {"tttddxxxd" "dddduuf" "dddduuf" "dddddddd" "dudd" "xdd" "fffffff" "ddddddd" "ddd" "t", 53};
constexpr LineRule kImageF = {"dduuud", 5};
constexpr LineRule kSound = {"tddddd", 5};
constexpr LineRule kMassage = {"ddddddddd", 9};
constexpr LineRule kFont = {"txxxxtxxxxd", 11};
constexpr LineRule kWindow = {"ddddddddddddddd", 15};
constexpr LineRule kFile = {"bd", 2};
// One "msgImage" record: fields joined by "|".
constexpr LineRule kLogImage = {"ttxdd" "xxxxx" "xxxx" "d" "xx" "xxxx" "x" "xxxxx" "dddd", 27};

// A key whose values all share one form, checked over its first kArrayLength values.
struct ArrayRule {
  std::string_view key;
  char form;
};
constexpr ArrayRule kArrays[] = {
    {"msgScreenX", 'd'}, {"msgScreenY", 'd'}, {"msgScreenW", 'x'}, {"msgScreenH", 'x'}, {"msgCounts", 'x'},
    {"msgHash", 'b'},    {"msgLine", 'x'},    {"msgSave", 'x'},    {"saveFlags", 'x'},
};
constexpr size_t kArrayLength = 200;

// Which bytes each number form is made of.
enum : uint8_t { kDigit = 1, kHexDigit = 2, kB32Digit = 4, kFloatChar = 8 };
struct FormTable {
  uint8_t bits[256] = {};
};
// Digits belong to all four kinds, 'A'..'V' and 'a'..'v' (c + 32) to base 32, 'A'..'F' and
// 'a'..'f' to hex as well, and the float kind adds '.', 'e', 'E', '+' and '-'.
constexpr FormTable makeFormTable() {
  FormTable t;
  for (int c = '0'; c <= '9'; ++c) t.bits[c] = kDigit | kHexDigit | kB32Digit | kFloatChar;
  for (int c = 'A'; c <= 'V'; ++c) t.bits[c] |= kB32Digit, t.bits[c + 32] |= kB32Digit;
  for (int c = 'A'; c <= 'F'; ++c) t.bits[c] |= kHexDigit, t.bits[c + 32] |= kHexDigit;
  for (char c : {'.', 'e', 'E', '+', '-'}) t.bits[static_cast<unsigned char>(c)] |= kFloatChar;
  return t;
}
constexpr FormTable kForms = makeFormTable();

// Which of those kinds each form's bytes are; text (any other form) is not looked at.
constexpr uint8_t formKind(char form) {
  // Text forms such as 't' give 0, which callers take as accepting any bytes.
  switch (form) {
    case 'd': case 'u': return kDigit;
    case 'x': return kHexDigit;
    case 'b': return kB32Digit;
    case 'f': return kFloatChar;
    default: return 0;
  }
}

// At least one byte from `from` on, each of them of the kind.
inline bool allOf(std::string_view v, size_t from, uint8_t kind) {
  // An empty value, or one holding nothing after its sign, fails.
  if (from >= v.size()) return false;
  for (size_t i = from; i < v.size(); ++i)
    if (!(kForms.bits[static_cast<unsigned char>(v[i])] & kind)) return false;
  return true;
}

// Whether the digits of a number of the form fit the width the writer writes it in:
// 32 bits for decimal (signed or unsigned) and hexadecimal, 64 bits for base 32. A wider
// value was never written and would only load wrapped.
bool digitsFit(std::string_view v, char form) {
  const bool negative = !v.empty() && v[0] == '-';
  std::string_view digits = v.substr(negative ? 1 : 0);
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  // Leading zeros are already dropped, so "0004294967295" still fits while "4294967296" does not;
  // digit strings of equal length compare as numbers. A positive 'd' value may reach 4294967295 as
  // well.
  switch (form) {
    case 'd': case 'u': {
      const std::string_view largest = negative ? "2147483648" : "4294967295";
      return digits.size() < largest.size() || (digits.size() == largest.size() && digits <= largest);
    }
    case 'x':
      return digits.size() <= 8;
    // The first digit is limited to the hex-digit bytes, values 0 to 15, so 13 digits never go
    // past 64 bits.
    case 'b':
      // 13 digits of 5 bits: the first may hold 4 of them.
      return digits.size() < 13 || (digits.size() == 13 && (kForms.bits[static_cast<unsigned char>(digits[0])] & kHexDigit));
    default:
      return true;
  }
}

inline bool valueHasForm(std::string_view v, char form) {
  const uint8_t kind = formKind(form);
  if (!kind) return true;
  // Only 'd' may carry a leading minus; 'u', 'x' and 'b' reject one, since '-' is no digit of
  // theirs.
  if (allOf(v, form == 'd' && !v.empty() && v[0] == '-' ? 1 : 0, kind)) return digitsFit(v, form);
  // %g prints infinities and NaNs as words, so a float value may be one of these.
  return form == 'f' && (v == "inf" || v == "-inf" || v == "nan" || v == "-nan");
}

bool valuesHaveForms(std::span<const std::string_view> values, const LineRule& rule) {
  if (values.size() < rule.minimum) return false;
  const size_t n = std::min(values.size(), rule.forms.size());
  for (size_t i = 0; i < n; ++i)
    if (!valueHasForm(values[i], rule.forms[i])) return false;
  return true;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Digits, and for motion lines "_" and more digits.
bool isNumberSuffix(std::string_view s, bool withChainIndex) {
  if (!withChainIndex) return allDigits(s);
  const size_t cut = s.find('_');
  // A motion suffix needs digits on both sides of the first "_": "3_0" passes, "3_" and "3" fail.
  return cut != std::string_view::npos && allDigits(s.substr(0, cut)) && allDigits(s.substr(cut + 1));
}

// The rule of an "Image..." key, or null for one that is not a state key.
const LineRule* imageRule(std::string_view rest) {
  // "Image" is already stripped: "12" gives kImage, "F12" kImageF, "RX3_1" or "A3_1" the plain
  // motion rule, "M3_1" and "S3_1" their own rules; anything else gives null.
  if (rest.empty()) return nullptr;
  const LineRule* motion = &kMotionRule;
  size_t letters = 1;
  switch (rest[0]) {
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
      return isNumberSuffix(rest, false) ? &kImage : nullptr;
    case 'F':
      return isNumberSuffix(rest.substr(1), false) ? &kImageF : nullptr;
    case 'R':
      if (rest.size() < 2 || (rest[1] != 'X' && rest[1] != 'Y' && rest[1] != 'Z')) return nullptr;
      // letters counts the key letters before the suffix: two for "RX", "RY" or "RZ", one
      // otherwise.
      letters = 2;
      break;
    case 'M':
      motion = &kMotionMRule;
      break;
    case 'S':
      motion = &kMotionSRule;
      break;
    case 'A': case 'L': case 'C': case 'X': case 'Y': case 'W': case 'H':
      break;
    default:
      return nullptr;
  }
  return isNumberSuffix(rest.substr(letters), true) ? motion : nullptr;
}

// What a key of a state is checked as.
enum class KeyKind { kOther, kLine, kArray, kIntegers, kStrings, kLogImages };
// rule is set for kLine keys and form for kArray keys; the other kinds use neither.
struct KeyCheck {
  KeyKind kind;
  const LineRule* rule;
  char form;
};

// Keys are sorted by their first byte before any comparison; a key matching nothing is kOther and
// its values are not looked at.
KeyCheck classifyKey(std::string_view key) {
  if (key.empty()) return {KeyKind::kOther, nullptr, 0};
  const LineRule* rule = nullptr;
  switch (key[0]) {
    case 'S':
      if (key == "ScQ") rule = &kScQ;
      else if (key == "ScXYWH") rule = &kScXYWH;
      else if (startsWith(key, "Sound") && isNumberSuffix(key.substr(5), false)) rule = &kSound;
      else if (key == "String") return {KeyKind::kStrings, nullptr, 0};
      break;
    case 'M':
      if (key == "Massage") rule = &kMassage;
      break;
    case 'F':
      if (key == "Font") rule = &kFont;
      else if (key == "File" || key == "File2") rule = &kFile;
      break;
    case 'W':
      if (key == "Window") rule = &kWindow;
      break;
    case 'I':
      if (startsWith(key, "Image")) rule = imageRule(key.substr(5));
      else if (key == "Integer") return {KeyKind::kIntegers, nullptr, 0};
      break;
    case 'm':
    case 's':
      // Any key beginning with "msgImage" is a record list, tested before the exact array names.
      if (startsWith(key, "msgImage")) return {KeyKind::kLogImages, nullptr, 0};
      for (const ArrayRule& a : kArrays)
        if (key == a.key) return {KeyKind::kArray, nullptr, a.form};
      break;
  }
  return {rule ? KeyKind::kLine : KeyKind::kOther, rule, 0};
}

// Items of "Integer" and "String": a "g_" name, "=", and a number or a quoted text.
bool variableItemsValid(std::span<const std::string_view> items, bool strings) {
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string_view item = items[i];
    // An empty item is passed over only in last place; anywhere else it fails for lacking "=".
    if (item.empty() && i + 1 == items.size()) continue;
    const size_t equals = item.find('=');
    // Of the name only the "g_" start and an "=" are required; whitespace after "=" is skipped,
    // the name before it is not examined.
    if (equals == std::string_view::npos || !startsWith(item, "g_")) return false;
    std::string_view value = item.substr(equals + 1);
    while (!value.empty() && (value[0] == ' ' || value[0] == '\t')) value.remove_prefix(1);
    if (strings) {
      // A string value is at least two bytes opening and closing with the same quote, ' or "; its
      // inside is not examined, so 'a' passes and 'a" fails.
      if (value.size() < 2 || (value[0] != '\'' && value[0] != '"') || value.back() != value[0]) return false;
    } else if (!valueHasForm(value, 'd')) {
      return false;
    }
  }
  return true;
}

// Each record's fields, cut at every "|", in their forms, at least the required count.
bool logImagesValid(std::span<const std::string_view> records) {
  for (const std::string_view record : records) {
    if (record.empty()) continue;
    // Fields are cut in place rather than split into views; the field count picks the form from
    // kLogImage, and fields past its 31 forms are text.
    const char* p = record.data();
    const char* const end = p + record.size();
    size_t fields = 0;
    for (;; ++p) {
      // One field, up to the next "|" (which is of no form).
      const char form = fields < kLogImage.forms.size() ? kLogImage.forms[fields] : 't';
      const uint8_t kind = formKind(form);
      const char* const start = p;
      if (kind) {
        // A minus is stepped over only in a 'd' field.
        const char* const digits = form == 'd' && p < end && *p == '-' ? p + 1 : p;
        p = digits;
        while (p < end && (kForms.bits[static_cast<unsigned char>(*p)] & kind)) ++p;
        // A field is whole when its scan of form bytes reached "|" or the end; an empty numeric
        // field then fails, as the third field of "a|b||" does, being of form 'x'.
        const bool whole = p == end || *p == '|';
        if (whole && p == digits) return false;
        if (whole && !digitsFit(std::string_view(start, static_cast<size_t>(p - start)), form)) return false;
        // A field with other bytes is read to its "|" and checked whole: only a float written as
        // inf or nan passes.
        if (!whole) {
          // Not all of the form's bytes: only a float's words may still pass.
          while (p < end && *p != '|') ++p;
          if (!valueHasForm(std::string_view(start, static_cast<size_t>(p - start)), form)) return false;
        }
      } else {
        while (p < end && *p != '|') ++p;
      }
      ++fields;
      // A trailing "|" opens one more, empty field, so the loop runs once more before p reaches
      // end.
      if (p == end) break;
    }
    if (fields < kLogImage.minimum) return false;
  }
  return true;
}

}  // namespace

namespace {

constexpr char kDigitChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

// The digits of value in radix 10, or 2 to the `shift` (16, 32), most significant first.
inline char* putDigits(char* p, uint64_t value, unsigned shift) {
  // 24 bytes hold the longest result, 20 decimal digits of a uint64; digits are written backwards
  // from the end, and the do-while writes "0" for zero.
  char digits[24];
  char* const end = digits + sizeof digits;
  char* q = end;
  if (shift == 0) {
    do *--q = static_cast<char>('0' + value % 10); while (value /= 10);
  } else {
    // For a power-of-two radix the low shift bits make one digit: shift 5 masks 31 and steps by
    // 32.
    const uint64_t mask = (uint64_t{1} << shift) - 1;
    do *--q = kDigitChars[value & mask]; while (value >>= shift);
  }
  // No terminator is written; the return points just past the last digit.
  std::memcpy(p, q, static_cast<size_t>(end - q));
  return p + (end - q);
}

}  // namespace

char* putDec(char* p, int32_t value) {
  if (value < 0) *p++ = '-';
  // Negating in 64 bits keeps the smallest int32 whole: -2147483648 gives 2147483648 and writes
  // "-2147483648", 11 bytes of the 12 in appendDec's buffer.
  return putDigits(p, value < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value)) : static_cast<uint64_t>(value), 0);
}
char* putUdec(char* p, uint32_t value) { return putDigits(p, value, 0); }
char* putHex(char* p, uint32_t value) { return putDigits(p, value, 4); }
char* putB32(char* p, uint64_t value) { return putDigits(p, value, 5); }

void appendDec(std::string& out, int32_t value) {
  char buffer[12];
  out.append(buffer, putDec(buffer, value));
}

void appendUdec(std::string& out, uint32_t value) {
  char buffer[11];
  out.append(buffer, putUdec(buffer, value));
}

void appendHex(std::string& out, uint32_t value) {
  char buffer[9];
  out.append(buffer, putHex(buffer, value));
}

void appendFloat(std::string& out, float value) {
  char buffer[32];
  // %g keeps six significant digits, so 1234567.0f is written as 1.23457e+06; a negative n appends
  // nothing.
  const int n = std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  out.append(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

void appendB32(std::string& out, uint64_t value) {
  char buffer[14];
  out.append(buffer, putB32(buffer, value));
}

// A line holding just "`" ends one state: "A\n`\nB\n" splits into "A\n" and "B\n". The last piece
// is whatever follows the last separator, empty if nothing does, so at least one piece is always
// returned.
std::vector<std::string_view> splitSaveContainer(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  size_t line = 0;
  while (line < text.size()) {
    size_t end = text.find('\n', line);
    if (end == std::string_view::npos) end = text.size();
    if (end - line == 1 && text[line] == '`') {
      pieces.push_back(text.substr(start, line - start));
      // A separator as the very last line, with no line feed, leaves start at the end of the text.
      start = end < text.size() ? end + 1 : end;
    }
    line = end + 1;
  }
  pieces.push_back(start < text.size() ? text.substr(start) : std::string_view());
  return pieces;
}

std::string joinSaveStack(const std::vector<std::string_view>& pieces, size_t count) {
  std::string out;
  // A count above the number of pieces is capped; every piece gets a line feed after it and each
  // one but the first a kSaveSeparatorLine before it.
  for (size_t i = 0; i < count && i < pieces.size(); ++i) {
    if (i) out += kSaveSeparatorLine;
    out += pieces[i];
    out += '\n';
  }
  return out;
}

namespace {

// Checks keys in the order lines.keys holds them and returns the first problem as text, or null
// when there is none.
const char* checkStateLines(const KeyValueViews& lines, bool current) {
  for (const auto& [key, run] : lines.keys) {
    const std::span<const std::string_view> values = valuesOf(lines, run);
    const KeyCheck check = classifyKey(key);
    switch (check.kind) {
      case KeyKind::kLine:
        if (!valuesHaveForms(values, *check.rule)) return "a line without its values";
        break;
      case KeyKind::kArray:
        if (values.size() < kArrayLength) return "a short backlog array";
        // Fewer than 200 values fail; of a longer array only the first 200 are checked.
        for (size_t i = 0; i < kArrayLength; ++i)
          if (!valueHasForm(values[i], check.form)) return "a backlog array value";
        break;
      case KeyKind::kIntegers:
        if (!variableItemsValid(values, false)) return "an integer variable";
        break;
      case KeyKind::kStrings:
        if (!variableItemsValid(values, true)) return "a string variable";
        break;
      case KeyKind::kLogImages:
        if (!logImagesValid(values)) return "a backlog image record";
        break;
      case KeyKind::kOther:
        break;
    }
  }
  // A state saved without makeSave holds nothing but its comment; any other lacks nothing.
  const bool hasComment = lines.keys.contains("Comment");
  // Only the current state has these rules: it needs a Comment key, and a File key unless Comment
  // is its only key. A current state holding Comment and ScQ but no File fails with "no script
  // position".
  const bool commentOnly = lines.keys.size() == 1 && hasComment;
  if (current && !commentOnly && !lines.keys.contains("File")) return "no script position";
  if (current && !hasComment) return "no comment line";
  return nullptr;
}

}  // namespace

// Parses text as one state and checks it alone; current selects the checks that only the last
// state of a container gets.
const char* checkSaveState(std::string_view text, bool current) {
  KeyValueViews lines;
  parseKeyValueViews(lines, text.data(), text.size());
  return checkStateLines(lines, current);
}

const char* checkSaveContainer(std::string_view text, KeyValueViews* currentState) {
  // An empty text fails here, so splitSaveContainer only sees text ending in a line feed.
  if (text.empty() || text.back() != '\n') return "no final line feed";
  const std::vector<std::string_view> pieces = splitSaveContainer(text);
  KeyValueViews stacked;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const bool current = i + 1 == pieces.size();
    // The last piece is parsed into *currentState when one is given, handing its lines back to the
    // caller; earlier pieces reuse the local stacked.
    KeyValueViews& lines = current && currentState ? *currentState : stacked;
    parseKeyValueViews(lines, pieces[i].data(), pieces[i].size());
    if (const char* problem = checkStateLines(lines, current)) return problem;
  }
  return nullptr;
}
