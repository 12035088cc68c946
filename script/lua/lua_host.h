// Lua 5.2 hosting: the one Lua state, loadLua / funcLua / execLua, and the Lua side of
// the accessor table. Lua text is compiled through the double-byte source filter
// (lua_source_filter.h) and the string table carries the double-byte functions
// (lua_dbcs_string.h).
#pragma once
#include <cstddef>

#include "script/core/function_binding.h"

struct lua_State;
struct ScriptPlace;

// The one Lua state of the process, null until the first loadLua (and again after a
// failure closed it: the next use creates a fresh one).
extern lua_State* g_pLuaState;

// New state: standard libraries, the double-byte string functions and loaders, and the
// helper functions as globals. The engine commands are added by loadLua.
lua_State* createLuaState();
// g_pLuaState, created with every engine command as a global when there is none yet.
lua_State* ensureLuaState();
// Reads a file (archive entry or loose file) and runs it in state. fromOwnScript: install
// the Lua accessors for the run and put the caller's back afterwards.
void runLuaFile(lua_State*& state, const char* fileName, int fromOwnScript);
// status 0 or nothing on top: 1. Otherwise reports the error value on top as fatal (at
// place when one is given), closes the state (once no Lua call is running any more; state
// becomes null) and returns 0.
int reportLuaFailure(lua_State*& state, int status, const ScriptPlace* place = nullptr);
// Installs the Lua accessors in g_scriptHost for state.
void switchHostToLua(lua_State* state);

// The invoke function of funcLua bindings; also used by execLua.
int invokeLuaFunction(ScriptFunctionBinding& binding, const char* text, int length);

// Commands: loadLua (engine command), funcLua (built-in of the own script), execLua
// (helper function of Lua and Squirrel).
void cmd_loadLua(void* vm);
void handleFuncLua(const char* text, int length);
void cmd_execLua(void* vm);
