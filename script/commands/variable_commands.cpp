// int and string declare named variables; variableExist tests a reference, variableErase
// removes a named variable.
#include "script/commands/variable_commands.h"

#include <string>
#include <string_view>
#include <vector>

#include "runtime/keyvalue.h"
#include "script/host/command_args.h"
#include "script/host/command_table.h"
#include "script/core/control_flow.h"
#include "script/core/result_statement.h"
#include "script/core/error_report.h"
#include "script/core/expression.h"
#include "script/core/script_cp932.h"
#include "script/core/script_host_messages.h"
#include "script/core/tokenizer.h"
#include "script/core/variables.h"
#include "runtime/dbcs.h"
#include "runtime/trim.h"

namespace {

// Each declaration: the text before "=" evaluates to the name (a bare word names itself,
// $n the variable whose name $n holds); the text after it, when present, to the value.
void declare(const char* text, int length, bool integer) {
  if (length <= 0) return;
  ScriptArgCell name, value;
  for (const std::string& piece : splitQuoted(text, static_cast<size_t>(length), ',')) {
    const std::string_view whole(piece);
    const size_t eq = findEquals(whole);
    const std::string_view nameText = trimmed(whole.substr(0, eq), kScriptBlanks);
    evaluateExpressionInto(name, nameText.data(), nameText.size());
    // A number or an empty piece has no text, so it names nothing: it declares nothing
    // and, like every declaration, reports nothing.
    if (name.text.empty()) continue;
    if (integer) {
      int32_t* v = declareIntVariable(name.text);
      if (eq == std::string_view::npos) continue;
      const std::string_view rest = whole.substr(eq + 1);
      evaluateExpressionInto(value, rest.data(), rest.size());
      *v = truncateToInt32(value.number);
    } else {
      std::string* v = declareStringVariable(name.text);
      if (eq == std::string_view::npos) continue;
      const std::string_view rest = whole.substr(eq + 1);
      evaluateExpressionInto(value, rest.data(), rest.size());
      *v = value.type == 1 ? value.text : std::string();
    }
  }
}

bool referenceResolves(const std::string& ref) {
  if (ref.empty()) return false;
  if (ref[0] == '$') return parseStringVariable(ref.data(), ref.size()) != nullptr;
  if (ref[0] == '%') return parseIntVariable(ref.data(), ref.size()) != nullptr;
  return false;
}

}  // namespace

void handleInt(const char* text, int length) {
  setCommandName("int");
  declare(text, length, true);
}

void handleString(const char* text, int length) {
  setCommandName("string");
  declare(text, length, false);
}

void declareIntVariables(const char* text, int length) { declare(text, length, true); }
void declareStringVariables(const char* text, int length) { declare(text, length, false); }

void handleVariableExist(const char* text, int length) {
  setCommandName("variableExist");
  std::vector<std::string> pieces;
  int32_t* result = intResultStatement(text, length, pieces);
  if (!result) return;
  *result = referenceResolves(pieces[1]) ? 1 : 0;
}

void handleVariableErase(const char* text, int length) {
  setCommandName("variableErase");
  const std::vector<std::string> pieces = splitQuoted(text, length > 0 ? static_cast<size_t>(length) : 0, ',');
  // No argument is a text that begins with neither sigil: the bad-variable report below.
  const std::string ref = pieces.empty() ? std::string() : pieces[0];
  // Only a plain name is erased (the text after the sigil exactly as written): a register
  // or an indirection resolves but names no entry.
  if (ref[0] == '%') {
    if (!parseIntVariable(ref.data(), ref.size())) return;
    auto it = g_intVariables.find(std::string_view(ref).substr(1));
    if (it == g_intVariables.end()) return;
    forgetLoopVariable(&it->second);
    g_intVariables.erase(it);
  } else if (ref[0] == '$') {
    if (!parseStringVariable(ref.data(), ref.size())) return;
    auto it = g_stringVariables.find(std::string_view(ref).substr(1));
    if (it != g_stringVariables.end()) g_stringVariables.erase(it);
  } else {
    errorc(kBadVariable, 1);
  }
}
