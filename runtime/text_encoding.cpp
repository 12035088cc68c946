// Telling Shift-JIS text from UTF-8 text: the check the packing tool warns with and the
// engine reports a script with.
#include <cstdint>

#include "runtime/dbcs.h"
#include "runtime/system_text.h"

namespace {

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
    const size_t at = i;
    const int32_t code = readUtf8Char(text, i);
    if (code < 0) return false;
    if (japanese + other == 0) first = at;
    ++(isJapaneseCode(static_cast<uint32_t>(code)) ? japanese : other);
  }
  if (japanese + other == 0) return false;
  // Text that reads both ways (half-width katakana pairs are two-byte UTF-8 letters, and
  // UTF-8 kanji often pair up as Shift-JIS kanji and katakana) is what most of it reads as.
  if (japanese <= other && isSystemText(text)) return false;
  if (firstNonAscii) *firstNonAscii = first;
  return true;
}
