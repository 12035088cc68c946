// Script lines: cutting a script text into lines and a line into statements.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "runtime/dbcs.h"

// One tokenized line. A statement line (first byte an ASCII letter) holds
// name, argument, name, argument, ...; any other line is one string, the whole line.
using ScriptLine = std::vector<std::string>;

// Called once per line: (context, line start, byte length, line number from 1).
using ScriptLineCallback = void (*)(void* context, const char* line, int length, int lineNumber);

// Cuts text into lines at line feeds (a double-byte pair never ends a line).
// A trailing piece after the last line feed is passed only when it holds two bytes or more.
int splitScriptLines(const char* text, int length, ScriptLineCallback callback, void* context);

// Fills out from one line. Pre-registers defsub names and funcLua/funcSqu functions.
void tokenizeScriptLine(ScriptLine& out, const char* line, int length, int lineNumber);

// Bounds of one script, far above any real game's, so that a small packed file cannot ask
// for gigabytes: its text, its lines and the pieces (names, arguments, text lines) cut
// from it. A piece costs about 32 bytes and a line about 24 more, whatever its length.
inline constexpr uint32_t kScriptMaxBytes = 64u << 20;
inline constexpr size_t kScriptMaxLines = size_t{1} << 20;
inline constexpr size_t kScriptMaxPieces = size_t{1} << 22;

// Appends the tokenized lines of a whole script text to lines. 0, with lines as they were,
// when the text holds more than maxLines lines or maxPieces pieces.
int tokenizeScriptText(const char* text, int length, std::vector<ScriptLine>& lines,
                       size_t maxLines = kScriptMaxLines, size_t maxPieces = kScriptMaxPieces);

// Character classes of the script language.
inline bool isStatementStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool isNameByte(unsigned char c) {
  return c == '.' || (c >= '0' && c <= '9') || c == '@' || (c >= 'A' && c <= 'Z') || c == '_' ||
         (c >= 'a' && c <= 'z');
}
inline bool isScriptBlank(unsigned char c) { return c == '\t' || c == ' '; }
