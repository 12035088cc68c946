// Functions that exist for plug-in libraries only (exported from the executable; see
// plugins/engine_plugin.h for the plug-in's side).
#pragma once
#include <cstdint>

struct lua_State;

extern "C" {
// Sets *text (when text is not null) to currentCommandName; returns text.
char** getErrorCmd(char** text);
// The addresses of the shared work buffer's pointer and of its capacity; either may be null.
void getFileMemory(char*** buffer, uint32_t** capacity);
int getScreenWidth();   // g_canvasWidth
int getScreenHeight();  // game height x g_canvasWidth / game width, 32-bit, truncated
void getVMLua(lua_State** state);  // null when no Lua state exists
void getVMSquirrel(void** vm);     // null when no Squirrel VM exists
}
