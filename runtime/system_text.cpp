// Real CP932 for text that crosses to the system; see system_text.h.
#include "runtime/system_text.h"

#include <cstdint>

#include "runtime/dbcs.h"

namespace {

// The UTF-16 unit of the character at text[at] (advancing at); 0 when there is none.
uint16_t readSystemChar(std::string_view text, size_t& at) {
  // at is advanced before any check, so a rejected byte is consumed too. A 0 byte also reads as 0,
  // which is why callers test for NUL before calling.
  const unsigned char b = static_cast<unsigned char>(text[at++]);
  if (b < 0x80) return b;
  if (b >= 0xA1 && b <= 0xDF) return g_sbcsToUnicode[b];
  // A lead byte that is the text's last byte has no trail byte and fails.
  if (!isSystemLeadByte(b) || at == text.size()) return 0;
  const unsigned char trail = static_cast<unsigned char>(text[at++]);
  // The pair indexes the table as lead times 256 plus trail; an invalid trail byte fails.
  return g_trailByteSet[trail] ? g_dbcsToUnicode[b << 8 | trail] : 0;
}

void appendUtf8(std::string& out, uint32_t u) {
  if (u < 0x80) {
    // readSystemChar never gives more than 0xFFFF, so three bytes are enough. For 0x3042 this
    // writes E3 81 82.
    out += char(u);
  } else if (u < 0x800) {
    out += char(0xC0 | u >> 6);
    out += char(0x80 | (u & 0x3F));
  } else {
    out += char(0xE0 | u >> 12);
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  }
}

}  // namespace

bool isSystemText(std::string_view text) {
  for (size_t at = 0; at < text.size();)
    if (text[at] == 0) ++at;
    else if (readSystemChar(text, at) == 0) return false;
  return true;
}

bool systemTextToUtf8(std::string_view text, std::string& utf8) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (size_t at = 0; at < text.size();) {
    // Tested before the read moves at past the byte.
    const bool nul = text[at] == 0;
    const uint16_t u = readSystemChar(text, at);
    if (u == 0 && !nul) return false;
    appendUtf8(out, u);
  }
  utf8 = std::move(out);
  return true;
}

bool utf8ToSystemText(std::string_view utf8, std::string& text) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    const int32_t u = readUtf8Char(utf8, at);
    if (u < 0) return false;
    // U+0000 is written as a 0 byte without a lookup; every other character must read back as
    // itself.
    const uint16_t code = u ? systemCodeOf(static_cast<char32_t>(u), true) : 0;
    if (u && !code) return false;
    if (code > 0xFF) out += char(code >> 8);
    out += char(code);
  }
  text = std::move(out);
  return true;
}

uint16_t systemCodeOf(char32_t u, bool exact) {
  // Characters beyond 0xFFFF have no table entry.
  const uint16_t code = u <= 0xFFFF ? g_unicodeToDbcs[u] : 0;
  if (code == 0) return 0;
  std::string bytes;
  if (code > 0xFF) bytes += char(code >> 8);
  bytes += char(code);
  size_t at = 0;
  // The code is encoded again and read back. A code that reads back as u is kept. A one-byte code
  // that reads back as something else is always refused; a two-byte look-alike is kept only when
  // exact is false.
  if (readSystemChar(bytes, at) == u) return code;
  return exact || code <= 0xFF ? 0 : code;
}
