// Text handed to the system or taken from it (paths, font names, clipboard text) in real
// CP932: 0x81-0x9F and 0xE0-0xFC start a two-byte character, 0xA1-0xDF are single
// half-width katakana. Script text is scanned by another rule (any byte 0x81-0xFE pairs
// with the next, see dbcs.h) because stored scripts and saves are measured with it; the
// system must get exactly the characters meant, so here nothing is guessed: a byte or
// character without a mapping fails the whole conversion instead of being dropped.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// 0x81-0x9F and 0xE0-0xFC.
inline bool isSystemLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Whether every character of the text is one of CP932.
bool isSystemText(std::string_view text);
// CP932 to UTF-8; false (out untouched) when a byte has no character.
bool systemTextToUtf8(std::string_view text, std::string& utf8);
// UTF-8 to CP932; false (out untouched) for a malformed sequence or a character CP932
// cannot hold, or one that would not convert back to itself (U+00A5 is not "\\").
bool utf8ToSystemText(std::string_view utf8, std::string& text);

// The CP932 code of the character u (a one-byte code, or the lead byte in the high 8 bits);
// 0 when CP932 has none. A code that reads back as another one-byte character is none
// (U+00A5 yen as "\\", U+203E overline as "~": a path, a quoted string or a Lua or Squirrel
// string would end or split elsewhere). exact: only a code that reads back as u itself;
// otherwise a double-byte look-alike counts (U+301C wave dash as U+FF5E, U+2212 minus as
// U+FF0D), which shows alike in a text but names another file.
uint16_t systemCodeOf(char32_t u, bool exact);
