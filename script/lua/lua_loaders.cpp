// Lua's compiling functions, made to go through the double-byte source filter. They keep
// the stock functions' arguments, results and messages.
#include "script/lua/lua_loaders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <lua.hpp>

#include "platform/files.h"
#include "script/lua/lua_source_filter.h"

int loadLuaText(lua_State* L, const char* text, size_t length, const char* chunkName, const char* mode) {
  // Lua does not verify precompiled chunks: a damaged one crashes the library. Only text
  // is loaded; a binary chunk fails with Lua's own message (mode 't'), whatever mode the
  // caller asked for. A mode without 't' still refuses text chunks.
  if ((length > 0 && text[0] == LUA_SIGNATURE[0]) || !mode || std::strchr(mode, 't')) mode = "t";
  std::string filtered;
  if (filterLuaSource(text, length, filtered))
    return luaL_loadbufferx(L, filtered.data(), filtered.size(), chunkName, mode);
  return luaL_loadbufferx(L, text, length, chunkName, mode);
}

namespace {

int fileError(lua_State* L, const char* what, int fnameIndex) {
  const char* serr = strerror(errno);
  const char* fileName = lua_tostring(L, fnameIndex) + 1;
  lua_pushfstring(L, "cannot %s %s: %s", what, fileName, serr);
  lua_remove(L, fnameIndex);
  return LUA_ERRFILE;
}

// Reads the whole stream; false on a read error.
bool readStream(FILE* f, std::string& out) {
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  return !ferror(f);
}

// The text as the stock file loader hands it on: without a UTF-8 byte-order mark, and a
// first line starting with "#" replaced by a bare line feed (line numbers stay right).
size_t skipFilePrefix(std::string& text) {
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (start < text.size() && text[start] == '#') {
    size_t eol = text.find('\n', start);
    if (eol != std::string::npos) return eol;  // the line feed stands for the skipped line
    text.push_back('\n');
    return text.size() - 1;
  }
  return start;
}

}  // namespace

int loadLuaFile(lua_State* L, const char* fileName, const char* mode) {
  int fnameIndex = lua_gettop(L) + 1;
  FILE* f;
  if (fileName == nullptr) {
    lua_pushliteral(L, "=stdin");
    f = stdin;
  } else {
    lua_pushfstring(L, "@%s", fileName);
    // A regular file only: a FIFO or device in the game's folder would stop the game.
    f = hostOpenRegularFile(fileName);
    if (f == nullptr) return fileError(L, "open", fnameIndex);
  }
  int status;
  {
    std::string text;
    bool ok = readStream(f, text);
    if (f != stdin) fclose(f);
    if (!ok) {
      status = -1;
    } else {
      size_t start = skipFilePrefix(text);
      status = loadLuaText(L, text.data() + start, text.size() - start, lua_tostring(L, fnameIndex), mode);
    }
  }
  if (status == -1) return fileError(L, "read", fnameIndex);
  lua_remove(L, fnameIndex);
  return status;
}

namespace {

int loadResult(lua_State* L, int status, int envIndex) {
  if (status == LUA_OK) {
    if (envIndex != 0) {  // the environment becomes the chunk's first upvalue
      lua_pushvalue(L, envIndex);
      if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
    }
    return 1;
  }
  lua_pushnil(L);
  lua_insert(L, -2);  // nil, then the message
  return 2;
}

// Calls the reader function (argument 1) until it gives nil or an empty string and
// returns the pieces joined.
int collectReaderPieces(lua_State* L) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (;;) {
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      break;
    }
    if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
    if (lua_rawlen(L, -1) == 0) {
      lua_pop(L, 1);
      break;
    }
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
  return 1;
}

int baseLoad(lua_State* L) {
  size_t l;
  const char* s = lua_tolstring(L, 1, &l);
  const char* mode = luaL_optstring(L, 3, "bt");
  int env = !lua_isnone(L, 4) ? 4 : 0;
  int status;
  if (s != nullptr) {
    const char* chunkName = luaL_optstring(L, 2, s);
    status = loadLuaText(L, s, l, chunkName, mode);
  } else {
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_pushcfunction(L, collectReaderPieces);
    lua_pushvalue(L, 1);
    status = lua_pcall(L, 1, 1, 0);
    if (status == LUA_OK) {
      const char* text = lua_tolstring(L, -1, &l);
      status = loadLuaText(L, text, l, chunkName, mode);
      lua_remove(L, -2);  // the joined text
    }
  }
  return loadResult(L, status, env);
}

int baseLoadfile(lua_State* L) {
  const char* fileName = luaL_optstring(L, 1, nullptr);
  const char* mode = luaL_optstring(L, 2, nullptr);
  int env = !lua_isnone(L, 3) ? 3 : 0;
  int status = loadLuaFile(L, fileName, mode);
  return loadResult(L, status, env);
}

int dofileContinue(lua_State* L) { return lua_gettop(L) - 1; }

int baseDofile(lua_State* L) {
  const char* fileName = luaL_optstring(L, 1, nullptr);
  lua_settop(L, 1);
  if (loadLuaFile(L, fileName, nullptr) != LUA_OK) return lua_error(L);
  lua_callk(L, 0, LUA_MULTRET, 0, dofileContinue);
  return dofileContinue(L);
}

// package.searchers[2]: finds name along package.path and loads the file.
int searcherLua(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_getfield(L, lua_upvalueindex(1), "path");
  if (lua_tostring(L, -1) == nullptr) luaL_error(L, "'package.path' must be a string");
  lua_getfield(L, lua_upvalueindex(1), "searchpath");
  lua_pushstring(L, name);
  lua_pushvalue(L, -3);
  lua_call(L, 2, 2);
  if (lua_isnil(L, -2)) return 1;  // not found: the list of tried files
  lua_pop(L, 1);
  const char* fileName = lua_tostring(L, -1);
  if (loadLuaFile(L, fileName, nullptr) == LUA_OK) {
    lua_pushstring(L, fileName);  // second argument of the module's chunk
    return 2;
  }
  return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", lua_tostring(L, 1), fileName,
                    lua_tostring(L, -1));
}

}  // namespace

void openLuaLoaders(lua_State* L) {
  lua_pushcfunction(L, baseLoad);
  lua_setglobal(L, "load");
  lua_pushcfunction(L, baseLoad);
  lua_setglobal(L, "loadstring");
  lua_pushcfunction(L, baseLoadfile);
  lua_setglobal(L, "loadfile");
  lua_pushcfunction(L, baseDofile);
  lua_setglobal(L, "dofile");
  lua_getglobal(L, "package");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "searchers");
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, -2);
      lua_pushcclosure(L, searcherLua, 1);
      lua_rawseti(L, -2, 2);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}
