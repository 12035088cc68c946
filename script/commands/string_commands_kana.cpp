// The kana command's conversions: one regular-expression substitution per row of the
// kana table, row by row over the whole text.
#include <string>

#include "runtime/regexp.h"
#include "script/commands/commands_cp932.h"
#include "script/commands/string_commands.h"

namespace {

enum KanaColumn { kHiragana, kKatakana, kHalfWidth };

const char* cell(const KanaRow& row, KanaColumn column) {
  return column == kHiragana ? row.hiragana : column == kKatakana ? row.katakana : row.halfWidth;
}

void convertColumn(std::string& text, KanaColumn from, KanaColumn to) {
  for (const KanaRow& row : kKanaTable) {
    const std::string source = cell(row, from), target = cell(row, to);
    if (source == target) continue;  // the rows that are the same in both columns
    replaceRegexp(g_regexpDll, text, "s/" + source + "/" + target + "/kg");
  }
}

}  // namespace

void convertKana(std::string& text, const std::string& mode) {
  if (!isRegexpLoaded() || text.empty()) return;
  auto has = [&](char letter) { return mode.find(letter) != std::string::npos; };
  // Three groups in this order; within a group the first letter listed wins.
  if (has('C'))
    convertColumn(text, kHiragana, kKatakana);
  else if (has('h'))
    convertColumn(text, kHiragana, kHalfWidth);
  if (has('c'))
    convertColumn(text, kKatakana, kHiragana);
  else if (has('k'))
    convertColumn(text, kKatakana, kHalfWidth);
  if (has('H'))
    convertColumn(text, kHalfWidth, kHiragana);
  else if (has('K'))
    convertColumn(text, kHalfWidth, kKatakana);
}
