// Text tables: UTF-16 little-endian files of lines "id<TAB>name<TAB>text" that getMessStr
// reads messages from. Names and texts stay UTF-16 bytes.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>
#include <string>

struct TextTableEntry {
  std::string name;  // UTF-16 bytes, no terminator
  std::string text;
};
using TextTable = boost::unordered_flat_map<int32_t, TextTableEntry>;

// Parses a table: lines end at CR, LF or CR LF (the last line counts without one too),
// fields at TAB, a leading byte-order mark is skipped, a later line replaces an earlier
// one of the same id. A trailing odd byte is ignored.
TextTable parseTextTable(const std::string& bytes);
// The table of the named data file, read again only when the name differs from the last
// one's; null when the file cannot be read.
const TextTable* loadTextTable(const char* name);
