// Lua functions called from the engine: funcLua bindings and execLua.
#include <algorithm>
#include <cstring>
#include <string>

#include <lua.hpp>

#include "script/host/command_args.h"
#include "script/host/command_table.h"
#include "script/core/error_report.h"
#include "script/lua/lua_host.h"
#include "script/lua/lua_host_internal.h"
#include "script/host/language_messages.h"
#include "script/core/script_cp932.h"
#include "script/core/line_loop.h"
#include "script/core/variables.h"

namespace {

// Kinds other than an integer or a string result deliver nothing.
int normalizeKind(int kind) { return kind == 1 || kind == 2 ? kind : 0; }

bool callable(lua_State* L, int index) {
  if (lua_isfunction(L, index)) return true;
  if (luaL_getmetafield(L, index, "__call") == 0) return false;
  lua_pop(L, 1);
  return true;
}

// One bound call's lookup and arguments, made ready by prepareBoundCall.
struct LuaBoundCall {
  const char* name;
  const std::vector<ScriptArgCell>* cells;
  bool found = false;  // the lookup found something to call
};

// The lookup and the arguments in a protected call of their own: a metatable of the
// globals may raise, and any allocation may run a collection step whose finaliser raises.
// Its results are the function and its arguments, which the caller then calls with a
// protected call of their own: no frame of ours lies between the function and the engine,
// so a report's Lua call stack and Lua's own tracebacks show the script's functions only.
int prepareBoundCall(lua_State* L) {
  LuaBoundCall& call = *static_cast<LuaBoundCall*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  lua_getglobal(L, call.name);
  if (!callable(L, 1)) return 0;
  call.found = true;
  const int argc = static_cast<int>(call.cells->size());
  if (!lua_checkstack(L, argc + 1)) return luaL_error(L, "stack overflow");
  for (const ScriptArgCell& cell : *call.cells) {
    if (cell.type == 0)
      lua_pushnumber(L, cell.number);
    else
      lua_pushlstring(L, cell.text.data(), cell.text.size());
  }
  return argc + 1;
}

// A number result's text, made in a protected call: the new string may run a collection step.
int numberToText(lua_State* L) {
  lua_tolstring(L, 1, nullptr);
  return 1;
}

}  // namespace

void handleFuncLua(const char* text, int length) {
  setCommandName("funcLua");
  std::vector<ScriptArgCell> cells = evalArgCells(text, length > 0 ? static_cast<size_t>(length) : 0);
  if (cells.empty()) cells.emplace_back();  // no name: the empty one
  int kind = cells.size() > 1 ? normalizeKind(truncateToInt32(cells[1].number)) : 0;
  // A name longer than 15 bytes is cut in the binding; the statement still finds it
  // under its whole name.
  bindScriptFunction(cells[0].text.data(), cells[0].text.size(), kind, invokeLuaFunction);
}

int invokeLuaFunction(ScriptFunctionBinding& binding, const char* text, int length) {
  setCommandName(binding.name);
  BoundCallArgs args;
  if (!prepareBoundCallArgs(args, text, length > 0 ? static_cast<size_t>(length) : 0, binding.kind)) return 0;
  for (const ScriptArgCell& cell : args.cells) {
    if (cell.type != 0 && cell.type != 1) {
      errorc(kBadArgumentType, 1);
      return 0;
    }
  }
  lua_State* L = ensureLuaState();
  if (!L) return 0;
  int argc = static_cast<int>(args.cells.size());
  if (!lua_checkstack(L, argc + 4)) {
    errorc(kErrorArgumentCount, 1);
    return 0;
  }

  // A call from Lua or Squirrel is execLua's: a missing function is its report, which
  // names the function itself.
  const bool fromStatement = g_scriptHost.hostKind == kHostOwnScript;
  ScriptPlace storage;
  const ScriptPlace* place = keepStatementPlace(storage);
  enterLua();
  int top = lua_gettop(L);
  LuaBoundCall call{binding.name, &args.cells};
  lua_pushcfunction(L, prepareBoundCall);
  lua_pushlightuserdata(L, &call);
  int status = lua_pcall(L, 1, LUA_MULTRET, 0);
  if (status == LUA_OK && call.found) {
    // The caller is not Lua: the Lua accessors go in for the call.
    const bool switchHost = g_scriptHost.hostKind != kHostLua;
    const ScriptHostTable saved = g_scriptHost;
    if (switchHost) switchHostToLua(L);
    status = lua_pcall(L, argc, 1, 0);
    if (switchHost) restoreHost(saved);
    if (status == LUA_OK && binding.kind == 2 && lua_type(L, -1) == LUA_TNUMBER) {
      lua_pushcfunction(L, numberToText);
      lua_insert(L, -2);
      status = lua_pcall(L, 1, 1, 0);
    }
  }
  // What the function (or a lookup through a metatable) called last has set its own name:
  // a report belongs to the statement that made the call.
  setCommandName(binding.name);
  // Nothing ran when nothing was found, or when the lookup raised (a metatable of the
  // globals that refuses unknown names): the state and the functions it holds stay. Once
  // the state is being stopped (a quit, a failure further in) nothing is reported.
  const bool lookupRaised = !call.found && status == LUA_ERRRUN && !isLuaCloseMarker(L, -1);
  if (!call.found && (status == LUA_OK || lookupRaised)) {
    if (!luaStateCloseRequested() && !quitRequested()) {
      if (!fromStatement) setCommandName("execLua");
      reportMissingFunction(BoundLanguage::kLua, binding.name, place, lookupRaised ? luaErrorText(L, -1) : "");
      setCommandName(binding.name);
    }
    lua_settop(L, top);
    leaveLua();
    return 0;
  }
  int ok = reportLuaFailure(g_pLuaState, status, place);
  if (ok && binding.kind == 1) {
    int32_t value = truncateToInt32(lua_tonumberx(L, -1, nullptr));
    binding.intResult = value;
    // Looked up again: the Lua code may have erased the variable.
    if (args.intVariable) {
      if (int32_t* target = parseIntVariable(args.resultPiece.data(), args.resultPiece.size())) *target = value;
    }
  } else if (ok && binding.kind == 2) {
    size_t n = 0;
    const char* s = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &n) : nullptr;
    if (!s) {
      errorcAt(place, kResultNotAString, 1);
      ok = 0;
    } else {
      binding.stringResult.assign(s, n);
      if (args.stringVariable) {
        if (std::string* target = parseStringVariable(args.resultPiece.data(), args.resultPiece.size()))
          target->assign(s, n);
      }
    }
  }
  if (g_pLuaState) lua_settop(L, top);
  leaveLua();
  return ok;
}

void cmd_execLua(void* vm) {
  setCommandName("execLua");
  ScriptFunctionBinding binding;
  const std::string name = argBytes(vm, 1);
  const size_t nameLength = std::min(name.size(), sizeof binding.name - 1);
  std::memcpy(binding.name, name.data(), nameLength);
  binding.name[nameLength] = '\0';
  binding.kind = normalizeKind(g_scriptHost.getArgInt(vm, 3));
  binding.invoke = invokeLuaFunction;
  const std::string argumentText = argBytes(vm, 2);
  // The argument text is own-script syntax, evaluated as such whoever called execLua.
  invokeLuaFunction(binding, argumentText.data(), static_cast<int>(argumentText.size()));
  if (binding.kind == 1)
    g_scriptHost.returnInt(vm, 4, binding.intResult);
  else if (binding.kind == 2)
    g_scriptHost.returnBytes(vm, 4, binding.stringResult.data(), binding.stringResult.size());
}
