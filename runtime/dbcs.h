// Double-byte (CP932) text: conversions to and from UTF-16 and UTF-8, and the
// double-byte-aware count, find, split, case-folding and name-ordering helpers.
//
// A byte 0x81..0xFE is a lead byte: it and the byte after it are one character, so a
// second byte ("\\", "[", "]", quotes, ...) never counts as a separator or letter.
// A double-byte character passed to the helpers is the two bytes read little-endian:
// lead byte in the low 8 bits, second byte in the high 8 bits (e.g. "表" = 0x5C95).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern const bool g_leadByteSet[256];       // 0x81..0xFE
// The one lead-byte test of script text, and the length (1 or 2) of the character at i of
// a text of `length` bytes: a lead byte in the last position is a one-byte character.
inline bool isLeadByte(unsigned char b) { return g_leadByteSet[b]; }
inline size_t dbcsCharLength(const char* text, size_t i, size_t length) {
  return isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length ? 2 : 1;
}
extern const bool g_trailByteSet[256];      // 0x40..0x7E, 0x80..0xFC (not tested by the conversions)
extern const uint16_t g_sbcsToUnicode[256];  // one-byte code -> UTF-16 unit, 0 when none
// Two-byte code (lead * 256 + second) -> UTF-16 unit, 0 when unassigned. Indexable by
// any 16-bit code (codes below 0x8140 give 0).
extern const uint16_t* g_dbcsToUnicode;
// UTF-16 unit -> code: <= 0xFF one byte, else lead byte in the high 8 bits; 0 when none.
extern const uint16_t g_unicodeToDbcs[65536];

extern "C" {

// Conversions. `length` holds the source length in bytes on entry (UTF-16 sources too)
// and the result's length in bytes without its terminator on return. The result is a new
// block released with freeMemory, or null when it cannot be allocated. Unmappable
// characters, and each fault of UTF-8 that is not well-formed (see readUtf8Char), become
// a zero unit or byte. Terminators: UTF-16 one zero unit, UTF-8 three
// zero bytes, CP932 one zero byte.
char16_t* sjis_to_utf16(const char* src, unsigned int* length);
char* sjis_to_utf8(const char* src, unsigned int* length);
// capacity 0: as sjis_to_utf8. Otherwise the UTF-8 text (with its three zero bytes) is
// written over `src` when capacity >= converted length + 3 and `src` is returned; else
// null is returned and *length holds the converted length.
char* sjis_to_utf8_s(char* src, unsigned int* length, unsigned int capacity);
char* utf16_to_sjis(const char16_t* src, unsigned int* length);  // skips a leading U+FEFF
char* utf16_to_utf8(const char16_t* src, unsigned int* length);
char* utf8_to_sjis(const char* src, unsigned int* length);
char16_t* utf8_to_utf16(const char* src, unsigned int* length);

// Releases a block the engine handed to a caller (conversion results, loaded files).
void freeMemory(void* block);

}  // extern "C"

// The runtime's one UTF-8 reader. The code point of the well-formed character at utf8[at]
// (shortest form, no surrogate, nothing past U+10FFFF), advancing at past it; -1 when a
// character starts no well-formed one, at then stepping over the lead byte and those of
// its continuation bytes that came, never over a byte that may start the next character.
int32_t readUtf8Char(std::string_view utf8, size_t& at);

// The conversions as strings: the text, or an empty one when it cannot be converted.
std::string cp932ToUtf8(std::string_view sjis);
std::string utf8ToCp932(const std::string& utf8);

// Counting and finding (lengths in bytes; find returns a byte index or -1).
int countDbcsChar(const char* text, size_t length, uint16_t ch);
int countSbcsChar(const char* text, size_t length, char ch);
int countUtf16Char(const char16_t* text, size_t lengthBytes, char16_t unit);
int findDbcsChar(const char* text, size_t length, uint16_t ch);
int findSbcsChar(const char* text, size_t length, char ch);

// Splitting: n separators give n + 1 pieces, empty pieces kept, nothing trimmed.
// The zero-terminated forms give an empty list for an empty text.
std::vector<std::string> splitDbcs(const char* text, uint16_t ch);
std::vector<std::string> splitDbcsLen(const char* text, size_t length, uint16_t ch);
std::vector<std::string> splitSbcs(const char* text, char ch);
std::vector<std::string> splitSbcsLen(const char* text, size_t length, char ch);
// Pieces hold the UTF-16 bytes (two per unit) of each piece.
std::vector<std::string> splitUtf16(const char16_t* text, char16_t unit);
std::vector<std::string> splitUtf16Len(const char16_t* text, size_t count, char16_t unit);

// Case folding for name ordering: A-Z to a-z, full-width capitals to small letters,
// katakana to hiragana. Changes `text` in place and returns it.
std::string& foldCase(std::string& text);
char* toLowerAscii(char* text);  // one-byte A-Z only, double-byte characters skipped
char* toUpperAscii(char* text);
bool isHighSurrogate(char16_t unit);
// Whether the text's last character is a lead byte without its second byte. The text is
// walked from its first byte, as the scanners walk it: a last byte of 0x81 or more is as
// often the second byte of a whole character.
bool endsInCutLeadByte(std::string_view text);

// Whether a script was saved in UTF-8 instead of Shift-JIS (its Japanese text would not
// show): well-formed UTF-8 with characters past ASCII, which either is not Shift-JIS or
// reads as more Japanese characters in UTF-8 than other ones. firstNonAscii, when given,
// receives where its first character past ASCII starts.
bool savedAsUtf8(std::string_view text, size_t* firstNonAscii = nullptr);
bool lessName(const std::string& a, const std::string& b);        // plain byte order
bool lessNameNoCase(const std::string& a, const std::string& b);  // byte order of foldCase copies
