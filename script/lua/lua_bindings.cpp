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
#include "script/core/variables.h"

namespace {

// Kinds other than an integer or a string result deliver nothing.
int normalizeKind(int kind) { return kind == 1 || kind == 2 ? kind : 0; }

// Looks the function up inside a protected call: a metatable on the globals may raise.
int getGlobalProtected(lua_State* L) {
  lua_getglobal(L, lua_tostring(L, 1));
  return 1;
}

bool callable(lua_State* L, int index) {
  if (lua_isfunction(L, index)) return true;
  if (luaL_getmetafield(L, index, "__call") == 0) return false;
  lua_pop(L, 1);
  return true;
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

  enterLua();
  int top = lua_gettop(L);
  lua_pushcfunction(L, getGlobalProtected);
  lua_pushstring(L, binding.name);
  int status = lua_pcall(L, 1, 1, 0);
  // What the function (or a lookup through a metatable) called last has set its own name:
  // a report belongs to the statement that made the call.
  setCommandName(binding.name);
  if (status == LUA_OK && !callable(L, -1)) {
    // Nothing ran, so the state and the functions it holds stay.
    reportMissingFunction(BoundLanguage::kLua, binding.name);
    lua_settop(L, top);
    leaveLua();
    return 0;
  }
  if (status == LUA_OK) {
    for (const ScriptArgCell& cell : args.cells) {
      if (cell.type == 0)
        lua_pushnumber(L, cell.number);
      else
        lua_pushlstring(L, cell.text.data(), cell.text.size());
    }
    ScriptHostTable saved = g_scriptHost;
    if (saved.hostKind != kHostLua) switchHostToLua(L);
    status = lua_pcall(L, argc, binding.kind != 0 ? 1 : 0, 0);
    if (saved.hostKind != kHostLua) restoreHost(saved);
    setCommandName(binding.name);
  }
  int ok = reportLuaFailure(g_pLuaState, status);
  if (ok && binding.kind == 1) {
    int32_t value = truncateToInt32(lua_tonumberx(L, -1, nullptr));
    binding.intResult = value;
    // Looked up again: the Lua code may have erased the variable.
    if (args.intVariable) {
      if (int32_t* target = parseIntVariable(args.resultPiece.data(), args.resultPiece.size())) *target = value;
    }
  } else if (ok && binding.kind == 2) {
    size_t n = 0;
    const char* s = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? lua_tolstring(L, -1, &n) : nullptr;
    if (!s) {
      errorc(kResultNotAString, 1);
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
