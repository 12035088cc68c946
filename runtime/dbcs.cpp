// Double-byte-aware counting, finding, splitting, case folding and name ordering.
// Every scan steps over a lead byte and its second byte as one character; a lead byte in
// the last position of a counted text is a one-byte character.
#include <cstring>

#include "runtime/dbcs.h"

namespace {

// The cast to unsigned char keeps bytes of 0x80 and up from turning negative in comparisons and
// shifts.
inline unsigned char byteAt(const char* text, size_t i) { return static_cast<unsigned char>(text[i]); }

// Two-byte character at i in the helpers' form: lead byte low, second byte high.
inline uint16_t dbcsAt(const char* text, size_t i) { return uint16_t(byteAt(text, i) | byteAt(text, i + 1) << 8); }

// matches(i, n) decides whether the character at i, n bytes long, is a separator. Separator bytes
// go into no piece, and the tail is always added. "a,,b" split on ',' gives "a", "", "b", and a
// length of 0 gives one empty piece.
template <typename Match>
std::vector<std::string> splitBytes(const char* text, size_t length, Match matches) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t i = 0; i < length;) {
    size_t n = dbcsCharLength(text, i, length);
    if (matches(i, n)) {
      pieces.emplace_back(text + start, i - start);
      start = i + n;
    }
    i += n;
  }
  pieces.emplace_back(text + start, length - start);
  return pieces;
}

size_t unitCount(const char16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

// Only two-byte characters are compared with ch. The bytes 0x95 0x5C read as 0x5C95.
int countDbcsChar(const char* text, size_t length, uint16_t ch) {
  int count = 0;
  for (size_t i = 0; i < length; i += dbcsCharLength(text, i, length))
    if (dbcsCharLength(text, i, length) == 2 && dbcsAt(text, i) == ch) ++count;
  return count;
}

// A byte equal to ch that is the second byte of a double-byte character is not counted; for
// example, the 0x5C of 0x95 0x5C is skipped.
int countSbcsChar(const char* text, size_t length, char ch) {
  int count = 0;
  for (size_t i = 0; i < length; i += dbcsCharLength(text, i, length))
    if (dbcsCharLength(text, i, length) == 1 && text[i] == ch) ++count;
  return count;
}

// Compares lengthBytes / 2 units one by one, so an odd last byte is ignored and surrogate pairs
// are not joined.
int countUtf16Char(const char16_t* text, size_t lengthBytes, char16_t unit) {
  int count = 0;
  for (size_t i = 0; i < lengthBytes / 2; ++i)
    if (text[i] == unit) ++count;
  return count;
}

// Returns the index of the lead byte of the first match.
int findDbcsChar(const char* text, size_t length, uint16_t ch) {
  for (size_t i = 0; i < length; i += dbcsCharLength(text, i, length))
    if (dbcsCharLength(text, i, length) == 2 && dbcsAt(text, i) == ch) return int(i);
  return -1;
}

int findSbcsChar(const char* text, size_t length, char ch) {
  for (size_t i = 0; i < length; i += dbcsCharLength(text, i, length))
    if (dbcsCharLength(text, i, length) == 1 && text[i] == ch) return int(i);
  return -1;
}

// A null or empty text gives an empty list, while splitDbcsLen with length 0 gives one empty
// piece.
std::vector<std::string> splitDbcs(const char* text, uint16_t ch) {
  if (!text || !*text) return {};
  return splitDbcsLen(text, std::strlen(text), ch);
}

std::vector<std::string> splitDbcsLen(const char* text, size_t length, uint16_t ch) {
  return splitBytes(text, length, [&](size_t i, size_t n) { return n == 2 && dbcsAt(text, i) == ch; });
}

std::vector<std::string> splitSbcs(const char* text, char ch) {
  if (!text || !*text) return {};
  return splitSbcsLen(text, std::strlen(text), ch);
}

std::vector<std::string> splitSbcsLen(const char* text, size_t length, char ch) {
  return splitBytes(text, length, [&](size_t i, size_t n) { return n == 1 && text[i] == ch; });
}

std::vector<std::string> splitUtf16(const char16_t* text, char16_t unit) {
  if (!text || !*text) return {};
  return splitUtf16Len(text, unitCount(text), unit);
}

// count is in units. Each piece holds the units' bytes as stored in memory, two per unit.
std::vector<std::string> splitUtf16Len(const char16_t* text, size_t count, char16_t unit) {
  std::vector<std::string> pieces;
  auto piece = [&](size_t from, size_t to) {
    pieces.emplace_back(reinterpret_cast<const char*>(text + from), (to - from) * 2);
  };
  size_t start = 0;
  for (size_t i = 0; i < count; ++i) {
    if (text[i] == unit) {
      piece(start, i);
      start = i + 1;
    }
  }
  piece(start, count);
  return pieces;
}

// Here the code is read with the lead byte high, unlike the helpers' form. For example, 0x8260 +
// 0x21 = 0x8281, and 0x8340 - 0xA1 = 0x829F.
std::string& foldCase(std::string& text) {
  const size_t length = text.size();
  for (size_t i = 0; i < length;) {
    size_t n = dbcsCharLength(text.data(), i, length);
    if (n == 1) {
      if (text[i] >= 'A' && text[i] <= 'Z') text[i] = char(text[i] + 0x20);
    } else {
      unsigned code = byteAt(text.data(), i) << 8 | byteAt(text.data(), i + 1);
      if (code >= 0x8260 && code <= 0x8279)
        code += 0x21;  // full-width capital -> small letter
      else if (code >= 0x8340 && code <= 0x837E)
        code -= 0xA1;  // katakana -> hiragana (0x82 0x9F..)
      else if (code >= 0x8380 && code <= 0x8393)
        code -= 0xA2;  // the katakana row skips 0x7F, hiragana does not
      // Both bytes are written back even when the code is unchanged.
      text[i] = char(code >> 8);
      text[i + 1] = char(code & 0xFF);
    }
    i += n;
  }
  return text;
}

char* toLowerAscii(char* text) {
  for (char* p = text; *p; ++p) {
    if (isLeadByte(static_cast<unsigned char>(*p))) {
      // Stops at a lead byte followed directly by the terminator, so the loop never steps past the
      // terminator.
      if (!p[1]) break;
      ++p;
    } else if (*p >= 'A' && *p <= 'Z') {
      *p = char(*p + 0x20);
    }
  }
  return text;
}

char* toUpperAscii(char* text) {
  for (char* p = text; *p; ++p) {
    if (isLeadByte(static_cast<unsigned char>(*p))) {
      if (!p[1]) break;
      ++p;
    } else if (*p >= 'a' && *p <= 'z') {
      *p = char(*p - 0x20);
    }
  }
  return text;
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

bool lessName(const std::string& a, const std::string& b) { return a < b; }

// Folds copies because foldCase changes its argument. std::string comparison treats char as
// unsigned, so bytes of 0x80 and up sort after ASCII.
bool lessNameNoCase(const std::string& a, const std::string& b) {
  std::string fa = a, fb = b;
  return foldCase(fa) < foldCase(fb);
}

bool endsInCutLeadByte(std::string_view text) {
  // Only a text whose last byte could start a character needs the walk.
  if (text.empty() || !isLeadByte(static_cast<unsigned char>(text.back()))) return false;
  for (size_t i = 0; i < text.size();) {
    const size_t step = dbcsCharLength(text.data(), i, text.size());
    // Only the character that ends exactly at the text's end decides. For 0x95 0x5C 0x81 the last
    // step is one lead byte, giving true; for 0x95 0x81 one two-byte step covers both bytes,
    // giving false.
    if (i + step == text.size()) return step == 1 && isLeadByte(static_cast<unsigned char>(text[i]));
    i += step;
  }
  return false;
}
