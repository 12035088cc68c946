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

// Whether a 16-bit unit is a Japanese character: CJK symbols, kana, the common kanji, the
// full-width forms.
bool isJapaneseUnit(unsigned unit) {
  return (unit >= 0x3000 && unit <= 0x30FF) || (unit >= 0x4E00 && unit <= 0x9FFF) ||
         (unit >= 0xFF00 && unit <= 0xFFEF);
}

// Whether a text reads, in one byte order, wholly as Japanese characters, at least half of
// them kana or Japanese punctuation (U+3000-U+30FF): UTF-16 hiragana without a line feed is
// bytes 0x30 and 0x41-0x7F, no zero byte, which UTF-8 and Shift-JIS take for ASCII. The kana
// spare texts that merely read as kanji: a run of ASCII letters ("testtest") and Shift-JIS
// ("こんにちは" is 82 B1 82 F1 ...) both do, but give a kana only with a "0" every other byte.
bool readsAsJapaneseUtf16(std::string_view text) {
  for (const int high : {0, 1}) {
    size_t kana = 0;
    bool japanese = true;
    for (size_t i = 0; i < text.size() && japanese; i += 2) {
      const unsigned unit =
          static_cast<unsigned char>(text[i + high]) << 8 | static_cast<unsigned char>(text[i + 1 - high]);
      japanese = isJapaneseUnit(unit);
      if (unit >= 0x3000 && unit <= 0x30FF) ++kana;
    }
    if (japanese && 2 * kana >= text.size() / 2) return true;
  }
  return false;
}

// UTF-16 only on evidence a UTF-8 or Shift-JIS text with a stray zero byte does not give: a
// byte-order mark; zero bytes at one side of the 16-bit units in a real share of them, far
// more often than at the other (the high bytes of ASCII characters); line feeds as whole
// units (0A 00 or 00 0A), more of them than 0A bytes otherwise; or, with no line feed at
// all, Japanese characters alone, most of them kana (readsAsJapaneseUtf16).
bool looksLikeUtf16(std::string_view text) {
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") return true;
  if (text.size() % 2 != 0) return false;
  const size_t units = text.size() / 2;
  size_t zeros[2] = {0, 0}, lineFeeds = 0, unitLineFeeds[2] = {0, 0};
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == 0) ++zeros[i % 2];
    if (byte == '\n') ++lineFeeds;
    if (i % 2 == 0) {
      if (byte == '\n' && text[i + 1] == 0) ++unitLineFeeds[0];  // little-endian
      if (byte == 0 && text[i + 1] == '\n') ++unitLineFeeds[1];  // big-endian
    }
  }
  for (const int side : {0, 1})
    if (8 * zeros[side] >= units && zeros[side] >= 4 * zeros[1 - side] + 1) return true;
  if (2 * std::max(unitLineFeeds[0], unitLineFeeds[1]) > lineFeeds) return true;
  return lineFeeds == 0 && text.size() >= 8 && readsAsJapaneseUtf16(text);
}

// Where the first half-width katakana of a Shift-JIS text lies (a one-byte character
// 0xA1-0xDF), kNone when it has none.
size_t firstHalfWidthKana(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0xA1 && byte <= 0xDF) return at;
    at += isSystemLeadByte(byte) ? 2 : 1;
  }
  return kNone;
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
      TextConversion kept{TextFate::KeptAsShiftJis};
      if (const size_t kana = firstHalfWidthKana(text); kana != kNone) {
        kept.line = lineOf(text, kana);
        kept.character = g_sbcsToUnicode[static_cast<unsigned char>(text[kana])];
      }
      return kept;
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
