// The double-byte string functions of Lua: find, match, gmatch, gsub, lower, upper,
// reverse and format installed over the stock ones in the string table, plus mbsub,
// mblen and the global eachmbc. On single-byte text they behave as the stock functions.
//
// A character is a lead byte (0x81..0xFE) followed within the string by a second byte
// 0x40..0x7E or 0x80..0xFC (code lead * 256 + second), else one byte (code its value).
// Patterns see such a character as one character ("." and sets included); positions
// and lengths stay byte counts.
#pragma once

struct lua_State;

// Call after luaL_openlibs.
void openLuaDbcsString(lua_State* L);
