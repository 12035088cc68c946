// Direct reading of plain integer assignments. The grammar accepted here is a part of the
// evaluator's: a text qualifies only when the lexer would cut it into the same tokens and
// every level would take them the same way, and anything else gives up before a value is
// stored. Nothing is remembered between statements.
#include "script/core/direct_assignment.h"

#include <cmath>
#include <string_view>

#include "runtime/dbcs.h"
#include "script/core/variables.h"
#include "script/core/script_host.h"

namespace {

// Parentheses nest at most this deep here; deeper text takes the general path.
constexpr int kMaxNesting = 8;

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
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

class Reader {
 public:
  Reader(const char* text, size_t length) : p_(text), end_(text + length) {}

  bool run(DirectAssignment& out) {
    int32_t* target = reference();
    if (!target) return false;
    const int op = assignOperator();
    if (op < 0) return false;
    double value;
    if (!sum(value)) return false;
    skipBlanks();
    if (p_ != end_) return false;
    const int32_t v = truncateToInt32(value);
    if (v == 0 && (op == kDivide || op == kIntDivide || op == kRemainder)) return false;
    out.target = target;
    out.op = op;
    out.value = v;
    return true;
  }

 private:
  void skipBlanks() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
  }

  // "%" then a plain name or a register number: the storage, or null.
  int32_t* reference() {
    skipBlanks();
    if (p_ == end_ || *p_ != '%') return nullptr;
    ++p_;
    skipBlanks();
    if (p_ == end_) return nullptr;
    const char* start = p_;
    if (isDigit(*p_)) {
      int32_t n;
      if (!number(n) || p_ - start > 3 || n >= kRegisterCount) return nullptr;
      return &g_intRegisters[n];
    }
    if (!isNameStart(*p_)) return nullptr;
    while (p_ < end_ && kNameBytes.of[static_cast<unsigned char>(*p_)]) ++p_;
    if (p_ < end_ && continuesWord(*p_)) return nullptr;
    return named(std::string_view(start, static_cast<size_t>(p_ - start)));
  }

  // A named variable; a name met again in the statement is not looked up again (no
  // variable is declared or erased while a statement is read).
  int32_t* named(std::string_view name) {
    for (int k = 0; k < namesSeen_; ++k)
      if (seen_[k].name == name) return seen_[k].storage;
    auto it = g_intVariables.find(name);
    if (it == g_intVariables.end()) return nullptr;
    if (namesSeen_ < kNamesKept) seen_[namesSeen_++] = {name, &it->second};
    return &it->second;
  }

  // "=", or one of the operators written closed up with its "=".
  int assignOperator() {
    skipBlanks();
    if (p_ == end_) return -1;
    const char c = *p_++;
    if (c == '=') return kAssign;
    if ((c == '<' || c == '>') && p_ < end_ && *p_ == c) ++p_;
    else if (c == '<' || c == '>') return -1;
    if (p_ == end_ || *p_ != '=') return -1;
    ++p_;
    switch (c) {
      case '+': return kAdd;
      case '-': return kSubtract;
      case '*': return kMultiply;
      case '/': return kDivide;
      case '%': return kRemainder;
      case '\\': return kIntDivide;
      case '&': return kAnd;
      case '|': return kOr;
      case '^': return kXor;
      case '<': return kShiftLeft;
      case '>': return kShiftRight;
      default: return -1;
    }
  }

  // Decimal digits, wrapping as the lexer's whole numbers do; no fraction, no "0x", and
  // no word run on after them.
  bool number(int32_t& value) {
    if (p_ + 1 < end_ && p_[1] == 'x') return false;
    uint32_t v = 0;
    while (p_ < end_ && isDigit(*p_)) v = v * 10 + static_cast<uint32_t>(*p_++ - '0');
    if (p_ < end_ && (*p_ == '.' || continuesWord(*p_) || isNameStart(*p_))) return false;
    value = static_cast<int32_t>(v);
    return true;
  }

  // An operand: a reference, a number, a parenthesised sum, or a reference or number
  // after one "+" or "-" (a sign before anything else is not arithmetic).
  bool operand(double& out) {
    skipBlanks();
    if (p_ == end_) return false;
    const char c = *p_;
    if (c == '(') {
      if (nesting_ >= kMaxNesting) return false;
      ++p_;
      ++nesting_;
      if (!sum(out)) return false;
      --nesting_;
      skipBlanks();
      if (p_ == end_ || *p_ != ')') return false;
      ++p_;
      return true;
    }
    const bool negate = c == '-';
    if (c == '+' || c == '-') {
      ++p_;
      skipBlanks();
      if (p_ == end_) return false;
    }
    if (*p_ == '%') {
      const int32_t* v = reference();
      if (!v) return false;
      out = *v;
    } else if (isDigit(*p_)) {
      int32_t v;
      if (!number(v)) return false;
      out = v;
    } else {
      return false;
    }
    if (negate) out = -out;
    return true;
  }

  bool product(double& a) {
    if (!operand(a)) return false;
    for (;;) {
      skipBlanks();
      if (p_ == end_) return true;
      const char op = *p_;
      if (op != '*' && op != '/' && op != '\\' && op != '%') return true;
      ++p_;
      double b;
      if (!operand(b)) return false;
      switch (op) {
        case '*': a *= b; break;
        case '/': a /= b; break;
        case '\\': a = truncateToInt32(a / b); break;
        default: a = std::fmod(a, b); break;
      }
    }
  }

  bool sum(double& a) {
    if (!product(a)) return false;
    for (;;) {
      // product stopped on a blank-free position: the end or its next byte.
      if (p_ == end_) return true;
      const char op = *p_;
      if (op != '+' && op != '-') return true;
      ++p_;
      double b;
      if (!product(b)) return false;
      a = op == '+' ? a + b : a - b;
    }
  }

  static constexpr int kNamesKept = 4;
  struct Seen {
    std::string_view name;
    int32_t* storage;
  };

  const char* p_;
  const char* end_;
  int nesting_ = 0;
  int namesSeen_ = 0;
  Seen seen_[kNamesKept];
};

}  // namespace

bool readDirectAssignment(const char* text, size_t length, DirectAssignment& out) {
  return Reader(text, length).run(out);
}
