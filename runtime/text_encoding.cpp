// Telling Shift-JIS text from UTF-8 text: the check the packing tool warns with and the
// engine reports a script with.
#include <cstdint>

#include "runtime/dbcs.h"
#include "runtime/system_text.h"

namespace {

// The length in bytes of the well-formed UTF-8 character at text[i] (shortest form, no
// surrogate, nothing past U+10FFFF) and its code point; length 0 when there is none.
struct Utf8Char {
  size_t length;
  uint32_t code;
};
Utf8Char utf8CharAt(std::string_view text, size_t i) {
  const unsigned char b = static_cast<unsigned char>(text[i]);
  const int more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (more < 0 || i + static_cast<size_t>(more) >= text.size()) return {0, 0};
  uint32_t code = more == 0 ? b : b & (0x3F >> more);
  for (int k = 1; k <= more; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
    if ((c & 0xC0) != 0x80) return {0, 0};
    code = code << 6 | (c & 0x3F);
  }
  static constexpr uint32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
  if (code < kShortest[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
  return {static_cast<size_t>(more) + 1, code};
}

// Japanese punctuation, kana, kanji and full-width forms: three bytes a character in UTF-8,
// where Shift-JIS text read as UTF-8 gives mostly two-byte Latin letters.
bool isJapaneseCode(uint32_t code) {
  return (code >= 0x3000 && code <= 0x30FF) || (code >= 0x3400 && code <= 0x9FFF) || (code >= 0xFF00 && code <= 0xFFEF);
}

}  // namespace

bool savedAsUtf8(std::string_view text, size_t* firstNonAscii) {
  size_t japanese = 0, other = 0, first = 0;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = utf8CharAt(text, i);
    if (c.length == 0) return false;
    if (japanese + other == 0) first = i;
    ++(isJapaneseCode(c.code) ? japanese : other);
    i += c.length;
  }
  if (japanese + other == 0) return false;
  // Text that reads both ways (half-width katakana pairs are two-byte UTF-8 letters, and
  // UTF-8 kanji often pair up as Shift-JIS kanji and katakana) is what most of it reads as.
  if (japanese <= other && isSystemText(text)) return false;
  if (firstNonAscii) *firstNonAscii = first;
  return true;
}
