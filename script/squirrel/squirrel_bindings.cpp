// Squirrel functions called from the engine: funcSqu bindings and execSqu.
#include <cstring>
#include <string>

#include "script/core/error_report.h"
#include "script/core/line_loop.h"
#include "script/core/script_cp932.h"
#include "script/core/variables.h"
#include "script/host/command_args.h"
#include "script/host/language_messages.h"
#include "script/squirrel/squirrel_host.h"
#include "script/squirrel/squirrel_host_internal.h"

namespace {

// Kinds other than an integer or a string result deliver nothing.
int normalizeSquirrelKind(int kind) { return kind == 1 || kind == 2 ? kind : 0; }

// Pushes the call arguments; false (reported) at a cell that is neither number nor text.
bool pushArgumentCells(HSQUIRRELVM v, const std::vector<ScriptArgCell>& cells, const ScriptPlace* place) {
  for (const ScriptArgCell& cell : cells) {
    if (cell.type == 0) {
      sq_pushfloat(v, static_cast<SQFloat>(cell.number));  // every number crosses as a float
    } else if (cell.type == 1) {
      sq_pushstring(v, cell.text.data(), static_cast<SQInteger>(cell.text.size()));
    } else {
      errorcAt(place, kBadArgumentType, 1);
      return false;
    }
  }
  return true;
}

// Stores the result of a successful call (on top of the stack) for the binding's kind.
int storeResult(HSQUIRRELVM v, ScriptFunctionBinding& binding, const BoundCallArgs& args, const ScriptPlace* place) {
  if (binding.kind == 1) {
    SQInteger value = 0;
    sq_getinteger(v, -1, &value);
    binding.intResult = value;
    // Looked up again: the Squirrel code may have erased the variable.
    if (args.intVariable) {
      if (int32_t* target = parseIntVariable(args.resultPiece.data(), args.resultPiece.size())) *target = value;
    }
  } else if (binding.kind == 2) {
    const SQChar* s = nullptr;
    if (SQ_FAILED(sq_getstring(v, -1, &s))) {
      errorcAt(place, kResultNotAString, 1);
      return 0;
    }
    size_t n = static_cast<size_t>(sq_getsize(v, -1));
    binding.stringResult.assign(s, n);
    if (args.stringVariable) {
      if (std::string* target = parseStringVariable(args.resultPiece.data(), args.resultPiece.size()))
        target->assign(s, n);
    }
  }
  return 1;
}

// Whether a call of the value could run anything: a function or a class, or an object
// that may answer a call through _call. Null, a number, a text or an array never does.
bool mayBeCalled(HSQUIRRELVM v, SQInteger index) {
  switch (sq_gettype(v, index)) {
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
    case OT_CLASS:
    case OT_TABLE:
    case OT_INSTANCE:
    case OT_USERDATA:
    case OT_WEAKREF:
      return true;
    default:
      return false;
  }
}

}  // namespace

void handleFuncSqu(const char* text, int length) {
  setCommandName("funcSqu");
  std::vector<ScriptArgCell> cells = evalArgCells(text, length > 0 ? static_cast<size_t>(length) : 0);
  if (cells.empty()) cells.emplace_back();  // no name: the empty one
  int kind = cells.size() > 1 ? normalizeSquirrelKind(truncateToInt32(cells[1].number)) : 0;
  bindScriptFunction(cells[0].text.data(), cells[0].text.size(), kind, invokeSquirrelFunction);
}

int invokeSquirrelFunction(ScriptFunctionBinding& binding, const char* text, int length) {
  setCommandName(binding.name);
  BoundCallArgs args;
  if (!prepareBoundCallArgs(args, text, length > 0 ? static_cast<size_t>(length) : 0, binding.kind)) return 0;
  HSQUIRRELVM v = ensureSquirrelVm();
  if (!v) return 0;

  // A call from Lua or Squirrel is execSqu's: a missing function is its report, which
  // names the function itself.
  const bool fromStatement = g_scriptHost.hostKind == kHostOwnScript;
  ScriptPlace storage;
  const ScriptPlace* place = keepStatementPlace(storage);
  enterSquirrel();
  int ok = 0;
  SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, binding.name, -1);
  clearSquirrelErrorText();
  const bool found = SQ_SUCCEEDED(sq_get(v, -2)) && mayBeCalled(v, -1);
  // What the function (or a _get delegate of the root table) called last has set its own
  // name: a report belongs to the statement that made the call.
  setCommandName(binding.name);
  if (!found) {
    // Once the VM is being stopped (a quit, a failure further in) nothing is reported.
    if (!squirrelCloseRequested() && !quitRequested()) {
      if (!fromStatement) setCommandName("execSqu");
      reportMissingFunction(BoundLanguage::kSquirrel, binding.name, place);
      setCommandName(binding.name);
    }
  } else {
    sq_pushroottable(v);  // the environment of the call
    if (pushArgumentCells(v, args.cells, place)) {
      ScriptHostTable saved = g_scriptHost;
      if (saved.hostKind != kHostSquirrel) switchHostToSquirrel(v);
      clearSquirrelErrorText();
      SQRESULT r = sq_call(v, static_cast<SQInteger>(args.cells.size()) + 1, binding.kind != 0 ? SQTrue : SQFalse,
                           SQTrue);
      if (saved.hostKind != kHostSquirrel) restoreHost(saved);
      setCommandName(binding.name);
      if (SQ_SUCCEEDED(r))
        ok = storeResult(v, binding, args, place);
      else if (!squirrelCloseRequested())
        errorcAt(place, std::string("sq_call\n") + g_squirrelErrorText, 1);
    }
  }
  sq_settop(v, top);
  leaveSquirrel();
  return ok;
}

void cmd_execSqu(void* vm) {
  setCommandName("execSqu");
  ScriptFunctionBinding binding;
  std::string name = argBytes(vm, 1);
  size_t nameLength = name.size() < sizeof binding.name - 1 ? name.size() : sizeof binding.name - 1;
  std::memcpy(binding.name, name.data(), nameLength);
  binding.name[nameLength] = '\0';
  binding.kind = normalizeSquirrelKind(g_scriptHost.getArgInt(vm, 3));
  binding.invoke = invokeSquirrelFunction;
  // The argument text is own-script syntax, evaluated as such whoever called execSqu.
  std::string argumentText = argBytes(vm, 2);
  invokeSquirrelFunction(binding, argumentText.data(), static_cast<int>(argumentText.size()));
  if (binding.kind == 1)
    g_scriptHost.returnInt(vm, 4, binding.intResult);
  else if (binding.kind == 2)
    g_scriptHost.returnBytes(vm, 4, binding.stringResult.data(), binding.stringResult.size());
}
