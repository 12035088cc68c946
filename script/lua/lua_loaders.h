// Every place Lua compiles text goes through the double-byte source filter: the engine's
// own loads and the base functions load, loadstring, loadfile, dofile and the Lua file
// searcher of require, which replace the stock ones.
#pragma once
#include <cstddef>

struct lua_State;

// luaL_loadbufferx of the filtered text: the chunk on top, or the error message. Text
// chunks only: a precompiled chunk is refused with Lua's message.
int loadLuaText(lua_State* L, const char* text, size_t length, const char* chunkName, const char* mode);
// luaL_loadfilex through the filter (null name: standard input).
int loadLuaFile(lua_State* L, const char* fileName, const char* mode);
// Installs load, loadstring, loadfile, dofile and the Lua searcher. Call after luaL_openlibs.
void openLuaLoaders(lua_State* L);
