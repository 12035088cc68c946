// Label scan of a loaded script: labels, message blocks and the display name.
#include "script/core/labels.h"

#include "runtime/convert.h"
#include "runtime/crc.h"
#include "script/core/error_report.h"
#include "script/core/script_cp932.h"
#include "runtime/dbcs.h"

LabelMap g_labelMap;
ScriptNameMap g_scriptNames;

namespace {

// The line as a report can show it: a zero byte would end the message box's text there,
// so control bytes appear as "\\xNN" (no second byte of a double-byte character is one).
std::string shownLine(const std::string& line) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (unsigned char c : line) {
    if (c >= 0x20 && c != 0x7F) {
      shown += static_cast<char>(c);
    } else {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  return shown;
}

}  // namespace

int scanLabels(uint64_t key, const std::vector<ScriptLine>& lines, LabelMap& labels,
               ScriptNameMap& names, ReadBlockMap& readState) {
  const int32_t count = static_cast<int32_t>(lines.size());
  for (int32_t b = 0; b < count; ++b) {
    if (lines[b].empty()) continue;
    const std::string& first = lines[b][0];
    if (first.empty()) continue;
    const unsigned char c0 = static_cast<unsigned char>(first[0]);
    if (isStatementStart(c0)) continue;
    if (c0 == '*') {
      size_t i = 1;
      while (i < first.size()) {
        const unsigned char c = static_cast<unsigned char>(first[i]);
        if (isLeadByte(c)) {
          i += 2;
        } else if (isNameByte(c)) {
          ++i;
        } else if (c == '\t' || c == ' ' || c == '/' || c == ':') {
          break;
        } else {
          errord(ulltos32(key) + "[" + std::to_string(b + 1) + "] " + shownLine(first) + kBadLabelName, 1);
          return 0;
        }
      }
      if (i > first.size()) i = first.size();  // a lead byte as the line's last byte
      std::string name = first.substr(1, i - 1);
      const uint32_t h = crc32_hash2(name.data(), static_cast<unsigned>(name.size()));
      labels.insert_or_assign(h, LabelEntry{std::move(name), key, b});
      continue;
    }
    // A message block runs up to the next empty line; only its first line is recorded.
    readState.try_emplace(b, 0u);
    while (b + 1 < count && !(lines[b + 1].empty() || lines[b + 1][0].empty())) ++b;
  }
  names.insert_or_assign(key, ulltos32(key));
  return 1;
}
