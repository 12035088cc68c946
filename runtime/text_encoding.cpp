// Telling Shift-JIS text from UTF-8 text: the check the packing tool warns with and the
// engine reports a script with.
#include <cstdint>

#include "runtime/dbcs.h"

bool isShiftJisText(std::string_view text, size_t* firstBad) {
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t at = i;
    const unsigned char b = static_cast<unsigned char>(text[i]);
    bool good = true;
    if (b < 0x80) continue;
    if (!isLeadByte(b)) good = g_sbcsToUnicode[b] != 0;
    else if (i + 1 == text.size()) good = false;
    else good = g_dbcsToUnicode[b * 256 + static_cast<unsigned char>(text[++i])] != 0;
    if (!good) {
      if (firstBad) *firstBad = at;
      return false;
    }
  }
  return true;
}

bool isUtf8Text(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const int more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || (more > 0 && i + more >= text.size())) return false;
    uint32_t code = more == 0 ? b : b & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = code << 6 | (c & 0x3F);
    }
    static constexpr uint32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    if (code < kShortest[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

bool readsAsUtf8NotShiftJis(std::string_view text, size_t* firstBad) {
  return !isShiftJisText(text, firstBad) && isUtf8Text(text);
}
