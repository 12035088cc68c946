// Double-byte text in Lua source. The Lua library is the stock one, whose lexer knows
// nothing of lead bytes; before a chunk is compiled its string literals are rewritten so
// that the stock lexer reads what a double-byte-aware lexer would:
//  - quoted strings: a lead byte (0x81..0xFE) and the byte after it are text, so a second
//    byte that is a backslash, the delimiter or a line break gets an escape;
//  - long strings: a "]" right after a stored lead byte does not start the closing
//    bracket; such a literal is rewritten as a quoted string (same lines, same bytes).
// Comments, code and binary chunks are left alone.
#pragma once
#include <cstddef>
#include <string>

// True with out filled when a literal had to be rewritten; false (out untouched) when the
// text compiles the same as it stands.
bool filterLuaSource(const char* text, size_t length, std::string& out);
