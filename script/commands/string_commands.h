// String, number and random commands: len, mid, rand, kana, lower, upper (own script
// only) and itos16, stoi16, count, countU, match, split, splitU (all three languages).
#pragma once
#include <string>

// Bodies shared by the three languages.
void cmd_itos16(void* vm);  // value, $result: upper-case hexadecimal of the unsigned value
void cmd_stoi16(void* vm);  // text, %result: value of the hexadecimal text
void cmd_count(void* vm);   // text, character, %result: occurrences at character starts
void cmd_countU(void* vm);  // UTF-16 text, character, %result: equal 16-bit units
void cmd_match(void* vm);   // text, character, %pos: byte index or -1 (Lua/Squirrel: list or nil)
// Lua and Squirrel bodies of split and splitU (a list of pieces); the own script's
// forms parse their own argument text and assign targets.
void cmd_split(void* vm);
void cmd_splitU(void* vm);
void handleSplit(const char* text, int length);
void handleSplitU(const char* text, int length);

// Own-script commands.
void cmd_len(void* vm);                          // %result, text
void cmd_mid(void* vm);                          // $result, text, start, count
void cmd_rand(void* vm);                         // %result, min, max
void cmd_kana(void* vm);                         // $var, mode letters
void handleLower(const char* text, int length);  // $var: A-Z to a-z in place
void handleUpper(const char* text, int length);  // $var: a-z to A-Z in place

// Number of bytes of the one character `ch` is (1 or 2), or 0 when it is not exactly one
// character (a one-byte character, or a lead byte and one more byte).
int singleCharacterLength(const std::string& ch);
// The bytes count bytes from start (0-based); empty when start is at or past the end;
// a negative count or one running past the end takes the rest. A negative start counts as 0.
std::string midBytes(const std::string& text, int start, int count);
// Applies the kana command's conversions for the mode letters to text (needs the
// regular-expression library; unchanged without it).
void convertKana(std::string& text, const std::string& mode);
