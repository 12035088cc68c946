// Rewrites the string literals of Lua source for the stock lexer (see the header).
#include "script/lua/lua_source_filter.h"
#include "runtime/dbcs.h"

namespace {

inline bool isNewline(char c) { return c == '\n' || c == '\r'; }

struct Scanner {
  const char* text;
  size_t length;
  size_t pos = 0;     // next byte to read
  size_t copied = 0;  // text[0..copied) is already in out (or needs no copy yet)
  std::string* out;
  bool changed = false;

  char at(size_t i) const { return i < length ? text[i] : '\0'; }

  // Flushes the untouched text up to i into out.
  void flushTo(size_t i) {
    if (!changed) {
      out->clear();
      out->reserve(length + 64);
      changed = true;
    }
    out->append(text + copied, i - copied);
    copied = i;
  }

  // Level of a long bracket "[" "="* "[" starting at i, or -1.
  int longBracketLevel(size_t i) const {
    if (at(i) != '[') return -1;
    size_t j = i + 1;
    while (j < length && text[j] == '=') ++j;
    if (j >= length || text[j] != '[') return -1;
    return static_cast<int>(j - i - 1);
  }

  // Length of a newline sequence at i (\n, \r, \r\n or \n\r), 0 when none.
  size_t newlineLength(size_t i) const {
    if (i >= length || !isNewline(text[i])) return 0;
    if (i + 1 < length && isNewline(text[i + 1]) && text[i + 1] != text[i]) return 2;
    return 1;
  }

  // Long comment: closes at the first matching bracket, whatever precedes it.
  void skipLongComment(int level) {
    pos += level + 2;
    while (pos < length) {
      if (text[pos] == ']') {
        size_t j = pos + 1;
        while (j < length && text[j] == '=') ++j;
        if (j < length && text[j] == ']' && static_cast<int>(j - pos - 1) == level) {
          pos = j + 1;
          return;
        }
        pos = j;  // the "=" run is stepped over; a "]" after it is looked at again
        continue;
      }
      ++pos;
    }
  }

  void skipLineComment() {
    while (pos < length && !isNewline(text[pos])) ++pos;
  }

  // Long string starting at pos. Finds where a double-byte-aware lexer closes it; when the
  // stock lexer would close it elsewhere, the literal is rewritten as a quoted string.
  void longString(int level) {
    size_t start = pos;
    size_t contentStart = pos + level + 2;
    size_t firstNewline = newlineLength(contentStart);
    size_t i = contentStart + firstNewline;
    unsigned char stored = '[';  // last byte the lexer stored
    bool differs = false;        // a "]" after a lead byte that the stock lexer would take as closing
    size_t contentEnd = 0, closeEnd = 0;
    while (i < length) {
      char c = text[i];
      if (c == ']') {
        size_t j = i + 1;
        while (j < length && text[j] == '=') ++j;
        bool closes = j < length && text[j] == ']' && static_cast<int>(j - i - 1) == level;
        if (isLeadByte(stored)) {
          if (closes) differs = true;
          stored = ']';
          ++i;
          continue;
        }
        if (closes) {
          contentEnd = i;
          closeEnd = j + 1;
          break;
        }
        stored = static_cast<unsigned char>(text[j - 1]);
        i = j;
        continue;
      }
      if (size_t n = newlineLength(i)) {
        stored = '\n';
        i += n;
        continue;
      }
      stored = static_cast<unsigned char>(c);
      ++i;
    }
    if (closeEnd == 0) {  // unfinished: the lexer reports it
      pos = length;
      return;
    }
    if (!differs) {
      pos = closeEnd;
      return;
    }
    flushTo(start);
    // The skipped first line break goes before the literal so that lines keep their numbers.
    out->append(text + contentStart, firstNewline);
    out->push_back('"');
    for (size_t k = contentStart + firstNewline; k < contentEnd;) {
      char c = text[k];
      if (size_t n = newlineLength(k)) {
        out->push_back('\\');
        out->append(text + k, n);
        k += n;
        continue;
      }
      if (c == '\\' || c == '"') out->push_back('\\');
      out->push_back(c);
      ++k;
    }
    out->push_back('"');
    copied = closeEnd;
    pos = closeEnd;
  }

  // Quoted string starting at pos.
  void quotedString() {
    char delimiter = text[pos++];
    while (pos < length) {
      unsigned char c = static_cast<unsigned char>(text[pos]);
      if (c == static_cast<unsigned char>(delimiter)) {
        ++pos;
        return;
      }
      if (isNewline(static_cast<char>(c))) return;  // unfinished string: the lexer reports it
      if (c == '\\') {
        // An escape: the backslash and its first byte; a line break after it may be two bytes.
        size_t n = newlineLength(pos + 1);
        pos += 1 + (n ? n : 1);
        continue;
      }
      if (isLeadByte(c) && pos + 1 < length) {
        char trail = text[pos + 1];
        const char* escape = nullptr;
        if (trail == '\\') escape = "\\\\";
        else if (trail == delimiter) escape = delimiter == '"' ? "\\\"" : "\\'";
        else if (trail == '\n') escape = "\\n";
        else if (trail == '\r') escape = "\\r";
        if (escape) {
          flushTo(pos + 1);
          out->append(escape);
          copied = pos + 2;
        }
        pos += 2;
        continue;
      }
      ++pos;
    }
  }

  void run() {
    while (pos < length) {
      char c = text[pos];
      if (c == '-' && at(pos + 1) == '-') {
        pos += 2;
        int level = longBracketLevel(pos);
        if (level >= 0) skipLongComment(level);
        else skipLineComment();
      } else if (c == '[') {
        int level = longBracketLevel(pos);
        if (level >= 0) longString(level);
        else ++pos;
      } else if (c == '"' || c == '\'') {
        quotedString();
      } else {
        ++pos;
      }
    }
  }
};

}  // namespace

bool filterLuaSource(const char* text, size_t length, std::string& out) {
  if (length > 0 && text[0] == '\x1b') return false;  // precompiled chunk
  Scanner s{text, length, 0, 0, &out, false};
  s.run();
  if (!s.changed) return false;
  s.flushTo(length);
  return true;
}
