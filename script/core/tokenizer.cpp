// Cutting script text into lines and statements.
#include "script/core/tokenizer.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "runtime/crc.h"
#include "runtime/keyvalue.h"
#include "script/core/function_binding.h"
#include "script/core/line_loop.h"
#include "runtime/dbcs.h"

int splitScriptLines(const char* text, int length, ScriptLineCallback callback, void* context) {
  int start = 0;
  int lineNumber = 1;
  int i = 0;
  while (i < length) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (isLeadByte(c)) {
      i += 2;
      continue;
    }
    if (c == '\n') {
      callback(context, text + start, i - start, lineNumber++);
      start = i + 1;
    }
    ++i;
  }
  // A lead byte as the last byte steps i past the end; the tail is what remains.
  if (length - start >= 2) callback(context, text + start, length - start, lineNumber);
  return 1;
}

namespace {

// Length of the "if" condition starting at p: up to and including the ")" that closes the
// first "(", or 0 when the parentheses never balance.
int conditionLength(const char* p, int length) {
  int i = 0;
  int depth = 0;
  bool open = false;
  while (i < length) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (isLeadByte(c)) {
      i += 2;
      continue;
    }
    if (c == '(') {
      ++depth;
      open = true;
    } else if (c == ')' && open) {
      if (--depth == 0) return i + 1;
    }
    ++i;
  }
  return 0;
}

void registerFunctionName(const char* rest, int length) {
  std::vector<std::string> pieces = splitQuoted(rest, length, ',');
  if (!pieces.empty()) preRegisterScriptFunction(pieces[0].data(), pieces[0].size());
}

void registerRoutineName(const char* rest, int length) {
  int b = 0, e = length;
  while (b < e && isScriptBlank(static_cast<unsigned char>(rest[b]))) ++b;
  while (e > b && isScriptBlank(static_cast<unsigned char>(rest[e - 1]))) --e;
  g_userFunctionNames.insert(crc32_hash2(rest + b, static_cast<unsigned>(e - b)));
}

// Cuts one statement into out; false when that would take more than budget pieces (what
// is left of it is kept in budget).
bool tokenizeStatement(ScriptLine& out, const char* p, int c, size_t& budget) {
  bool first = true;
  while (true) {
    if (budget < 2) return false;  // every step adds a name and what follows it
    budget -= 2;
    int n = 0;
    if (c > 0) {
      if (first) n = 1;
      while (n < c && isNameByte(static_cast<unsigned char>(p[n]))) ++n;
    }
    std::string_view name(p, n);
    const char* rest = p + n;
    int restLength = c - n;
    out.emplace_back(name);

    int skip;  // bytes after the name that belong to the condition, plus the one byte skipped
    if (name == "if" || name == "elseif") {
      int arg = conditionLength(rest, restLength);
      out.emplace_back(rest, arg);
      skip = arg + 1;
    } else if (name == "else") {
      out.emplace_back();
      skip = 1;
    } else {
      if (name == "funcLua" || name == "funcSqu")
        registerFunctionName(rest, restLength);
      else if (name == "defsub")
        registerRoutineName(rest, restLength);
      out.emplace_back(rest, restLength);
      return true;
    }
    if (skip >= restLength) return true;
    p = rest + skip;
    c = restLength - skip;
    while (c > 0 && isScriptBlank(static_cast<unsigned char>(*p))) {
      ++p;
      --c;
    }
    if (c <= 0) return true;
    first = false;
  }
}

// tokenizeScriptLine within a budget of pieces: false, with out partly filled, when the
// line needs more. The statements are counted by their separators before they are cut out.
bool tokenizeLineWithin(ScriptLine& out, const char* line, int length, size_t& budget) {
  if (length <= 0 || !isStatementStart(static_cast<unsigned char>(line[0]))) {
    if (budget == 0) return false;
    --budget;
    out.emplace_back(line, length > 0 ? length : 0);
    return true;
  }
  if (static_cast<size_t>(std::count(line, line + length, ':')) >= budget) return false;
  for (const std::string& statement : splitQuotedToComment(line, length, ':')) {
    if (statement.empty()) continue;
    if (!tokenizeStatement(out, statement.data(), static_cast<int>(statement.size()), budget)) return false;
  }
  return true;
}

}  // namespace

void tokenizeScriptLine(ScriptLine& out, const char* line, int length, int) {
  size_t unbounded = SIZE_MAX;
  tokenizeLineWithin(out, line, length, unbounded);
}

int tokenizeScriptText(const char* text, int length, std::vector<ScriptLine>& lines, size_t maxLines,
                       size_t maxPieces) {
  struct Cut {
    std::vector<ScriptLine>& lines;
    size_t first;     // lines already there
    size_t maxLines;
    size_t budget;    // pieces still allowed
    bool over;
  } cut{lines, lines.size(), maxLines, maxPieces, false};
  splitScriptLines(
      text, length,
      [](void* context, const char* line, int lineLength, int) {
        Cut& c = *static_cast<Cut*>(context);
        if (c.over) return;
        if (c.lines.size() - c.first >= c.maxLines) {
          c.over = true;
          return;
        }
        c.lines.emplace_back();
        if (!tokenizeLineWithin(c.lines.back(), line, lineLength, c.budget)) c.over = true;
      },
      &cut);
  if (!cut.over) return 1;
  lines.resize(cut.first);
  return 0;
}
