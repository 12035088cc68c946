// The Lua implementations of the accessor table: argument i of a command body is Lua
// stack index i, results are pushed.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <lua.hpp>

#include "script/core/error_report.h"
#include "script/core/line_loop.h"
#include "script/lua/lua_host.h"
#include "script/lua/lua_host_internal.h"
#include "script/host/language_messages.h"
#include "script/core/script_host.h"

namespace {

inline lua_State* state(void* vm) { return static_cast<lua_State*>(vm); }

// Calls that allocate in Lua (a number's text, a pushed string or table) may run a step of
// the collector and with it a finaliser, whose error Lua would raise past the body's C++
// frames. They run in a protected call; a failure unwinds the body (LuaAccessorFailure).
// Outside a body nothing could raise the error again: it is dropped. False on a failure.
bool callForBody(lua_State* L, lua_CFunction fn, int args, int results) {
  lua_pushcfunction(L, fn);
  lua_insert(L, -args - 1);
  if (lua_pcall(L, args, results, 0) == LUA_OK) return true;
  if (luaBodyRunning()) throw LuaAccessorFailure{};
  lua_pop(L, 1);
  return false;
}

int toTextProtected(lua_State* L) {
  lua_tolstring(L, 1, nullptr);
  return 1;
}

int pushTextProtected(lua_State* L) {
  const std::string_view& text = *static_cast<const std::string_view*>(lua_touserdata(L, 1));
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int newTableProtected(lua_State* L) {
  lua_createtable(L, 0, 0);
  return 1;
}

int setItemProtected(lua_State* L) {  // table, index, value
  lua_rawseti(L, 1, lua_tointeger(L, 2));
  return 0;
}

// A body may push any number of results; the stack grows as needed.
bool roomFor(lua_State* L, int n) { return lua_checkstack(L, n) != 0; }

void pushText(lua_State* L, const char* bytes, size_t length) {
  if (!roomFor(L, 2)) return;
  std::string_view text(bytes, length);
  lua_pushlightuserdata(L, &text);
  callForBody(L, pushTextProtected, 1, 1);
}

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
// argument) is reported and read as the empty text, so a body never gets a null text. A
// number becomes its text in place, as lua_tolstring makes it.
const char* getArgBytesLua(void* vm, int i, size_t* length) {
  lua_State* L = state(vm);
  if (lua_type(L, i) == LUA_TNUMBER && roomFor(L, 2)) {
    const int at = lua_absindex(L, i);
    lua_pushvalue(L, at);
    if (callForBody(L, toTextProtected, 1, 1)) lua_replace(L, at);
  }
  size_t n = 0;
  const char* s = lua_type(L, i) == LUA_TSTRING ? lua_tolstring(L, i, &n) : nullptr;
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

void returnIntLua(void* vm, int, int32_t value) {
  if (roomFor(state(vm), 1)) lua_pushnumber(state(vm), static_cast<lua_Number>(value));
}
void returnStringLua(void* vm, int, const char* text) {
  pushText(state(vm), text ? text : "", text ? std::strlen(text) : 0);
}
void returnBytesLua(void* vm, int, const char* bytes, size_t length) {
  pushText(state(vm), bytes ? bytes : "", bytes ? length : 0);
}
void returnNilLua(void* vm) {
  if (roomFor(state(vm), 1)) lua_pushnil(state(vm));
}
void newResultListLua(void* vm) {
  if (roomFor(state(vm), 1)) callForBody(state(vm), newTableProtected, 0, 1);
}
void setListItemLua(void* vm, int i) {
  lua_State* L = state(vm);
  if (lua_gettop(L) < 2 || !lua_istable(L, -2) || !roomFor(L, 4)) return;
  lua_pushvalue(L, -2);
  lua_pushinteger(L, i);
  lua_pushvalue(L, -3);
  callForBody(L, setItemProtected, 3, 0);
  lua_pop(L, 1);  // the value, now in the list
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
