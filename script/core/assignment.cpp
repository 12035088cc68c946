// cal: assignment statements. A target (integer or string variable, or an element of a
// byte buffer held in a string), an operator out of twelve, and an expression.
#include "script/core/assignment.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/keyvalue.h"
#include "script/core/command_map.h"
#include "script/core/direct_assignment.h"
#include "script/core/error_report.h"
#include "script/core/expression.h"
#include "script/core/flow_messages.h"
#include "script/core/script_host_messages.h"
#include "script/core/tokenizer.h"
#include "script/core/variables.h"
#include "runtime/dbcs.h"

namespace {

const char* const kOperatorTexts[] = {"=", "+=", "-=", "*=", "/=", "%=", "\\=", "&=", "|=", "^=", "<<=", ">>="};

// Operators on a signed 32-bit integer; false (value unchanged) for a division by zero.
bool applyInt(int32_t& target, int op, int32_t v) {
  const uint32_t a = static_cast<uint32_t>(target), b = static_cast<uint32_t>(v);
  switch (op) {
    case kAssign: target = v; break;
    case kAdd: target = static_cast<int32_t>(a + b); break;
    case kSubtract: target = static_cast<int32_t>(a - b); break;
    case kMultiply: target = static_cast<int32_t>(a * b); break;
    case kDivide:
    case kIntDivide:
      if (v == 0) return false;
      // The most negative number divided by -1 wraps to itself.
      target = v == -1 ? static_cast<int32_t>(0u - a) : target / v;
      break;
    case kRemainder:
      if (v == 0) return false;
      target = v == -1 ? 0 : target % v;
      break;
    case kAnd: target = static_cast<int32_t>(a & b); break;
    case kOr: target = static_cast<int32_t>(a | b); break;
    case kXor: target = static_cast<int32_t>(a ^ b); break;
    case kShiftLeft: target = static_cast<int32_t>(a << (b & 31)); break;
    default: target = target >> (b & 31); break;
  }
  return true;
}

// Operators on an unsigned element of `bits` width, value already cut to that width.
bool applyElement(uint32_t& target, int op, uint32_t v, uint32_t mask) {
  uint32_t r;
  switch (op) {
    case kAssign: r = v; break;
    case kAdd: r = target + v; break;
    case kSubtract: r = target - v; break;
    case kMultiply: r = target * v; break;
    case kDivide:
    case kIntDivide:
      if (v == 0) return false;
      r = target / v;
      break;
    case kRemainder:
      if (v == 0) return false;
      r = target % v;
      break;
    case kAnd: r = target & v; break;
    case kOr: r = target | v; break;
    case kXor: r = target ^ v; break;
    // Shifts take the low five bits of the value as it was given, not cut to the width.
    case kShiftLeft: r = target << (v & 31); break;
    default: r = target >> (v & 31); break;
  }
  target = r & mask;
  return true;
}

// The value for a 32-bit element: truncated to 64 bits, low half kept (4294967295 is all ones).
uint32_t toElement32(double value) {
  if (value > -9223372036854775808.0 && value < 9223372036854775808.0)
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value)));
  return 0;
}

enum TargetKind { kNone, kInt, kString, kElement };

struct Target {
  TargetKind kind = kNone;
  int32_t* integer = nullptr;
  std::string* string = nullptr;
  int32_t offset = 0;
  int width = 1;
};

// First ")" at or after p, stepping over double-byte pairs; end when there is none.
const char* findCloseParen(const char* p, const char* end) {
  while (p < end && *p != ')') p += isLeadByte(static_cast<unsigned char>(*p)) && p + 1 < end ? 2 : 1;
  return p;
}

// Current token: the one after "*". Leaves the current token on the operator.
bool resolveElement(Target& t) {
  t.kind = kElement;
  if (!g_exprLexer.tokenIsText && g_exprLexer.token == "(") {
    nextToken();  // the "$" after "(", not examined
    nextToken();
    t.string = stringVariableRef();
    if (!t.string) return false;
    // The offset is the text up to the first ")": evaluated on its own, after which the
    // statement's scan goes on after the ")".
    const char* begin = g_exprLexer.text;
    const char* close = findCloseParen(begin, g_exprLexer.textEnd);
    const size_t resume = static_cast<size_t>(close - g_exprLexer.source.data()) + (close < g_exprLexer.textEnd ? 1 : 0);
    const std::string offsetText(begin, close);
    ScriptArgCell offset;
    {
      ExprLexerGuard statement;
      evaluateExpressionInto(offset, offsetText.data(), offsetText.size());
    }
    t.offset = offset.type == -1 ? 0 : truncateToInt32(offset.number);
    g_exprLexer.text = g_exprLexer.source.data() + resume;
    nextToken();
    if (g_exprLexer.tokenIsNumber) {
      const char digit = g_exprLexer.token.empty() ? 0 : g_exprLexer.token[0];
      t.width = digit == '2' ? 2 : digit == '4' ? 4 : 1;
      nextToken();
    }
    return true;
  }
  nextToken();  // the "$" after "*", not examined
  t.string = stringVariableRef();
  nextToken();
  return t.string != nullptr;
}

// Reads the operator from the current token; -1 (reported) when it is not one.
int readOperator() {
  const char c = g_exprLexer.tokenIsText || g_exprLexer.token.empty() ? 0 : g_exprLexer.token[0];
  if (c == '=') return kAssign;
  int op = compoundOperatorOf(c);
  if (c == '<' || c == '>') nextToken();
  if (op >= 0) {
    nextToken();
    if (g_exprLexer.tokenIsText || g_exprLexer.token != "=") op = -1;
  }
  if (op < 0) reportScriptError(kBadAssignOperator);
  return op;
}

void assignElement(const Target& t, int op, double number) {
  std::string& bytes = *t.string;
  if (t.offset < 0 || static_cast<size_t>(t.offset) + t.width > bytes.size()) {
    reportScriptError(kElementOutOfRange);
    return;
  }
  unsigned char* p = reinterpret_cast<unsigned char*>(bytes.data()) + t.offset;
  uint32_t current = 0;
  for (int k = t.width - 1; k >= 0; --k) current = (current << 8) | p[k];
  const uint32_t mask = t.width == 4 ? 0xFFFFFFFFu : t.width == 2 ? 0xFFFFu : 0xFFu;
  const uint32_t v = t.width == 4 ? toElement32(number) : static_cast<uint32_t>(truncateToInt32(number));
  // Shifts use the value's low five bits; the other operators the value cut to the width.
  const uint32_t operand = op == kShiftLeft || op == kShiftRight ? v : (v & mask);
  if (!applyElement(current, op, operand, mask)) {
    reportScriptError(kDivisionByZero);
    return;
  }
  for (int k = 0; k < t.width; ++k) p[k] = static_cast<unsigned char>(current >> (8 * k));
}

ScriptArgCell g_value;

// The blanks splitQuoted trims a piece of.
bool isPieceBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The lexer's state is not read between statements (every reader loads its own text),
// so a statement read directly need not load it.
bool runDirectAssignment(const char* text, size_t length) {
  DirectAssignment direct;
  if (!readDirectAssignment(text, length, direct)) return false;
  applyInt(*direct.target, direct.op, direct.value);
  return true;
}

// An assignment statement through the expression lexer.
void runLexedAssignment(const char* text, size_t length) {
  loadExpressionText(text, length);
  nextToken();
  Target t;
  const char sigil = g_exprLexer.tokenIsText || g_exprLexer.token.size() != 1 ? 0 : g_exprLexer.token[0];
  nextToken();
  bool resolved;
  if (sigil == '$') {
    t.kind = kString;
    t.string = stringVariableRef();
    resolved = t.string != nullptr;
    nextToken();
  } else if (sigil == '%') {
    t.kind = kInt;
    t.integer = intVariableRef();
    resolved = t.integer != nullptr;
    nextToken();
  } else if (sigil == '*') {
    resolved = resolveElement(t);
  } else {
    // Not a variable: the rest is still parsed (a bad operator or an empty expression is
    // reported too), and nothing is assigned (t.kind stays kNone).
    reportScriptError(kNotAssignable);
    resolved = true;
    nextToken();
  }
  if (!resolved) {
    // No storage to assign to (an undeclared name, an indirection that leads nowhere).
    reportScriptError(kBadVariable);
    return;
  }
  const int op = readOperator();
  if (op < 0) return;
  evaluateRestOfText(g_value);
  if (g_value.type == -1) {
    reportScriptError(kAssignTypeMismatch);
    return;
  }
  switch (t.kind) {
    case kString:
      if (g_value.type != 1) return;
      if (op == kAssign) {
        t.string->assign(g_value.text);
      } else if (op == kAdd) {
        t.string->append(g_value.text);
      } else {
        reportScriptError(std::string(kStringCompoundHead) + kOperatorTexts[op] + kStringCompoundTail);
      }
      return;
    case kInt:
      if (g_value.type != 0) return;
      if (!applyInt(*t.integer, op, truncateToInt32(g_value.number))) reportScriptError(kDivisionByZero);
      return;
    case kElement:
      if (g_value.type != 0) return;
      assignElement(t, op, g_value.number);
      return;
    default:
      return;
  }
}

}  // namespace

void runAssignment(const char* text, size_t length) {
  if (!runDirectAssignment(text, length)) runLexedAssignment(text, length);
}

void handleCal(const char* text, int length) {
  setCommandName("cal");
  if (length <= 0) return;
  // One statement (no comma anywhere) needs no split, only the trim a piece gets; a
  // statement read directly holds no comma.
  const char* start = text;
  const char* end = text + length;
  while (start < end && isPieceBlank(*start)) ++start;
  while (end > start && isPieceBlank(end[-1])) --end;
  const size_t kept = static_cast<size_t>(end - start);
  if (runDirectAssignment(start, kept)) return;
  if (!std::memchr(start, ',', kept)) {
    runLexedAssignment(start, kept);
    return;
  }
  for (const std::string& piece : splitQuoted(text, static_cast<size_t>(length), ','))
    runAssignment(piece.data(), piece.size());
}
