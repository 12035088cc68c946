// The already-read file "already.dat" in the save folder: for every script of the index,
// the read flags of its text blocks, one line "S<key in base 32>=<digits>\n" per script.
#pragma once
#include <cstddef>
#include <string>

void readAlreadyFile();
void writeAlreadyFile();

// The file's text for the current flags, and the flags set from such a text.
std::string buildAlreadyText();
void applyAlreadyText(const char* text, size_t length);
