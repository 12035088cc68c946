// Expression evaluator: a one-token-lookahead lexer over the loaded text and five
// precedence levels. Cells are combined in place so that evaluating numbers and short
// strings allocates nothing.
#include "script/core/expression.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

#include "runtime/convert.h"
#include "script/core/error_report.h"
#include "script/core/script_cp932.h"
#include "script/core/script_host_messages.h"
#include "script/core/variables.h"
#include "runtime/dbcs.h"

ExprLexer g_exprLexer;
bool g_badReferenceNoted = false;

namespace {

// A scan pointer as an offset into the loaded text (kOutside before any text is loaded),
// so that a saved state survives the copy of its text.
constexpr size_t kOutside = static_cast<size_t>(-1);
size_t offsetInSource(const char* p) {
  const char* base = g_exprLexer.source.data();
  std::less<const char*> before;
  if (before(p, base) || before(base + g_exprLexer.source.size(), p)) return kOutside;
  return static_cast<size_t>(p - base);
}
const char* pointerInSource(size_t offset) { return offset == kOutside ? "" : g_exprLexer.source.data() + offset; }

}  // namespace

ExprLexerGuard::ExprLexerGuard()
    : saved_(g_exprLexer), textAt_(offsetInSource(g_exprLexer.text)), endAt_(offsetInSource(g_exprLexer.textEnd)) {}

ExprLexerGuard::~ExprLexerGuard() {
  g_exprLexer = std::move(saved_);
  g_exprLexer.text = pointerInSource(textAt_);
  g_exprLexer.textEnd = pointerInSource(endAt_);
}

namespace {

// Parentheses nest at most this deep; deeper text is reported and not evaluated (keeps
// the stack bounded).
constexpr int kMaxDepth = 100;
constexpr int kMaxPrefixes = 256;
int g_exprDepth = 0;

bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }
bool isHexDigit(unsigned char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isWordStart(unsigned char c) {
  return c == '.' || c == '@' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || isLeadByte(c);
}
bool isWordByte(unsigned char c) { return isWordStart(c) || isDigit(c) || c == '"' || c == '\''; }

// True when the current token is the one-byte operator `c` (a quoted "c" is a text).
bool isOp(char c) { return !g_exprLexer.tokenIsText && g_exprLexer.token.size() == 1 && g_exprLexer.token[0] == c; }

// Abandons the rest of the text: every level stops at the empty token.
void stopScan() {
  g_exprLexer.text = g_exprLexer.textEnd;
  g_exprLexer.token.clear();
  g_exprLexer.tokenIsNumber = g_exprLexer.tokenIsText = 0;
}

void setNumber(ScriptArgCell& cell, double value) {
  cell.text.clear();
  cell.number = value;
  cell.type = 0;
}

void setString(ScriptArgCell& cell, const char* text, size_t length) {
  cell.text.assign(text, length);
  cell.number = 0;
  cell.type = 1;
}

double logicalNot(double value) { return value == 0 ? 1 : 0; }

// An undeclared or unresolvable reference reads as 0 or the empty string. The evaluator
// never stops a script: the read is noted on the console, once per statement, so a loop
// over a missing variable raises no box.
void reportBadReference() {
  if (g_badReferenceNoted) return;
  g_badReferenceNoted = true;
  noteScriptError(kBadVariable);
}

void readIntReference(ScriptArgCell& out) {
  const int32_t* value = intVariableRef();
  if (!value) reportBadReference();
  setNumber(out, value ? *value : 0);
  nextToken();
}

void readStringReference(ScriptArgCell& out) {
  const std::string* value = stringVariableRef();
  if (!value) reportBadReference();
  if (value) setString(out, value->data(), value->size());
  else setString(out, "", 0);
  nextToken();
}

// Byte order over the common length, a proper prefix first.
int compareTexts(const std::string& a, const std::string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  int r = n ? memcmp(a.data(), b.data(), n) : 0;
  if (r != 0) return r;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The string without its first n bytes; empty when n is negative or past its end.
void dropFront(std::string& text, int32_t n) {
  if (n < 0 || static_cast<size_t>(n) >= text.size()) text.clear();
  else text.erase(0, static_cast<size_t>(n));
}

// The first `width` bytes of `bytes`, little-endian. An element that does not lie wholly
// inside the string, or a width outside 1..4, reads as 0.
int32_t readElement(const std::string& bytes, int width) {
  if (width < 1 || width > 4 || static_cast<size_t>(width) > bytes.size()) return 0;
  uint32_t value = 0;
  for (int k = width - 1; k >= 0; --k) value = (value << 8) | static_cast<unsigned char>(bytes[k]);
  return static_cast<int32_t>(value);
}

void level1(ScriptArgCell& a);
void primary(ScriptArgCell& out);

// Current token is "(": evaluate up to the closing token and skip it, matched or not.
void parenthesised(ScriptArgCell& out) {
  nextToken();
  if (g_exprDepth >= kMaxDepth) {
    errorc(kExpressionTooDeep, 0);
    setNumber(out, 0);
    stopScan();
    return;
  }
  ++g_exprDepth;
  level1(out);
  --g_exprDepth;
  nextToken();
}

void unaryOperand(ScriptArgCell& out) {
  if (g_exprLexer.tokenIsText) {
    setString(out, g_exprLexer.token.data(), g_exprLexer.token.size());
    nextToken();
    return;
  }
  char prefixes[kMaxPrefixes];
  int count = 0;
  while (isOp('+') || isOp('-') || isOp('!')) {
    char c = g_exprLexer.token[0];
    if (c != '!' && count > 0 && prefixes[count - 1] == c) --count;  // "- -" cancels
    else if (count < kMaxPrefixes) prefixes[count++] = c;
    nextToken();
  }
  if (isOp('$')) {
    nextToken();
    readStringReference(out);
  } else if (isOp('%')) {
    nextToken();
    readIntReference(out);
  } else {
    if (exprAtEnd()) g_exprLexer.unfinished = true;  // "(3 +": the value stays the empty text
    if (g_exprLexer.tokenIsNumber) setNumber(out, g_exprLexer.tokenNumber);
    else setString(out, g_exprLexer.token.data(), g_exprLexer.token.size());
    nextToken();
  }
  for (int k = 0; k < count; ++k) {
    if (prefixes[k] == '-') out.number = -out.number;
    else if (prefixes[k] == '!') out.number = logicalNot(out.number);
  }
}

// "$(" expression ")" [width]: a number becomes its decimal text, zero-padded to the width.
void toStringPrimary(ScriptArgCell& out) {
  parenthesised(out);
  if (out.type == 1) return;
  int32_t value = truncateToInt32(out.number);
  if (g_exprLexer.tokenIsNumber) {
    char buffer[32];
    int width = isDigit(g_exprLexer.token[0]) ? g_exprLexer.token[0] - '0' : 0;
    int length = snprintf(buffer, sizeof buffer, "%0*d", width, value);
    out.text.assign(buffer, length > 0 ? static_cast<size_t>(length) : 0);
    nextToken();
  } else {
    char buffer[12];
    out.text.assign(itoa10(value, buffer));
  }
  out.type = 1;
}

// "%(" expression ")": a string becomes a number (hexadecimal when written 0x...).
void toNumberPrimary(ScriptArgCell& out) {
  parenthesised(out);
  if (out.type == 0) return;
  double value = out.text.size() > 1 && out.text[1] == 'x' ? static_cast<double>(atoi16(out.text.c_str()))
                                                           : atod10(out.text.c_str());
  setNumber(out, value);
}

void primary(ScriptArgCell& out) {
  if (g_exprLexer.tokenIsText) {
    setString(out, g_exprLexer.token.data(), g_exprLexer.token.size());
    nextToken();
    return;
  }
  if (isOp('!')) {
    nextToken();
    if (isOp('(')) parenthesised(out);
    else unaryOperand(out);
    out.number = logicalNot(out.number);
    return;
  }
  if (isOp('$')) {
    nextToken();
    if (isOp('(')) toStringPrimary(out);
    else readStringReference(out);
    return;
  }
  if (isOp('%')) {
    nextToken();
    if (isOp('(')) toNumberPrimary(out);
    else readIntReference(out);
    return;
  }
  if (isOp('(')) {
    parenthesised(out);
    return;
  }
  if (isOp('*')) {
    nextToken();
    if (isOp('(') || isOp('$')) {
      // Element read: *(string)w or *$ref w.
      primary(out);
      int32_t value = out.text.empty() ? 0 : static_cast<unsigned char>(out.text[0]);
      if (g_exprLexer.tokenIsNumber) {
        value = readElement(out.text, g_exprLexer.token[0] - '0');
        nextToken();
      }
      setNumber(out, value);
      return;
    }
    // A label: "*" and every remaining token, joined.
    out.text.assign(1, '*');
    out.number = 0;
    out.type = 1;
    while (!exprAtEnd()) {
      out.text += g_exprLexer.token;
      nextToken();
    }
    return;
  }
  unaryOperand(out);
}

void level4(ScriptArgCell& a) {
  primary(a);
  for (;;) {
    char op;
    if (isOp('*')) op = '*';
    else if (isOp('/')) op = '/';
    else if (isOp('\\')) op = '\\';
    else if (isOp('%')) op = '%';
    else return;
    nextToken();
    ScriptArgCell b;
    primary(b);
    switch (op) {
      case '*': a.number *= b.number; break;
      case '/': a.number /= b.number; break;
      case '\\': a.number = truncateToInt32(a.number / b.number); break;
      default: a.number = std::fmod(a.number, b.number); break;
    }
  }
}

void level3(ScriptArgCell& a) {
  level4(a);
  for (;;) {
    bool plus = isOp('+');
    if (!plus && !isOp('-')) return;
    nextToken();
    ScriptArgCell b;
    level4(b);
    if (!plus) {
      a.number -= b.number;
    } else if (a.type == 1 && b.type == 1) {
      a.text += b.text;
    } else if (a.type == 1) {
      dropFront(a.text, truncateToInt32(b.number));
    } else if (b.type == 1) {
      int32_t n = truncateToInt32(a.number);
      a.text.swap(b.text);
      dropFront(a.text, n);
      a.type = 1;
    } else {
      a.number += b.number;
    }
  }
}

enum CompareOp { kLess, kLessEqual, kGreater, kGreaterEqual, kEqual, kNotEqual, kLeftShift, kRightShift };

void level2(ScriptArgCell& a) {
  level3(a);
  for (;;) {
    CompareOp op;
    if (isOp('<') || isOp('>')) {
      bool less = g_exprLexer.token[0] == '<';
      nextToken();
      if (isOp('=')) {
        op = less ? kLessEqual : kGreaterEqual;
        nextToken();
      } else if (isOp(less ? '<' : '>')) {
        op = less ? kLeftShift : kRightShift;
        nextToken();
      } else {
        op = less ? kLess : kGreater;
      }
    } else if (isOp('=') || isOp('!')) {
      // Known by the first character; the token after it is skipped unexamined.
      op = g_exprLexer.token[0] == '=' ? kEqual : kNotEqual;
      nextToken();
      nextToken();
    } else {
      return;
    }
    ScriptArgCell b;
    level3(b);
    if (op == kLeftShift || op == kRightShift) {
      int32_t value = truncateToInt32(a.number);
      int shift = truncateToInt32(b.number) & 31;
      a.number = op == kLeftShift ? static_cast<int32_t>(static_cast<uint32_t>(value) << shift) : value >> shift;
      continue;
    }
    bool result;
    if (b.type != 0) {
      int c = compareTexts(a.text, b.text);
      switch (op) {
        case kLess: result = c < 0; break;
        case kLessEqual: result = c <= 0; break;
        case kGreater: result = c > 0; break;
        case kGreaterEqual: result = c >= 0; break;
        case kEqual: result = c == 0; break;
        default: result = c != 0; break;
      }
    } else {
      double x = a.number, y = b.number;
      switch (op) {
        case kLess: result = x < y; break;
        case kLessEqual: result = x <= y; break;
        case kGreater: result = x > y; break;
        case kGreaterEqual: result = x >= y; break;
        case kEqual: result = x == y; break;
        default: result = x != y; break;
      }
    }
    setNumber(a, result ? 1 : 0);
  }
}

void level1(ScriptArgCell& a) {
  level2(a);
  for (;;) {
    char op;
    if (isOp('&') || isOp('|')) {
      op = g_exprLexer.token[0];
      nextToken();
      if (isOp(op)) {
        op = op == '&' ? 'A' : 'O';  // "&&", "||"
        nextToken();
      }
    } else if (isOp('^')) {
      op = '^';
      nextToken();
    } else {
      return;
    }
    ScriptArgCell b;
    level2(b);
    int32_t x = truncateToInt32(a.number), y = truncateToInt32(b.number);
    switch (op) {
      case '&': a.number = x & y; break;
      case '|': a.number = x | y; break;
      case '^': a.number = x ^ y; break;
      case 'A': a.number = a.number != 0 && b.number != 0 ? 1 : 0; break;  // NaN counts as non-zero
      default: a.number = a.number != 0 || b.number != 0 ? 1 : 0; break;
    }
  }
}

}  // namespace

void loadExpressionText(const char* text, size_t length) {
  if (g_exprLexer.token.capacity() < 256) g_exprLexer.token.reserve(256);
  g_exprLexer.source.assign(text, length);
  g_exprLexer.text = g_exprLexer.source.data();
  g_exprLexer.textEnd = g_exprLexer.text + g_exprLexer.source.size();
  g_exprLexer.length = static_cast<int>(length);
  g_exprLexer.token.clear();
  g_exprLexer.tokenIsNumber = g_exprLexer.tokenIsText = 0;
  g_exprLexer.tokenNumber = 0;
  g_exprLexer.unclosedQuote = g_exprLexer.unfinished = false;
}

const char* nextToken() {
  g_exprLexer.tokenIsNumber = 0;
  g_exprLexer.tokenIsText = 0;
  const char* p = g_exprLexer.text;
  const char* end = g_exprLexer.textEnd;
  while (p < end && isBlank(*p)) ++p;
  if (p == end) {
    g_exprLexer.text = p;
    g_exprLexer.token.clear();
    return g_exprLexer.token.c_str();
  }
  unsigned char c = *p;
  if (isDigit(c)) {
    if (p + 1 < end && p[1] == 'x') {
      // Hexadecimal: the byte after the "x", whatever it is, then hexadecimal digits.
      const char* start = p + 2;
      const char* q = start;
      if (q < end) q += isLeadByte(*q) && q + 1 < end ? 2 : 1;
      while (q < end && isHexDigit(*q)) ++q;
      g_exprLexer.token.assign(start, q - start);
      g_exprLexer.tokenNumber = static_cast<double>(atoi16(g_exprLexer.token.c_str()));
      g_exprLexer.text = q;
    } else {
      const char* q = p;
      bool whole = true;
      uint32_t value = 0;  // wraps as atod10's accumulator does
      for (; q < end && (isDigit(*q) || *q == '.'); ++q) {
        if (*q == '.') whole = false;
        else value = value * 10 + static_cast<uint32_t>(*q - '0');
      }
      g_exprLexer.token.assign(p, q - p);
      // A whole number is atod10's result without its division by one.
      g_exprLexer.tokenNumber = whole ? static_cast<double>(static_cast<int32_t>(value)) : atod10(g_exprLexer.token.c_str());
      g_exprLexer.text = q;
    }
    g_exprLexer.tokenIsNumber = 1;
  } else if (isWordStart(c)) {
    const char* q = p;
    while (q < end && isWordByte(*q)) q += isLeadByte(*q) && q + 1 < end ? 2 : 1;
    g_exprLexer.token.assign(p, q - p);
    g_exprLexer.text = q;
    g_exprLexer.tokenIsText = 1;
  } else if (c == '"' || c == '\'') {
    const char* q = p + 1;
    while (q < end && static_cast<unsigned char>(*q) != c) q += isLeadByte(*q) && q + 1 < end ? 2 : 1;
    g_exprLexer.token.assign(p + 1, q - (p + 1));
    g_exprLexer.text = q < end ? q + 1 : q;  // an unclosed quote runs to the end
    if (q == end) g_exprLexer.unclosedQuote = true;
    g_exprLexer.tokenIsText = 1;
  } else {
    g_exprLexer.token.clear();
    g_exprLexer.token.push_back(*p);
    g_exprLexer.text = p + 1;
  }
  return g_exprLexer.token.c_str();
}

void evaluateRestOfText(ScriptArgCell& out) {
  g_exprDepth = 0;
  nextToken();
  if (exprAtEnd()) {
    out.text.clear();
    out.number = 0;
    out.type = -1;
    return;
  }
  level1(out);
  // The value is what the levels built, as ever; the mistake is reported once for its line.
  if (g_exprLexer.unclosedQuote) reportScriptMistake(kUnclosedQuote + g_exprLexer.source);
  else if (g_exprLexer.unfinished) reportScriptMistake(kUnfinishedExpression + g_exprLexer.source);
}

void evaluateExpressionInto(ScriptArgCell& out, const char* text, size_t length) {
  loadExpressionText(text, length);
  evaluateRestOfText(out);
}

ScriptArgCell evaluateExpression(const char* text, size_t length) {
  ScriptArgCell cell;
  evaluateExpressionInto(cell, text, length);
  return cell;
}

