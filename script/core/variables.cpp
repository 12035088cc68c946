// Variable stores and the resolution of "%" / "$" references.
#include "script/core/variables.h"

#include "runtime/convert.h"
#include "script/core/expression.h"

int32_t g_intRegisters[kRegisterCount];
std::string g_stringRegisters[kRegisterCount];
IntVariableMap g_intVariables;
StringVariableMap g_stringVariables;

namespace {

// A reference is a chain of sigils ending in a name or a register number: %$%i is the
// integer variable named by the string register numbered by %i. The chain is read
// first and resolved from its end, so a long chain cannot exhaust the stack.
constexpr int kMaxChain = 256;

enum RefKind : char { kIntRef, kStringRef };

struct Storage {
  int32_t* integer = nullptr;
  std::string* string = nullptr;
};

bool registerNumber(int32_t number) { return number >= 0 && number < kRegisterCount; }

// The base of a chain: a register number or a name, resolved for `kind`.
Storage resolveBase(RefKind kind) {
  Storage s;
  if (g_exprLexer.tokenIsText) {
    std::string_view name = g_exprLexer.token;
    if (kind == kIntRef) {
      auto it = g_intVariables.find(name);
      if (it != g_intVariables.end()) s.integer = &it->second;
    } else {
      auto it = g_stringVariables.find(name);
      if (it != g_stringVariables.end()) s.string = &it->second;
    }
    return s;
  }
  if (g_exprLexer.token.empty() || g_exprLexer.token[0] < '0' || g_exprLexer.token[0] > '9') return s;
  int32_t number = atoi10(g_exprLexer.token.c_str());
  if (!registerNumber(number)) return s;
  if (kind == kIntRef) s.integer = &g_intRegisters[number];
  else s.string = &g_stringRegisters[number];
  return s;
}

Storage resolveChain(RefKind kind) {
  RefKind kinds[kMaxChain];
  int depth = 0;
  kinds[0] = kind;
  // Each sigil makes the next part of the chain a reference of its kind.
  while (!g_exprLexer.tokenIsText && g_exprLexer.token.size() == 1 && (g_exprLexer.token[0] == '%' || g_exprLexer.token[0] == '$')) {
    if (depth + 1 >= kMaxChain) {
      // Too long to be meant: step over the rest of it and resolve nothing.
      while (!g_exprLexer.tokenIsText && g_exprLexer.token.size() == 1 && (g_exprLexer.token[0] == '%' || g_exprLexer.token[0] == '$'))
        nextToken();
      return {};
    }
    kinds[++depth] = g_exprLexer.token[0] == '%' ? kIntRef : kStringRef;
    nextToken();
  }
  Storage s = resolveBase(kinds[depth]);
  // Unwind: the value found at level d + 1 selects the storage of level d.
  for (int d = depth - 1; d >= 0; --d) {
    Storage outer;
    if (kinds[d + 1] == kIntRef) {
      if (!s.integer || !registerNumber(*s.integer)) return {};
      if (kinds[d] == kIntRef) outer.integer = &g_intRegisters[*s.integer];
      else outer.string = &g_stringRegisters[*s.integer];
    } else {
      if (!s.string) return {};
      std::string_view name = *s.string;
      if (kinds[d] == kIntRef) {
        auto it = g_intVariables.find(name);
        if (it != g_intVariables.end()) outer.integer = &it->second;
      } else {
        auto it = g_stringVariables.find(name);
        if (it != g_stringVariables.end()) outer.string = &it->second;
      }
    }
    s = outer;
  }
  return s;
}

// The whole text must be the sigil, one reference and nothing else.
bool loadReference(const char* text, size_t length, char sigil) {
  loadExpressionText(text, length);
  nextToken();
  if (g_exprLexer.tokenIsText || g_exprLexer.token.size() != 1 || g_exprLexer.token[0] != sigil) return false;
  nextToken();
  return true;
}

}  // namespace

int32_t* intVariableRef() { return resolveChain(kIntRef).integer; }
std::string* stringVariableRef() { return resolveChain(kStringRef).string; }

int32_t* parseIntVariable(const char* text, size_t length) {
  if (!loadReference(text, length, '%')) return nullptr;
  int32_t* target = intVariableRef();
  if (!target) return nullptr;
  nextToken();
  return exprAtEnd() ? target : nullptr;
}

std::string* parseStringVariable(const char* text, size_t length) {
  if (!loadReference(text, length, '$')) return nullptr;
  std::string* target = stringVariableRef();
  if (!target) return nullptr;
  nextToken();
  return exprAtEnd() ? target : nullptr;
}

int32_t* declareIntVariable(std::string_view name) {
  auto it = g_intVariables.find(name);
  if (it == g_intVariables.end()) it = g_intVariables.emplace(std::string(name), 0).first;
  return &it->second;
}

std::string* declareStringVariable(std::string_view name) {
  auto it = g_stringVariables.find(name);
  if (it == g_stringVariables.end()) it = g_stringVariables.emplace(std::string(name), std::string()).first;
  return &it->second;
}

void clearScriptVariables() {
  g_intVariables.clear();
  g_stringVariables.clear();
}
