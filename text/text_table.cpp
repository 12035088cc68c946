// Text tables (see text_table.h).
#include "text/text_table.h"

#include <vector>

#include "runtime/convert.h"
#include "runtime/dbcs.h"
#include "script/script.h"

namespace {

constexpr char16_t kTab = 0x09, kCr = 0x0D, kLf = 0x0A, kByteOrderMark = 0xFEFF;

// Unit i is byte 2i (low) and byte 2i + 1 (high); callers keep i below size / 2.
char16_t unitAt(const std::string& bytes, size_t i) {
  return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                               static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
}

// The id field: its UTF-16 units in Shift-JIS, read as a decimal number.
int32_t idOf(const std::string& bytes, size_t first, size_t last) {
  std::u16string units;
  for (size_t i = first; i < last; ++i) units.push_back(unitAt(bytes, i));
  unsigned int length = static_cast<unsigned int>(units.size() * 2);
  char* sjis = utf16_to_sjis(units.c_str(), &length);
  // When the conversion yields null, the id is 0.
  if (!sjis) return 0;
  const int32_t id = atoi10(sjis);
  freeMemory(sjis);
  return id;
}

// Only the first three tabs count, and the text ends at the third. So in 5 TAB A TAB B TAB C the
// name is A, the text is B, and C is dropped. A line with no tab gives an id with an empty name
// and text.
void addLine(TextTable& table, const std::string& bytes, size_t first, size_t last) {
  std::vector<size_t> tabs;
  for (size_t i = first; i < last && tabs.size() < 3; ++i)
    if (unitAt(bytes, i) == kTab) tabs.push_back(i);
  const size_t idEnd = tabs.empty() ? last : tabs[0];
  TextTableEntry entry;
  if (tabs.size() >= 1) {
    const size_t end = tabs.size() >= 2 ? tabs[1] : last;
    entry.name = bytes.substr(2 * (tabs[0] + 1), 2 * (end - tabs[0] - 1));
  }
  if (tabs.size() >= 2) {
    const size_t end = tabs.size() >= 3 ? tabs[2] : last;
    entry.text = bytes.substr(2 * (tabs[1] + 1), 2 * (end - tabs[1] - 1));
  }
  table.insert_or_assign(idOf(bytes, first, idEnd), std::move(entry));
}

std::string g_tableName;
TextTable g_table;
bool g_tableLoaded = false;

}  // namespace

TextTable parseTextTable(const std::string& bytes) {
  TextTable table;
  const size_t units = bytes.size() / 2;
  size_t start = units > 0 && unitAt(bytes, 0) == kByteOrderMark ? 1 : 0;
  for (size_t i = start; i < units; ++i) {
    const char16_t u = unitAt(bytes, i);
    if (u != kCr && u != kLf) continue;
    addLine(table, bytes, start, i);
    // A CR LF pair ends one line; two line ends in a row still pass an empty line to addLine.
    if (u == kCr && i + 1 < units && unitAt(bytes, i + 1) == kLf) ++i;
    start = i + 1;
  }
  if (start < units) addLine(table, bytes, start, units);
  return table;
}

const TextTable* loadTextTable(const char* name) {
  // The same name returns the cached table without reading. A failed read leaves the earlier table
  // and name in place, and the returned table is replaced when another name loads.
  if (g_tableLoaded && g_tableName == name) return &g_table;
  std::string bytes;
  if (!loadFileToString(name, bytes)) return nullptr;
  g_table = parseTextTable(bytes);
  g_tableName = name;
  g_tableLoaded = true;
  return &g_table;
}
