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

// Whether a 16-bit unit is a character a Japanese text holds: ASCII with tab and the line
// breaks, the punctuation and symbols Shift-JIS has (… ― “” ※ ℃ Ⅰ → ∞ ① ─ ■ ★ ♪ ✓), the
// CJK symbols and kana, the common kanji and the full-width forms.
bool isJapaneseTextUnit(unsigned unit) {
  return unit == '\t' || unit == '\n' || unit == '\r' || (unit >= 0x20 && unit <= 0x7E) ||
         (unit >= 0x2010 && unit <= 0x205E) || (unit >= 0x2100 && unit <= 0x22FF) ||
         (unit >= 0x2460 && unit <= 0x24FF) || (unit >= 0x2500 && unit <= 0x27BF) ||
         (unit >= 0x3000 && unit <= 0x30FF) || (unit >= 0x4E00 && unit <= 0x9FFF) ||
         (unit >= 0xFF00 && unit <= 0xFFEF);
}

// Hiragana and katakana, with the prolonged sound mark and the iteration marks. Not the
// symbols around them (U+3030 〰 is "00" read as one unit).
bool isKanaUnit(unsigned unit) {
  return (unit >= 0x3041 && unit <= 0x3096) || unit == 0x309D || unit == 0x309E || (unit >= 0x30A1 && unit <= 0x30FA) ||
         (unit >= 0x30FC && unit <= 0x30FE);
}

unsigned unitAt(std::string_view text, size_t i, bool bigEndian) {
  const unsigned first = static_cast<unsigned char>(text[i]), second = static_cast<unsigned char>(text[i + 1]);
  return bigEndian ? first << 8 | second : second << 8 | first;
}

// Whether a text of at least four units reads, in that byte order, as a Japanese text: every
// unit a character one holds, and a kana for every four characters past ASCII at least. The
// kana spare texts that merely read as kanji: ASCII letters pair into kanji ("testtest") as
// Shift-JIS kana do ("こんにちは" is 82 B1 82 F1 ...), but into a kana only with a "0" every
// other byte.
bool readsAsJapaneseUtf16(std::string_view text, bool bigEndian) {
  if (text.size() % 2 != 0 || text.size() < 8) return false;
  size_t kana = 0, wide = 0;
  for (size_t i = 0; i < text.size(); i += 2) {
    const unsigned unit = unitAt(text, i, bigEndian);
    if (!isJapaneseTextUnit(unit)) return false;
    if (unit > 0x7F) ++wide;
    if (isKanaUnit(unit)) ++kana;
  }
  return kana > 0 && 4 * kana >= wide;
}

// The first characters of the text read as UTF-16 in that byte order, in UTF-8.
std::string utf16Start(std::string_view text, bool bigEndian) {
  std::string start;
  for (size_t i = 0; i + 1 < text.size() && i < 24; i += 2) {
    const unsigned unit = unitAt(text, i, bigEndian);
    if (unit < 0x80) {
      start += static_cast<char>(unit);
    } else if (unit < 0x800) {
      start += static_cast<char>(0xC0 | unit >> 6);
      start += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      start += static_cast<char>(0xE0 | unit >> 12);
      start += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      start += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return text.size() > 24 ? start + "…" : start;
}

bool wellFormedUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();)
    if (readUtf8Char(text, at) < 0) return false;
  return true;
}

// What a text with a zero byte is: UTF-16 only on evidence a UTF-8 or Shift-JIS text with
// stray zero bytes does not give. One zero byte, or one line feed as a unit, is none.
// Evidence: every unit a character of a Japanese text (readsAsJapaneseUtf16); zero bytes at
// one side of the units, two at least, in a real share of them and far more often than at
// the other side (the high bytes of ASCII characters); or line feeds as whole units (0A 00
// or 00 0A), two at least, more of them than other 0A bytes at the units' low side.
bool zeroBytesMakeUtf16(std::string_view text) {
  if (text.size() % 2 != 0) return false;
  if (readsAsJapaneseUtf16(text, false) || readsAsJapaneseUtf16(text, true)) return true;
  const size_t units = text.size() / 2;
  size_t zeros[2] = {0, 0}, unitLineFeeds[2] = {0, 0}, lowLineFeeds[2] = {0, 0};
  for (size_t i = 0; i < text.size(); i += 2) {
    const unsigned char first = static_cast<unsigned char>(text[i]), second = static_cast<unsigned char>(text[i + 1]);
    zeros[0] += first == 0;
    zeros[1] += second == 0;
    lowLineFeeds[0] += first == '\n';   // little-endian: the low byte first
    lowLineFeeds[1] += second == '\n';  // big-endian
    unitLineFeeds[0] += first == '\n' && second == 0;
    unitLineFeeds[1] += first == 0 && second == '\n';
  }
  for (const int side : {0, 1}) {
    if (zeros[side] >= 2 && 8 * zeros[side] >= units && zeros[side] >= 4 * zeros[1 - side] + 1) return true;
    if (unitLineFeeds[side] >= 2 && 2 * unitLineFeeds[side] > lowLineFeeds[side]) return true;
  }
  return false;
}

// A text without a zero byte that is UTF-16 all the same: it reads in one byte order as a
// Japanese text (hiragana is bytes 0x30 and 0x41-0x7F, which UTF-8 and Shift-JIS take for
// ASCII). Only one without a line feed at its end, as a UTF-8 or Shift-JIS text ends: if it
// reads as ASCII or Shift-JIS too, result tells which. UTF-8 past ASCII is taken as such:
// UTF-16 hardly ever makes it (a kana's low byte 0x80-0xFF, a lead byte, meets 0x30).
bool readsAsUtf16WithoutZeros(std::string_view text, TextConversion& result) {
  if (text.empty() || text.back() == '\n') return false;
  const bool ascii =
      std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii && wellFormedUtf8(text)) return false;
  for (const bool bigEndian : {false, true}) {
    if (!readsAsJapaneseUtf16(text, bigEndian)) continue;
    if (ascii)
      result.alsoReadsAs = "ASCII";
    else if (shiftJisEnd(text) == kNone)
      result.alsoReadsAs = "Shift-JIS";
    if (result.alsoReadsAs) result.utf16Start = utf16Start(text, bigEndian);
    return true;
  }
  return false;
}

// Where the first character of a converted UTF-8 text lies when every one past ASCII is a
// two-byte form whose bytes are half-width katakana in Shift-JIS too (lead C2-DF, second
// byte A1-BF: "ﾎｲ" is CE B2, "β"); kNone otherwise.
size_t firstKanaPairOnly(std::string_view text) {
  size_t first = kNone;
  for (size_t at = 0; at < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    if (lead < 0xC2 || lead > 0xDF || at + 1 >= text.size()) return kNone;
    const unsigned char second = static_cast<unsigned char>(text[at + 1]);
    if (second < 0xA1 || second > 0xBF) return kNone;
    if (first == kNone) first = at;
    at += 2;
  }
  return first;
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
  result.line = 1;
  if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0) {
    result.utf16 = true;
    return result;
  }
  // A zero byte is in no text the engine reads: binary data. Shift-JIS and UTF-8 would both
  // pass it along.
  if (const void* zero = std::memchr(text.data(), 0, text.size())) {
    result.utf16 = zeroBytesMakeUtf16(text);
    result.zeroByte = !result.utf16;
    if (result.zeroByte) result.line = lineOf(text, static_cast<size_t>(static_cast<const char*>(zero) - text.data()));
    return result;
  }
  if (readsAsUtf16WithoutZeros(text, result)) {
    result.utf16 = true;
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
  TextConversion done{TextFate::Converted};
  if (const size_t pair = from == 0 ? firstKanaPairOnly(text) : kNone; pair != kNone) {
    size_t at = pair;
    done.line = lineOf(text, pair);
    done.character = static_cast<char32_t>(readUtf8Char(text, at));
  }
  return done;
}

TextConversion utf8ValueToShiftJis(const std::string& value, std::string& out) {
  std::string converted;
  size_t malformed;
  Fault fault;
  convert(value, 0, false, converted, malformed, fault);
  if (malformed != kNone) {
    if (shiftJisEnd(value) != kNone) return {TextFate::NotUtf8};
    out = value;
    return {TextFate::KeptAsShiftJis};
  }
  if (fault.at != kNone) {
    TextConversion result{fault.fate};
    result.character = fault.character;
    result.readsAs = fault.readsAs;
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

LineEnds scriptLineFeeds(std::string& text) {
  LineEnds ends;
  size_t to = 0, line = 1;
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (isLeadByte(static_cast<unsigned char>(c))) {
      const size_t length = std::min<size_t>(2, text.size() - at);
      for (size_t i = 0; i < length; ++i) text[to++] = text[at + i];
      at += length;
      continue;
    }
    if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      ++ends.pairs;
      ++at;
      continue;
    }
    if (c == '\r' && ends.loneReturn == 0) ends.loneReturn = line;
    if (c == '\n') ++line;
    text[to++] = c;
    ++at;
  }
  text.resize(to);
  return ends;
}
