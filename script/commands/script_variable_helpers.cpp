// The script-variable functions of Lua and Squirrel (see the header).
#include "script/commands/script_variable_helpers.h"

#include <cstring>
#include <string>
#include <string_view>

#include "runtime/crc.h"
#include "runtime/keyvalue.h"
#include "script/host/command_table.h"
#include "script/core/control_flow.h"
#include "script/core/error_report.h"
#include "script/core/expression.h"
#include "script/core/script_host.h"
#include "script/core/script_host_messages.h"
#include "script/core/variables.h"
#include "script/commands/variable_commands.h"
#include "runtime/dbcs.h"

namespace {

ScriptHostTable& host() { return g_scriptHost; }

// newScriptInteger and newScriptString run the own script's int and string on the text.
void runDeclaration(void* vm, bool integer) {
  // The bytes are copied into a string of this function's own, which gives the declaration handler
  // a zero-terminated buffer of exactly the argument's length.
  size_t length = 0;
  const char* text = host().getArgBytes(vm, 1, &length);
  const std::string copy(text, length);
  if (integer) handleInt(copy.data(), static_cast<int>(copy.size()));
  else handleString(copy.data(), static_cast<int>(copy.size()));
}

// Register x (argument 1 a number) or the named variable (argument 1 a text); null for
// an undeclared name, a register number outside 0..255 or any other argument.
int32_t* intTarget(void* vm) {
  if (host().countArgs(vm) < 1) return nullptr;
  int type = host().getArgType(vm, 1);
  // When the host reports one type id for both numbers and texts, this branch is skipped and
  // argument 1 is read as a variable name below.
  if (type == host().intTypeId && type != host().stringTypeId) {
    int32_t n = host().getArgInt(vm, 1);
    // Only register numbers from 0 to kRegisterCount - 1 give a target, so -1 or kRegisterCount
    // gives null.
    return n >= 0 && n < kRegisterCount ? &g_intRegisters[n] : nullptr;
  }
  if (type == host().stringTypeId) {
    size_t length = 0;
    const char* name = host().getArgBytes(vm, 1, &length);
    // The name is looked up exactly as passed, without a sigil, because the maps are keyed by the
    // text after "%" or "$" (variableErase strips it with substr(1)).
    auto it = g_intVariables.find(std::string_view(name, length));
    return it == g_intVariables.end() ? nullptr : &it->second;
  }
  return nullptr;
}

// The string counterpart of intTarget, with the same rules, over the string registers and string
// variables.
std::string* stringTarget(void* vm) {
  if (host().countArgs(vm) < 1) return nullptr;
  int type = host().getArgType(vm, 1);
  if (type == host().intTypeId && type != host().stringTypeId) {
    int32_t n = host().getArgInt(vm, 1);
    return n >= 0 && n < kRegisterCount ? &g_stringRegisters[n] : nullptr;
  }
  if (type == host().stringTypeId) {
    size_t length = 0;
    const char* name = host().getArgBytes(vm, 1, &length);
    auto it = g_stringVariables.find(std::string_view(name, length));
    return it == g_stringVariables.end() ? nullptr : &it->second;
  }
  return nullptr;
}

// When this is true, the get and set helpers return without pushing any result, not even nil.
bool isOtherType(void* vm) {
  if (host().countArgs(vm) < 1) return true;
  int type = host().getArgType(vm, 1);
  return type != host().intTypeId && type != host().stringTypeId;
}

}  // namespace

void cmd_newScriptInteger(void* vm) {
  setCommandName("newScriptInteger");
  runDeclaration(vm, true);
  // The name is set again after the declaration runs, because the own-script handler may leave its
  // own command name set.
  setCommandName("newScriptInteger");
}

void cmd_newScriptString(void* vm) {
  setCommandName("newScriptString");
  runDeclaration(vm, false);
  setCommandName("newScriptString");
}

void cmd_getScriptInteger(void* vm) {
  setCommandName("getScriptInteger");
  if (isOtherType(vm)) return;
  // The value goes out in result slot 2, the one after the argument.
  if (int32_t* v = intTarget(vm))
    host().returnInt(vm, 2, *v);
  else
    host().returnNil(vm);
}

void cmd_getScriptString(void* vm) {
  setCommandName("getScriptString");
  if (isOtherType(vm)) return;
  if (std::string* v = stringTarget(vm))
    host().returnBytes(vm, 2, v->data(), v->size());
  else
    host().returnNil(vm);
}

void cmd_setScriptInteger(void* vm) {
  setCommandName("setScriptInteger");
  if (isOtherType(vm)) return;
  int32_t* v = intTarget(vm);
  // A missing target or a missing second argument writes nothing and answers nil.
  if (!v || host().countArgs(vm) < 2) {
    host().returnNil(vm);
    return;
  }
  *v = host().getArgInt(vm, 2);
  // The answer is the value just stored, from slot 3, after the two arguments.
  host().returnInt(vm, 3, *v);
}

void cmd_setScriptString(void* vm) {
  setCommandName("setScriptString");
  if (isOtherType(vm)) return;
  std::string* v = stringTarget(vm);
  if (!v || host().countArgs(vm) < 2) {
    host().returnNil(vm);
    return;
  }
  size_t length = 0;
  const char* text = host().getArgBytes(vm, 2, &length);
  // assign takes exactly length bytes, so zero bytes inside the text are kept.
  v->assign(text, length);
  host().returnBytes(vm, 3, v->data(), v->size());
}

void cmd_variableExistHelper(void* vm) {
  setCommandName("variableExist");
  int exists = 0;
  if (host().countArgs(vm) >= 1) {
    size_t length = 0;
    const char* ref = host().getArgBytes(vm, 1, &length);
    // The reference must keep its sigil, for example "$name" or "%count"; an empty reference or
    // any other first character leaves the answer 0.
    if (length > 0 && ref[0] == '$')
      exists = parseStringVariable(ref, length) != nullptr;
    else if (length > 0 && ref[0] == '%')
      exists = parseIntVariable(ref, length) != nullptr;
  }
  // Set again after parsing, so that the answer is made under this helper's name.
  setCommandName("variableExist");
  host().returnInt(vm, 2, exists);
}

void cmd_variableEraseHelper(void* vm) {
  setCommandName("variableErase");
  // Without an argument, nothing is erased, reported or returned.
  if (host().countArgs(vm) < 1) return;
  size_t length = 0;
  const char* ref = host().getArgBytes(vm, 1, &length);
  std::string text(ref, length);
  if (!text.empty() && text[0] == '%') {
    // Only a plain name is erased: the text after "%" exactly as written.
    if (parseIntVariable(text.data(), text.size())) {
      auto it = g_intVariables.find(std::string_view(text).substr(1));
      if (it != g_intVariables.end()) {
        // A for loop counting in this variable must not keep pointing at it.
        forgetLoopVariable(&it->second);
        // Forgetting the loop variable comes first, while &it->second still points into the map;
        // erasing invalidates that address.
        g_intVariables.erase(it);
      }
    }
  } else if (!text.empty() && text[0] == '$') {
    if (parseStringVariable(text.data(), text.size())) {
      auto it = g_stringVariables.find(std::string_view(text).substr(1));
      // String variables are not tracked by for loops, so they are erased directly.
      if (it != g_stringVariables.end()) g_stringVariables.erase(it);
    }
  } else {
    setCommandName("variableErase");
    // A reference that is empty or has neither sigil is reported as a bad variable.
    errorc(kBadVariable, 1);
  }
}
