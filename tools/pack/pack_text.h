// The texts pack stores for the engine, which reads them as Shift-JIS: with --utf8 one
// written in UTF-8 is converted, and one that is not UTF-8 is never converted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum class TextFate {
  Converted,       // well-formed UTF-8, now Shift-JIS
  KeptAsShiftJis,  // not UTF-8, but reads as Shift-JIS: stored as it stands
  NotUtf8,         // neither, or a text with a zero byte (UTF-16 and the like): refused
  NoShiftJisForm,  // UTF-8 with a character Shift-JIS cannot hold: refused
  HalfWidthKana,   // UTF-8 with a half-width katakana, which the engine would misread: refused
};

struct TextConversion {
  TextFate fate;
  // NotUtf8, NoShiftJisForm, HalfWidthKana: the line (from 1) to look at. KeptAsShiftJis: the
  // first line with a half-width katakana (0 for none), whose byte the engine reads as the
  // first of two: an existing game's own bytes, kept, but worth a warning. Converted: the
  // first line of a text whose only characters past ASCII are two-byte forms that are a pair
  // of half-width katakana in Shift-JIS as well ("ﾎｲ" is CE B2, "β"), 0 otherwise: taken as
  // UTF-8, as --utf8 says, but worth a note.
  size_t line = 0;
  // NotUtf8, neither UTF-16 nor with a zero byte: the lines where the text stops reading as UTF-8 and as
  // Shift-JIS; line is the later one, as the text is most likely meant as the one that
  // reads further.
  size_t utf8Line = 0, shiftJisLine = 0;
  // NotUtf8: the text looks like UTF-16 (a byte-order mark, zero bytes at one side of the units,
  // line feeds as whole units, or every unit a character of a Japanese text); line 1
  bool utf16 = false;
  // NotUtf8 and utf16: a text without a zero byte or a line feed at its end that reads as
  // ASCII, UTF-8 or Shift-JIS (alsoReadsAs names which) as well as Japanese in UTF-16
  // (utf16Start: its first characters, in UTF-8); a line feed at its end would settle it.
  const char* alsoReadsAs = nullptr;
  std::string utf16Start{};
  bool zeroByte = false;  // NotUtf8: line holds a zero byte, which no text the engine reads has
  bool shiftJis = false;  // NoShiftJisForm: the text reads as Shift-JIS as well
  char32_t character = 0;  // NoShiftJisForm, HalfWidthKana, KeptAsShiftJis, Converted: the character at line
  char readsAs = 0;        // NoShiftJisForm: the one-byte character its nearest code is ("\\", "~"), or 0
};

// The Shift-JIS form of a text written in UTF-8, into out (for Converted and KeptAsShiftJis).
// A UTF-8 byte-order mark at the start only marks the text as UTF-8 and is dropped: Shift-JIS
// has no such character, and the script reader would pair its last byte with the next one.
// Refused (see TextFate): a character with no code of its own by systemCodeOf, the rule the
// engine converts system text by (U+00A5 yen as "\\", U+203E overline as "~" would end a Lua
// string, a Squirrel string or a script's quoted text elsewhere); a half-width katakana, whose
// one byte (0xA1-0xDF) the scripts, loadLua and loadSqu read as the first of two, taking the
// byte after it along. A character whose nearest code is a double-byte look-alike (U+301C
// wave dash as U+FF5E, U+2212 minus as U+FF0D, U+00A2 cent, U+00A3 pound, U+00AC not, U+2014
// dash, U+2016 double bar) is converted to it: it shows alike and reads as one character.
TextConversion utf8TextToShiftJis(const std::string& text, std::string& out);

// A value given on the command line (a setting's text) in Shift-JIS, into out: Converted
// from UTF-8 (a half-width katakana as its one byte), KeptAsShiftJis when it is not UTF-8
// but reads as Shift-JIS, else NotUtf8, or NoShiftJisForm with the character (and readsAs)
// as for a text.
TextConversion utf8ValueToShiftJis(const std::string& value, std::string& out);

// A file name written in UTF-8 in Shift-JIS; false when it is not UTF-8 or a character has
// no Shift-JIS form (or one that is another one-byte character).
bool utf8NameToShiftJis(const std::string& name, std::string& out);

// What scriptLineFeeds did to a script text.
struct LineEnds {
  size_t pairs = 0;       // CR LF pairs stored as LF
  size_t loneReturn = 0;  // the line (from 1) of the first CR without a LF after it, kept; 0 for none
};

// A script text (Shift-JIS, as stored) with its CR LF line ends as LF, in place. The engine
// ends a line at a LF and keeps a CR before it in the line ("*l\r" is no label), so a text
// saved on Windows would not run. The text is walked as the engine walks it: a lead byte and
// the byte after it are one character, so only a CR that starts a character goes, and every
// line ends where it ended. A CR that no LF follows is data, kept.
LineEnds scriptLineFeeds(std::string& text);
