// Direct reading of plain integer assignments. The grammar accepted here is a part of the
// evaluator's: a text qualifies only when the lexer would cut it into the same tokens and
// every level would take them the same way, and anything else gives up before a value is
// stored. Nothing is remembered between statements.
#include "script/core/direct_assignment.h"

#include <cmath>
#include <string_view>

#include "runtime/dbcs.h"
#include "script/core/expression.h"
#include "script/core/variables.h"
#include "script/core/script_host.h"

namespace {

// Parentheses nest at most this deep here; deeper text takes the general path.
constexpr int kMaxNesting = 8;

bool isNameStart(unsigned char c) {
  return c == '.' || c == '@' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// The bytes of a plain name after its first: name starts and digits.
constexpr auto kNameBytes = [] {
  struct Table {
    bool of[256] = {};
  } t;
  for (int c = 0; c < 256; ++c)
    t.of[c] = c == '.' || c == '@' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  return t;
}();
// Bytes that would carry a word on past a plain name (a double-byte pair, a quote).
bool continuesWord(unsigned char c) { return isLeadByte(c) || c == '"' || c == '\''; }

// Names resolved in the statement being read: a name met again is not looked up again
// (no variable is declared or erased while a statement is read).
struct Names {
  static constexpr int kKept = 4;
  struct Seen {
    std::string_view name;
    int32_t* storage;
  };
  Seen seen[kKept];
  int count = 0;

  // Names are short: a byte loop beats a call.
  static bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  int32_t* find(std::string_view name) {
    for (int k = 0; k < count; ++k)
      if (same(seen[k].name, name)) return seen[k].storage;
    auto it = g_intVariables.find(name);
    if (it == g_intVariables.end()) return nullptr;
    if (count < kKept) seen[count++] = {name, &it->second};
    return &it->second;
  }
};

// Each reader below takes the position to read at and gives the position after what it
// read, or null when the text does not qualify.

const char* skipBlanks(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  return p;
}

// Decimal digits (p is at the first), wrapping as the lexer's whole numbers do; no
// fraction, no "0x", and no word run on after them.
inline const char* readNumber(const char* p, const char* end, int32_t& value) {
  if (p + 1 < end && p[1] == 'x') return nullptr;
  uint32_t v = 0;
  while (p < end && isDigit(*p)) v = v * 10 + static_cast<uint32_t>(*p++ - '0');
  if (p < end && (*p == '.' || continuesWord(*p) || isNameStart(*p))) return nullptr;
  value = static_cast<int32_t>(v);
  return p;
}

// "%" (p is at it) then a plain name or a register number: the storage.
[[gnu::always_inline]] inline const char* readReference(const char* p, const char* end, Names& names, int32_t*& storage) {
  p = skipBlanks(p + 1, end);
  if (p == end) return nullptr;
  const char* start = p;
  if (isDigit(*p)) {
    int32_t n;
    p = readNumber(p, end, n);
    if (!p || p - start > 3 || n >= kRegisterCount) return nullptr;
    storage = &g_intRegisters[n];
    return p;
  }
  if (!isNameStart(*p)) return nullptr;
  while (p < end && kNameBytes.of[static_cast<unsigned char>(*p)]) ++p;
  if (p < end && continuesWord(*p)) return nullptr;
  storage = names.find(std::string_view(start, static_cast<size_t>(p - start)));
  return storage ? p : nullptr;
}

// "=", or one of the operators written closed up with its "=".
const char* readOperator(const char* p, const char* end, int& op) {
  if (p == end) return nullptr;
  const char c = *p++;
  if (c == '=') {
    op = kAssign;
    return p;
  }
  if (c == '<' || c == '>') {
    if (p == end || *p != c) return nullptr;
    ++p;
  }
  if (p == end || *p != '=') return nullptr;
  op = compoundOperatorOf(c);
  if (op < 0) return nullptr;
  return p + 1;
}

const char* readSum(const char* p, const char* end, Names& names, int depth, double& a);

// A parenthesised sum (p is at the "("); kept out of line, the one way back up.
[[gnu::noinline]] const char* readParenthesised(const char* p, const char* end, Names& names, int depth, double& out) {
  if (depth >= kMaxNesting) return nullptr;
  p = readSum(p + 1, end, names, depth + 1, out);
  if (!p || p == end || *p != ')') return nullptr;
  return p + 1;
}

// An operand: a reference, a number, a parenthesised sum, or a reference or number
// after one "+" or "-" (a sign before anything else is not arithmetic). Ends past the
// blanks after it.
const char* readOperand(const char* p, const char* end, Names& names, int depth, double& out) {
  p = skipBlanks(p, end);
  if (p == end) return nullptr;
  if (*p == '(') {
    p = readParenthesised(p, end, names, depth, out);
    return p ? skipBlanks(p, end) : nullptr;
  }
  const bool negate = *p == '-';
  if (*p == '+' || *p == '-') {
    p = skipBlanks(p + 1, end);
    if (p == end) return nullptr;
  }
  if (*p == '%') {
    int32_t* v;
    p = readReference(p, end, names, v);
    if (!p) return nullptr;
    out = *v;
  } else if (isDigit(*p)) {
    int32_t v;
    p = readNumber(p, end, v);
    if (!p) return nullptr;
    out = v;
  } else {
    return nullptr;
  }
  if (negate) out = -out;
  return skipBlanks(p, end);
}

// Operands joined by * / \ %, left to right. Each loop has one call site of the level
// below, so that level is compiled into it.
const char* readProduct(const char* p, const char* end, Names& names, int depth, double& a) {
  char op = 0;
  for (;;) {
    double b = 0;
    p = readOperand(p, end, names, depth, b);
    if (!p) return nullptr;
    switch (op) {
      case 0: a = b; break;
      case '*': a *= b; break;
      case '/': a /= b; break;
      case '\\': a = truncateToInt32(a / b); break;
      default: a = std::fmod(a, b); break;
    }
    if (p == end || (*p != '*' && *p != '/' && *p != '\\' && *p != '%')) return p;
    op = *p++;
  }
}

// Products joined by + and -, left to right.
const char* readSum(const char* p, const char* end, Names& names, int depth, double& a) {
  char op = 0;
  for (;;) {
    double b = 0;
    p = readProduct(p, end, names, depth, b);
    if (!p) return nullptr;
    if (op == 0) a = b;
    else if (op == '+') a += b;
    else a -= b;
    if (p == end || (*p != '+' && *p != '-')) return p;
    op = *p++;
  }
}

}  // namespace

bool readDirectAssignment(const char* text, size_t length, DirectAssignment& out) {
  const char* end = text + length;
  const char* p = skipBlanks(text, end);
  if (p == end || *p != '%') return false;
  Names names;
  int32_t* target;
  p = readReference(p, end, names, target);
  if (!p) return false;
  int op;
  p = readOperator(skipBlanks(p, end), end, op);
  if (!p) return false;
  int32_t v = 0;
  p = skipBlanks(p, end);
  const char* single = p < end && isDigit(*p) ? readNumber(p, end, v) : nullptr;
  if (!single || skipBlanks(single, end) != end) {
    // Anything but one number (the commonest right side) is arithmetic.
    double value;
    p = readSum(p, end, names, 0, value);
    if (p != end) return false;
    v = truncateToInt32(value);
  }
  if (v == 0 && (op == kDivide || op == kIntDivide || op == kRemainder)) return false;
  out.target = target;
  out.op = op;
  out.value = v;
  return true;
}
