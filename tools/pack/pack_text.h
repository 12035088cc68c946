// The texts pack stores for the engine, which reads them as Shift-JIS: with --utf8 one
// written in UTF-8 is converted, and one that is not UTF-8 is never converted.
#pragma once
#include <cstddef>
#include <string>

enum class TextFate {
  Converted,       // well-formed UTF-8, now Shift-JIS
  KeptAsShiftJis,  // not UTF-8, but reads as Shift-JIS: stored as it stands
  NotUtf8,         // neither: refused
  NoShiftJisForm,  // UTF-8 with a character Shift-JIS cannot hold: refused
};

struct TextConversion {
  TextFate fate;
  size_t line = 0;     // NotUtf8, NoShiftJisForm: the line (from 1) of the first fault
  bool utf16 = false;  // NotUtf8: the text starts with a UTF-16 byte-order mark
  bool shiftJis = false;  // NoShiftJisForm: the text reads as Shift-JIS as well
};

// The Shift-JIS form of a text written in UTF-8, into out (for Converted and KeptAsShiftJis).
// A UTF-8 byte-order mark at the start only marks the text as UTF-8 and is dropped: Shift-JIS
// has no such character, and the script reader would pair its last byte with the next one.
TextConversion utf8TextToShiftJis(const std::string& text, std::string& out);

// A file name written in UTF-8 in Shift-JIS; false when it is not UTF-8 or a character has
// no Shift-JIS form.
bool utf8NameToShiftJis(const std::string& name, std::string& out);
