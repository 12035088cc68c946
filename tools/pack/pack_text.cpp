// Converting the texts and names pack stores from UTF-8 to Shift-JIS; see pack_text.h.
#include "tools/pack/pack_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "runtime/dbcs.h"
#include "runtime/system_text.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr size_t kNone = std::string::npos;

size_t lineOf(std::string_view text, size_t at) {
  return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The first fault of a UTF-8 text: where it lies, what it is and the character.
struct Fault {
  size_t at = kNone;
  TextFate fate = TextFate::Converted;
  char32_t character = 0;
  char readsAs = 0;
};

// Appends the Shift-JIS form of the well-formed character u to out; a fault when it has none
// (see systemCodeOf), or when it is a half-width katakana and kana refuses them.
bool appendShiftJis(char32_t u, bool kana, std::string& out, Fault& fault) {
  const uint16_t code = systemCodeOf(u, false);
  if (code == 0) {
    fault.fate = TextFate::NoShiftJisForm;
    const uint16_t nearest = u <= 0xFFFF ? g_unicodeToDbcs[u] : 0;
    if (nearest != 0 && nearest < 0x80) fault.readsAs = static_cast<char>(nearest);
  } else if (code >= 0xA1 && code <= 0xDF && kana) {
    fault.fate = TextFate::HalfWidthKana;
  } else {
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code);
    return true;
  }
  fault.character = u;
  return false;
}

// Converts text[from..] from UTF-8 to Shift-JIS into out. The first character that is not
// well-formed UTF-8 (malformed, kNone for none) ends the walk; the first other fault is kept
// in fault, and the walk goes on to find a malformed one after it.
void convert(std::string_view text, size_t from, bool kana, std::string& out, size_t& malformed, Fault& fault) {
  malformed = kNone;
  out.clear();
  out.reserve(text.size() - from);
  for (size_t at = from; at < text.size();) {
    const size_t start = at;
    const int32_t u = readUtf8Char(text, at);
    if (u < 0) {
      malformed = start;
      return;
    }
    Fault here;
    if (!appendShiftJis(static_cast<char32_t>(u), kana, out, here) && fault.at == kNone) {
      fault = here;
      fault.at = start;
    }
  }
}

// Where the first byte that starts no CP932 character lies (the reading of isSystemText);
// kNone when the whole text reads as CP932.
size_t shiftJisEnd(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = isSystemLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
    if (at + length > text.size() || !isSystemText(text.substr(at, length))) return at;
    at += length;
  }
  return kNone;
}

// UTF-16: a byte-order mark, or zero bytes at one side of the 16-bit units far more often
// than at the other (the high byte of ASCII characters).
bool looksLikeUtf16(std::string_view text) {
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") return true;
  if (text.size() % 2 != 0) return false;
  size_t zeros[2] = {0, 0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == 0) ++zeros[i % 2];
  return std::max(zeros[0], zeros[1]) >= 4 * std::min(zeros[0], zeros[1]) + 1;
}

}  // namespace

TextConversion utf8TextToShiftJis(const std::string& text, std::string& out) {
  TextConversion result{TextFate::NotUtf8};
  // UTF-16 is refused as a whole, from its first line.
  if (looksLikeUtf16(text)) {
    result.utf16 = true;
    result.line = 1;
    return result;
  }
  // A zero byte is in no text the engine reads: binary data. Shift-JIS and UTF-8 would both
  // pass it along.
  if (const void* zero = std::memchr(text.data(), 0, text.size())) {
    result.zeroByte = true;
    result.line = lineOf(text, static_cast<size_t>(static_cast<const char*>(zero) - text.data()));
    return result;
  }
  const size_t from = text.compare(0, kUtf8Mark.size(), kUtf8Mark) == 0 ? kUtf8Mark.size() : 0;
  std::string converted;
  size_t malformed;
  Fault fault;
  convert(text, from, true, converted, malformed, fault);
  if (malformed != kNone) {
    const size_t shiftJisStop = shiftJisEnd(text);
    if (shiftJisStop == kNone) {
      out = text;
      return {TextFate::KeptAsShiftJis};
    }
    result.utf8Line = lineOf(text, malformed);
    result.shiftJisLine = lineOf(text, shiftJisStop);
    result.line = std::max(result.utf8Line, result.shiftJisLine);
    return result;
  }
  if (fault.at != kNone) {
    result.fate = fault.fate;
    result.line = lineOf(text, fault.at);
    result.character = fault.character;
    result.readsAs = fault.readsAs;
    result.shiftJis = fault.fate == TextFate::NoShiftJisForm && shiftJisEnd(text) == kNone;
    return result;
  }
  out = std::move(converted);
  return {TextFate::Converted};
}

bool utf8NameToShiftJis(const std::string& name, std::string& out) {
  std::string converted;
  size_t malformed;
  Fault fault;
  convert(name, 0, false, converted, malformed, fault);
  if (malformed != kNone || fault.at != kNone || name.find('\0') != std::string::npos) return false;
  out = std::move(converted);
  return true;
}
