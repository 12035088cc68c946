// The save-state text: its number forms, the container that joins stacked states and the
// current one, and the check a stored container passes before a load tears anything down.
//
// A state text is lines of a key, "=" and values joined by ","; a container is states
// joined by separator lines holding only a grave accent. The container is cut only at
// such lines, so a grave accent inside a variable, name, message or comment stays put.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/keyvalue.h"

// A stored slot file (either kind) is 1 to this many bytes; a larger one would not load.
constexpr uint32_t kSaveFileMaxBytes = 1048576;
// The separator line between two states of a container.
constexpr char kSaveSeparatorLine[] = "`\n";
// Colour and style values a reader keeps as they are in effect (2^24: no colour has it).
constexpr uint32_t kKeepValue = 0x1000000;
// Text speed and auto wait a reader keeps as they are in effect.
constexpr int32_t kKeepSpeed = 65536;

// Number forms of the values.
// put*: writes the digits at p (no terminator) and gives the byte after them; at most 11
// bytes (dec), 10 (udec), 8 (hex) and 13 (b32).
char* putDec(char* p, int32_t value);
char* putUdec(char* p, uint32_t value);
char* putHex(char* p, uint32_t value);
char* putB32(char* p, uint64_t value);
void appendDec(std::string& out, int32_t value);    // signed decimal
void appendUdec(std::string& out, uint32_t value);  // unsigned decimal of the 32-bit word
void appendHex(std::string& out, uint32_t value);   // upper-case hexadecimal, no prefix
void appendFloat(std::string& out, float value);    // "%g": at most six significant digits
void appendB32(std::string& out, uint64_t value);   // base 32, digits 0-9 A-V

// The pieces of a container: every state before a separator line, then the text after the
// last one (the current state; empty when the container ends in a separator).
std::vector<std::string_view> splitSaveContainer(std::string_view text);
// The save stack text made of pieces[0 .. count - 1]: each piece and a line feed, with a
// separator line between two pieces.
std::string joinSaveStack(const std::vector<std::string_view>& pieces, size_t count);

// Checks a whole container as read from a slot file: it ends in a line feed, every line
// of every state holds its key's count of values in their forms, and the current state
// has "File" and "Comment". Null when it may be restored, else what is wrong (English,
// for the console). When currentState is not null and the container passes, it receives
// the current state's lines as views into `text`, so a load reads them only once.
const char* checkSaveContainer(std::string_view text, KeyValueViews* currentState = nullptr);
// The same check for one state text (current: "File" and "Comment" are required).
const char* checkSaveState(std::string_view text, bool current);

// Texts that hold separators. A state whose texts need it starts with the line
// kSaveEscapeLine, and then each of its texts has "%", ",", quotes, "|", line breaks, a
// blank at either end and a lead byte at the end as "%" and two hexadecimal digits.
constexpr char kSaveEscapeKey[] = "Escape";
constexpr char kSaveEscapeLine[] = "Escape=%\n";
// While a state is built: plain texts (escape false) or every text escaped; whether a
// plain text would not read back in its place is kept for saveTextsNeedEscape.
void beginSaveTexts(bool escape);
bool saveTextsNeedEscape();
// Where a text stands in its line, which decides what it may hold unescaped.
enum class SaveTextPlace {
  kValue,         // one value among others
  kRecordField,   // one field of a "msgImage" record
  kJoinedValues,  // the whole value, its pieces joined again with "," ("tagBuffer")
  kQuotedItem,    // between single quotes ("String")
  kQuotedValue,   // the whole value between double quotes ("msgBuffer")
};
void appendSaveText(std::string& out, const char* text, size_t capacity, SaveTextPlace place = SaveTextPlace::kValue);
void appendEscapedSaveText(std::string& out, std::string_view text);
std::string decodeSaveText(std::string_view text);
// Whether a state's texts are escaped.
bool saveTextsEscaped(const KeyValueViews& lines);
// Declares the string variable of one escaped "String" item: a name, "=" and the escaped text
// in quotes (the form of an escaped state and of an escaped settings file).
void declareEscapedString(const char* item, int length);
// Appends the "Comment" line to a state text, escaping the comment (and marking the state)
// when it needs it.
void appendSaveComment(std::string& state, std::string_view comment);
// For an escaped state: `decoded` receives its lines with every text decoded (but the
// items of "String" and the records of "msgImage", which their readers decode), held in
// `storage`. False (nothing filled) for a plain state.
bool decodeSaveTexts(const KeyValueViews& stored, KeyValueViews& decoded, std::string& storage);
