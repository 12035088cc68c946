// Shared by the units of the Lua host only.
#pragma once
#include <string>

#include <lua.hpp>

#include "script/host/command_table.h"
#include "script/core/script_host.h"

// Every entry into Lua from the engine is bracketed by these. A state whose close was
// requested while Lua code runs (a failure, end) is closed when the outermost call returns.
void enterLua();
void leaveLua();
void requestLuaStateClose();
bool luaStateCloseRequested();

// The error value that unwinds Lua code running in a state that is to be closed; it is
// never reported.
void pushLuaCloseMarker(lua_State* L);
bool isLuaCloseMarker(lua_State* L, int index);

// Makes name a global of L calling body with the Lua state as VM handle and returning
// `results` values.
void registerLuaFunction(lua_State* L, const char* name, CommandBody body, int results);

// Lua raises its errors by longjmp, which would skip the destructors of a command body's
// C++ frames: an accessor whose Lua call fails (a finaliser's error in the collection step
// of an allocation) throws this instead, with the error value left on top, and the entry
// that ran the body raises the error once the body's frames are gone.
struct LuaAccessorFailure {};
// Whether a command body runs under an entry that catches LuaAccessorFailure.
bool luaBodyRunning();

// The text of an error value, read without converting it in Lua (a conversion allocates, and
// the collection step that may follow could raise): a string, or a number as Lua writes it.
std::string luaErrorText(lua_State* L, int index);
