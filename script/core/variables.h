// The own script's value stores: named integer and string variables, 256 integer and
// 256 string registers, and the resolution of "%" / "$" references to them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/unordered/unordered_map.hpp>

constexpr int kRegisterCount = 256;
extern int32_t g_intRegisters[kRegisterCount];
extern std::string g_stringRegisters[kRegisterCount];

// Lookups take a string_view so that resolving a name copies nothing.
struct VariableNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>()(name); }
};
struct VariableNameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};
// Node-based maps: a resolved variable keeps its address while other names are declared
// (a for loop holds a pointer to its variable across the loop body).
using IntVariableMap = boost::unordered_map<std::string, int32_t, VariableNameHash, VariableNameEqual>;
using StringVariableMap = boost::unordered_map<std::string, std::string, VariableNameHash, VariableNameEqual>;

// Named variables, created only by declaration; names compare byte for byte.
extern IntVariableMap g_intVariables;
extern StringVariableMap g_stringVariables;

// Resolve the reference whose first token (the one after the sigil) is the expression
// lexer's current token; further tokens are read for the "%" and "$" indirections and the
// current token is left on the reference's last token. Null when the name is not
// declared, an indirection does not resolve, a register number is outside 0..255, or the
// token cannot start a reference. Nothing is reported.
int32_t* intVariableRef();
std::string* stringVariableRef();

// Resolve a whole text that must be exactly one reference ("%..." or "$..."), blanks
// around the tokens ignored. The text is loaded into the expression lexer (and recorded
// for error reports). Null for anything else.
int32_t* parseIntVariable(const char* text, size_t length);
std::string* parseStringVariable(const char* text, size_t length);

// Declares a named variable (existing ones keep their value); returns its storage.
int32_t* declareIntVariable(std::string_view name);
std::string* declareStringVariable(std::string_view name);

// Empties both maps (engine shutdown). Registers are left alone.
void clearScriptVariables();
