// Internals of the regular-expression plug-in.
#pragma once
#include <string>
#include <vector>

#include "plugins/bregexp/bregexp.h"

#define BREGEXP_EXPORT extern "C" __attribute__((visibility("default")))

enum ExpressionKind { kMatchExpression, kSubstExpression, kTransExpression };

// One expression taken apart: the parts between the delimiters and the flags.
struct ParsedExpression {
  std::string pattern;      // the regular expression, or tr's search list
  std::string replacement;  // s///'s replacement, or tr's replacement list, as written
  bool global = false;      // g
  bool ignoreCase = false;  // i
  bool multiLine = false;   // m: ^ and $ at every line
  bool dotAll = false;      // s (m, s, split): . matches a line feed
  bool extended = false;    // x
  bool doubleByte = false;  // k
  bool complement = false;  // c (tr)
  bool deleteRest = false;  // d (tr)
  bool squeeze = false;     // s (tr)
};

// Lead bytes of Shift-JIS as the matcher's encoding has them.
inline bool isSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// Length of the character at p (1 or 2), never reaching past end.
inline size_t charLength(const char* p, const char* end, bool doubleByte) {
  return doubleByte && isSjisLead(static_cast<unsigned char>(*p)) && end - p >= 2 ? 2 : 1;
}

// Value of a hexadecimal digit, -1 for any other character.
inline int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// A target the calls can read: both ends given, in order.
inline bool hasTarget(const char* target, const char* targetEnd) {
  return target && targetEnd && targetEnd >= target;
}
inline constexpr char kNoTargetMessage[] = "no target text";

// Takes an expression text apart; false with a message on a malformed one.
bool parseExpression(const char* text, ExpressionKind kind, ParsedExpression& out, std::string& error);

// The record the library hands out, with the storage its pointers point into.
struct ResultStorage {
  RegexpResult record = {};
  std::string expression;
  std::string output;
  std::vector<const char*> pieces;
  std::vector<char*> starts;
  std::vector<char*> ends;
};
// Releases a record passed in by the caller and gives a fresh one.
ResultStorage* newResult(RegexpResult** result);
// Hands the record to the caller (when the call succeeded) or releases it.
int finishResult(ResultStorage* storage, RegexpResult** result, int value);
void setMessage(char* message, const std::string& text);
// A failed call: the message says why, the record is released; returns 0.
int failCall(ResultStorage* storage, RegexpResult** result, char* message, const std::string& error);
