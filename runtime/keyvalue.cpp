// Key/value text, splitting outside quotes and the trimming helpers. Every scan steps
// over a lead byte and its second byte as one character, so a second byte is never a
// quote, delimiter, "=" or line feed.
#include "runtime/keyvalue.h"

#include <cstring>

#include "runtime/dbcs.h"
#include "runtime/trim.h"

namespace {

inline bool isBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Index of the first byte at or after `from` that may be a lead byte (0x81 and up) or is
// `a` or `b`, or `length`. Plain ASCII runs go by without the double-byte step.
inline size_t skipPlain(const char* text, size_t from, size_t length, char a, char b) {
  size_t i = from;
  while (i < length) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x81 || c == a || c == b) break;
    ++i;
  }
  return i;
}

// Index of the next one-byte character `c` (a byte below 0x81) at or after `from`, or
// `length`: one pass that steps over a double-byte character only where one may start.
size_t findChar(const char* text, size_t from, size_t length, char c) {
  size_t i = skipPlain(text, from, length, c, c);
  while (i < length && text[i] != c) i = skipPlain(text, i + dbcsCharLength(text, i, length), length, c, c);
  return i;
}

std::vector<std::string> split(const char* text, size_t length, char delimiter, bool stopAtComment) {
  std::vector<std::string> pieces;
  if (!text || length == 0) return pieces;
  // Once a quote character has no closing partner further on, none of its later
  // occurrences has one either: remember that instead of searching again.
  bool unclosed[2] = {false, false};
  size_t start = 0;
  size_t i = 0;
  // Only a possible lead byte, a quote, the delimiter or a comment starter stops the scan.
  auto plain = [&](char c) {
    return static_cast<unsigned char>(c) < 0x81 && c != delimiter && c != '"' && c != '\'' &&
           !(stopAtComment && (c == ';' || c == '/'));
  };
  while (i < length) {
    while (i < length && plain(text[i])) ++i;
    if (i >= length) break;
    size_t n = dbcsCharLength(text, i, length);
    char c = text[i];
    if (n == 2) {
      i += 2;
      continue;
    }
    if (c == '"' || c == '\'') {
      bool& none = unclosed[c == '\''];
      if (!none) {
        size_t close = findChar(text, i + 1, length, c);
        if (close < length) {
          i = close + 1;
          continue;
        }
        none = true;
      }
    }
    if (stopAtComment && (c == ';' || (c == '/' && i + 1 < length && text[i + 1] == '/'))) {
      length = i;
      break;
    }
    if (c == delimiter) {
      pieces.emplace_back(trimmed(std::string_view(text + start, i - start)));
      start = i + 1;
    }
    ++i;
  }
  pieces.emplace_back(trimmed(std::string_view(text + start, length - start)));
  return pieces;
}

}  // namespace

KeyValueMap& parseKeyValues(KeyValueMap& map, const char* text, size_t length) {
  map.clear();
  if (!text) return map;
  size_t line = 0;
  while (line < length) {
    // Key: up to the first "=" of the line; a line without one is skipped.
    size_t i = skipPlain(text, line, length, '=', '\n');
    while (i < length && text[i] != '=' && text[i] != '\n')
      i = skipPlain(text, i + dbcsCharLength(text, i, length), length, '=', '\n');
    if (i >= length) break;
    if (text[i] == '\n') {
      line = i + 1;
      continue;
    }
    size_t equals = i;
    // Value: up to the line feed; a last line without one is not read.
    size_t lf = findChar(text, equals + 1, length, '\n');
    if (lf >= length) break;
    std::string key(trimmed(std::string_view(text + line, equals - line)));
    const std::string_view value = trimmed(std::string_view(text + equals + 1, lf - equals - 1));
    std::vector<std::string> values;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      values.emplace_back(value.substr(1, value.size() - 2));
    else if (value.empty())
      values.emplace_back();
    else
      values = splitQuoted(value.data(), value.size(), ',');
    map.insert_or_assign(std::move(key), std::move(values));
    line = lf + 1;
  }
  return map;
}

std::vector<std::string> splitQuoted(const char* text, size_t length, char delimiter) {
  return split(text, length, delimiter, false);
}

std::vector<std::string> splitQuotedToComment(const char* text, size_t length, char delimiter) {
  return split(text, length, delimiter, true);
}

const char* trimRange(const char* text, int first, int last, size_t* keptLength) {
  while (first <= last && isBlank(text[first])) ++first;
  while (last >= first && isBlank(text[last])) --last;
  if (keptLength) *keptLength = last >= first ? size_t(last - first + 1) : 0;
  return text + first;
}

const char* trimCopy(const char* text, int first, int last, size_t* keptLength) {
  static char buffer[256];
  size_t kept = 0;
  const char* p = trimRange(text, first, last, &kept);
  // Longer ranges are cut at 255 bytes, never inside a double-byte character.
  size_t n = 0;
  while (n < kept) {
    size_t step = dbcsCharLength(p, n, kept);
    if (n + step > sizeof buffer - 1) break;
    n += step;
  }
  std::memcpy(buffer, p, n);
  buffer[n] = 0;
  if (keptLength) *keptLength = n;
  return buffer;
}

char* trimInPlace(char* text) {
  while (isBlank(*text)) ++text;
  size_t n = std::strlen(text);
  while (n > 0 && isBlank(text[n - 1])) --n;
  text[n] = 0;
  return text;
}
