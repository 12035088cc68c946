// Small text helpers the parsers share: blanks trimmed at both ends, and the first "="
// that is not the second byte of a double-byte character.
#pragma once
#include <string_view>

#include "runtime/dbcs.h"

inline constexpr std::string_view kLineBlanks = " \t\r\n";  // space, tab, CR, LF
inline constexpr std::string_view kScriptBlanks = " \t";    // blanks inside a script line

// The text without the given blanks at either end.
inline std::string_view trimmed(std::string_view text, std::string_view blanks = kLineBlanks) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Index of the first "=" outside double-byte characters, or npos.
inline size_t findEquals(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (isLeadByte(static_cast<unsigned char>(text[i]))) ++i;
    else if (text[i] == '=') return i;
  }
  return std::string_view::npos;
}
