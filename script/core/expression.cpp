// Expression evaluator: a one-token-lookahead lexer over the loaded text and five
// precedence levels. Cells are combined in place so that evaluating numbers and short
// strings allocates nothing.
#include "script/core/expression.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "runtime/convert.h"
#include "script/core/error_report.h"
#include "script/core/script_cp932.h"
#include "script/host/script_host_messages.h"
#include "script/core/variables.h"

std::string g_exprSource;
const char* g_exprText = "";
const char* g_exprTextEnd = "";
int g_exprLength = 0;
std::string g_exprToken;
int g_exprTokenIsNumber = 0;
double g_exprTokenNumber = 0;
int g_exprTokenIsText = 0;

namespace {

// Parentheses nest at most this deep; deeper text is reported and not evaluated (keeps
// the stack bounded).
constexpr int kMaxDepth = 100;
constexpr int kMaxPrefixes = 256;
int g_exprDepth = 0;

bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(unsigned char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool isWordStart(unsigned char c) {
  return c == '.' || c == '@' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || isLead(c);
}
bool isWordByte(unsigned char c) { return isWordStart(c) || isDigit(c) || c == '"' || c == '\''; }

// True when the current token is the one-byte operator `c` (a quoted "c" is a text).
bool isOp(char c) { return !g_exprTokenIsText && g_exprToken.size() == 1 && g_exprToken[0] == c; }

// Abandons the rest of the text: every level stops at the empty token.
void stopScan() {
  g_exprText = g_exprTextEnd;
  g_exprToken.clear();
  g_exprTokenIsNumber = g_exprTokenIsText = 0;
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

// An undeclared or unresolvable reference reads as 0 or the empty string, reported once
// with the statement's text.
void reportBadReference() { reportScriptError(kBadVariable); }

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
  if (g_exprTokenIsText) {
    setString(out, g_exprToken.data(), g_exprToken.size());
    nextToken();
    return;
  }
  char prefixes[kMaxPrefixes];
  int count = 0;
  while (isOp('+') || isOp('-') || isOp('!')) {
    char c = g_exprToken[0];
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
    if (g_exprTokenIsNumber) setNumber(out, g_exprTokenNumber);
    else setString(out, g_exprToken.data(), g_exprToken.size());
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
  if (g_exprTokenIsNumber) {
    char buffer[32];
    int width = isDigit(g_exprToken[0]) ? g_exprToken[0] - '0' : 0;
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
  if (g_exprTokenIsText) {
    setString(out, g_exprToken.data(), g_exprToken.size());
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
      if (g_exprTokenIsNumber) {
        value = readElement(out.text, g_exprToken[0] - '0');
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
      out.text += g_exprToken;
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

enum CompareOp { kLess, kLessEqual, kGreater, kGreaterEqual, kEqual, kNotEqual, kShiftLeft, kShiftRight };

void level2(ScriptArgCell& a) {
  level3(a);
  for (;;) {
    CompareOp op;
    if (isOp('<') || isOp('>')) {
      bool less = g_exprToken[0] == '<';
      nextToken();
      if (isOp('=')) {
        op = less ? kLessEqual : kGreaterEqual;
        nextToken();
      } else if (isOp(less ? '<' : '>')) {
        op = less ? kShiftLeft : kShiftRight;
        nextToken();
      } else {
        op = less ? kLess : kGreater;
      }
    } else if (isOp('=') || isOp('!')) {
      // Known by the first character; the token after it is skipped unexamined.
      op = g_exprToken[0] == '=' ? kEqual : kNotEqual;
      nextToken();
      nextToken();
    } else {
      return;
    }
    ScriptArgCell b;
    level3(b);
    if (op == kShiftLeft || op == kShiftRight) {
      int32_t value = truncateToInt32(a.number);
      int shift = truncateToInt32(b.number) & 31;
      a.number = op == kShiftLeft ? static_cast<int32_t>(static_cast<uint32_t>(value) << shift) : value >> shift;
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
      op = g_exprToken[0];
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
  if (g_exprToken.capacity() < 256) g_exprToken.reserve(256);
  g_exprSource.assign(text, length);
  g_exprText = g_exprSource.data();
  g_exprTextEnd = g_exprText + g_exprSource.size();
  g_exprLength = static_cast<int>(length);
  g_exprToken.clear();
  g_exprTokenIsNumber = g_exprTokenIsText = 0;
  g_exprTokenNumber = 0;
}

const char* nextToken() {
  g_exprTokenIsNumber = 0;
  g_exprTokenIsText = 0;
  const char* p = g_exprText;
  const char* end = g_exprTextEnd;
  while (p < end && isBlank(*p)) ++p;
  if (p == end) {
    g_exprText = p;
    g_exprToken.clear();
    return g_exprToken.c_str();
  }
  unsigned char c = *p;
  if (isDigit(c)) {
    if (p + 1 < end && p[1] == 'x') {
      // Hexadecimal: the byte after the "x", whatever it is, then hexadecimal digits.
      const char* start = p + 2;
      const char* q = start;
      if (q < end) q += isLead(*q) && q + 1 < end ? 2 : 1;
      while (q < end && isHexDigit(*q)) ++q;
      g_exprToken.assign(start, q - start);
      g_exprTokenNumber = static_cast<double>(atoi16(g_exprToken.c_str()));
      g_exprText = q;
    } else {
      const char* q = p;
      bool whole = true;
      uint32_t value = 0;  // wraps as atod10's accumulator does
      for (; q < end && (isDigit(*q) || *q == '.'); ++q) {
        if (*q == '.') whole = false;
        else value = value * 10 + static_cast<uint32_t>(*q - '0');
      }
      g_exprToken.assign(p, q - p);
      // A whole number is atod10's result without its division by one.
      g_exprTokenNumber = whole ? static_cast<double>(static_cast<int32_t>(value)) : atod10(g_exprToken.c_str());
      g_exprText = q;
    }
    g_exprTokenIsNumber = 1;
  } else if (isWordStart(c)) {
    const char* q = p;
    while (q < end && isWordByte(*q)) q += isLead(*q) && q + 1 < end ? 2 : 1;
    g_exprToken.assign(p, q - p);
    g_exprText = q;
    g_exprTokenIsText = 1;
  } else if (c == '"' || c == '\'') {
    const char* q = p + 1;
    while (q < end && static_cast<unsigned char>(*q) != c) q += isLead(*q) && q + 1 < end ? 2 : 1;
    g_exprToken.assign(p + 1, q - (p + 1));
    g_exprText = q < end ? q + 1 : q;  // an unclosed quote runs to the end
    g_exprTokenIsText = 1;
  } else {
    g_exprToken.clear();
    g_exprToken.push_back(*p);
    g_exprText = p + 1;
  }
  return g_exprToken.c_str();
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
