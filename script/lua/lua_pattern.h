// Double-byte-aware Lua patterns: string.find, match, gmatch and gsub (installed by
// openLuaDbcsString). Written after the rules of the Lua 5.2 manual; a double-byte
// character is one character of the subject and one item of the pattern.
#pragma once
#include <cstddef>
#include "runtime/dbcs.h"

struct lua_State;

inline bool isLuaTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }
// Bytes (1 or 2) of the character at s in a string ending at end (s < end).
inline size_t luaCharLength(const char* s, const char* end) {
  return s + 1 < end && isLeadByte(static_cast<unsigned char>(s[0])) &&
                 isLuaTrailByte(static_cast<unsigned char>(s[1]))
             ? 2
             : 1;
}

int luaDbcsFind(lua_State* L);
int luaDbcsMatch(lua_State* L);
int luaDbcsGmatch(lua_State* L);
int luaDbcsGsub(lua_State* L);
