// The Lua library functions that open a file by the name a script gives (io.open, io.lines,
// io.input, io.output, package.loadlib and the file searches of require), made to refuse at
// once what is no regular file, as the engine's own opens do: a FIFO with no other end would
// stop the game for good, a device would be read without end or written to. They keep the
// stock functions' arguments, results and messages.
#pragma once

struct lua_State;

// Replaces those functions. Call after luaL_openlibs and openLuaLoaders.
void openLuaFileOpens(lua_State* L);
