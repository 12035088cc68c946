// Key/value text ("key = value" lines) and splitting at a delimiter outside quotes.
// Every trim removes tab, line feed, carriage return and space from both ends.
// All scanners step over double-byte characters whole.
#pragma once

#include <boost/unordered/unordered_flat_map.hpp>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Key -> its values. A key that occurs again replaces the earlier list.
using KeyValueMap = boost::unordered_flat_map<std::string, std::vector<std::string>>;

// The same lines as views into the text they were read from, which must outlive them:
// every value of every line sits in `values`, a key holds where its run starts and how
// many values it has (at least one).
struct ValueRun {
  uint32_t first, count;
};
struct KeyValueViews {
  boost::unordered_flat_map<std::string_view, ValueRun> keys;
  std::vector<std::string_view> values;
};
// The values of `key`; empty when no line has that key.
inline std::span<const std::string_view> valuesOf(const KeyValueViews& lines, std::string_view key) {
  auto it = lines.keys.find(key);
  if (it == lines.keys.end()) return {};
  return {lines.values.data() + it->second.first, it->second.count};
}
inline std::span<const std::string_view> valuesOf(const KeyValueViews& lines, const ValueRun& run) {
  return {lines.values.data() + run.first, run.count};
}

// Empties `map`, then reads every line that ends in a line feed: the key runs to the first
// "=", the value to the line feed, both trimmed. A value wholly in double quotes is one
// value without them; any other value is cut with splitQuoted at ",". Lines without "="
// and a last line without a line feed are ignored. Returns `map`.
KeyValueMap& parseKeyValues(KeyValueMap& map, const char* text, size_t length);
// The same reading into views: empties `lines` (keeping its room), then fills it.
KeyValueViews& parseKeyValueViews(KeyValueViews& lines, const char* text, size_t length);

// Cuts at `delimiter` outside '...' and "..." stretches (a quote opens one only when the
// same quote occurs again later); pieces are trimmed, quotes kept. An empty text gives an
// empty list, n delimiters give n + 1 pieces.
std::vector<std::string> splitQuoted(const char* text, size_t length, char delimiter);
// As splitQuoted, but "//" or ";" outside quotes ends the text (the rest is a comment).
std::vector<std::string> splitQuotedToComment(const char* text, size_t length, char delimiter);

// Trims text[first..last] (both indices included; last < first is an empty range).
// trimRange: no copy; returns a pointer to the first kept byte and sets *keptLength.
const char* trimRange(const char* text, int first, int last, size_t* keptLength);
// trimCopy: copies the kept bytes (at most 255; longer ones are cut) into a shared
// 256-byte buffer, zero-terminated, overwritten by the next call.
const char* trimCopy(const char* text, int first, int last, size_t* keptLength);
// Cuts a zero-terminated text behind its last kept byte; returns its first kept byte.
char* trimInPlace(char* text);
