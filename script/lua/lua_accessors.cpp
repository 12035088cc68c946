// The Lua implementations of the accessor table: argument i of a command body is Lua
// stack index i, results are pushed.
#include <cmath>
#include <cstdint>

#include <lua.hpp>

#include "script/core/error_report.h"
#include "script/core/line_loop.h"
#include "script/lua/lua_host.h"
#include "script/lua/lua_host_internal.h"
#include "script/host/language_messages.h"
#include "script/core/script_host.h"

namespace {

inline lua_State* state(void* vm) { return static_cast<lua_State*>(vm); }

int countArgsLua(void* vm) { return lua_gettop(state(vm)); }
int countArgsWith1Lua(void* vm) { return lua_gettop(state(vm)) + 1; }
int countArgsWith2Lua(void* vm) { return lua_gettop(state(vm)) + 2; }
int countArgsWith3Lua(void* vm) { return lua_gettop(state(vm)) + 3; }
int countArgsWith4Lua(void* vm) { return lua_gettop(state(vm)) + 4; }
int countArgsWith5Lua(void* vm) { return lua_gettop(state(vm)) + 5; }
int countArgsWith6Lua(void* vm) { return lua_gettop(state(vm)) + 6; }
int countArgsWith7Lua(void* vm) { return lua_gettop(state(vm)) + 7; }

int getArgTypeLua(void* vm, int i) { return lua_type(state(vm), i); }

// Numbers cross by the engine's 32-bit rule, not Lua's integer conversion.
int32_t getArgIntLua(void* vm, int i) { return truncateToInt32(lua_tonumberx(state(vm), i, nullptr)); }

int64_t getArgInt64Lua(void* vm, int i) {
  double n = lua_tonumberx(state(vm), i, nullptr);
  if (n >= -9223372036854775808.0 && n < 9223372036854775808.0) return static_cast<int64_t>(n);
  return INT64_MIN;
}

float getArgFloatLua(void* vm, int i) { return static_cast<float>(lua_tonumberx(state(vm), i, nullptr)); }
double getArgDoubleLua(void* vm, int i) { return lua_tonumberx(state(vm), i, nullptr); }

// A text argument that is neither a string nor a number (nil, a table, a missing
// argument) is reported and read as the empty text, so a body never gets a null text.
const char* getArgBytesLua(void* vm, int i, size_t* length) {
  size_t n = 0;
  const char* s = lua_tolstring(state(vm), i, &n);
  if (!s) {
    errorc(kBadArgumentType, 1);
    s = "";
    n = 0;
  }
  if (length) *length = n;
  return s;
}

const char* getArgStringLua(void* vm, int i) { return getArgBytesLua(vm, i, nullptr); }

void popValuesLua(void* vm, int n) { lua_settop(state(vm), -n - 1); }

// A body may push any number of results; the stack grows as needed.
bool roomForOne(lua_State* L) { return lua_checkstack(L, 1) != 0; }

void returnIntLua(void* vm, int, int32_t value) {
  if (roomForOne(state(vm))) lua_pushnumber(state(vm), static_cast<lua_Number>(value));
}
void returnStringLua(void* vm, int, const char* text) {
  if (roomForOne(state(vm))) lua_pushstring(state(vm), text ? text : "");
}
void returnBytesLua(void* vm, int, const char* bytes, size_t length) {
  if (roomForOne(state(vm))) lua_pushlstring(state(vm), bytes ? bytes : "", bytes ? length : 0);
}
void returnNilLua(void* vm) {
  if (roomForOne(state(vm))) lua_pushnil(state(vm));
}
void newResultListLua(void* vm) {
  if (roomForOne(state(vm))) lua_createtable(state(vm), 0, 0);
}
void setListItemLua(void* vm, int i) {
  lua_State* L = state(vm);
  if (lua_gettop(L) >= 2 && lua_istable(L, -2)) lua_rawseti(L, -2, i);
}
void appendResultLua(void*) {}

// The state cannot be closed under the Lua code that called end: the quit request is
// set now, and the state is closed once control has left Lua.
void endScriptLua(void*) {
  requestLuaStateClose();
  g_quitRequest = 1;
}

}  // namespace

void switchHostToLua(lua_State* L) {
  ScriptHostTable& h = g_scriptHost;
  h.countArgs = countArgsLua;
  h.countArgsWith1 = countArgsWith1Lua;
  h.countArgsWith2 = countArgsWith2Lua;
  h.countArgsWith3 = countArgsWith3Lua;
  h.countArgsWith4 = countArgsWith4Lua;
  h.countArgsWith5 = countArgsWith5Lua;
  h.countArgsWith6 = countArgsWith6Lua;
  h.countArgsWith7 = countArgsWith7Lua;
  h.getArgType = getArgTypeLua;
  h.isIntVariableArg = acceptAnyVariableArg;
  h.isStringVariableArg = acceptAnyVariableArg;
  h.getArgInt = getArgIntLua;
  h.getArgInt64 = getArgInt64Lua;
  h.getArgFloat = getArgFloatLua;
  h.getArgDouble = getArgDoubleLua;
  h.getArgString = getArgStringLua;
  h.getArgBytes = getArgBytesLua;
  h.popValues = popValuesLua;
  h.returnInt = returnIntLua;
  h.returnString = returnStringLua;
  h.returnBytes = returnBytesLua;
  h.returnNil = returnNilLua;
  h.newResultList = newResultListLua;
  h.setListItem = setListItemLua;
  h.appendResult = appendResultLua;
  h.endScript = endScriptLua;
  h.intTypeId = LUA_TNUMBER;
  h.floatTypeId = LUA_TNUMBER;
  h.stringTypeId = LUA_TSTRING;
  h.currentVm = L;
  h.hostKind = kHostLua;
}
