// Lua's functions that open a file by its name, refusing what is no regular file; see
// lua_file_opens.h. Lua unwinds C frames without running their destructors: no C++ object
// lives across a call that may raise anything but a lack of memory.
#include "script/lua/lua_file_opens.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <lua.hpp>

#include "platform/files.h"

namespace {

// EISDIR or EINVAL when a folder, FIFO, device or socket stands at name; 0 for a regular
// file or nothing at all, which the stock function goes on to handle as it always has.
int notRegularFileAt(const char* name) {
  if (hostIsRegularFile(name)) return 0;
  return errno == EISDIR || errno == EINVAL ? errno : 0;
}

// The stock io.open's modes: "r", "w" or "a", then an optional "+", then only "b"s.
bool validIoMode(const char* mode) {
  if (!*mode || !std::strchr("rwa", *mode++)) return false;
  if (*mode == '+') ++mode;
  return std::strspn(mode, "b") == std::strlen(mode);
}

int closeCheckedStream(lua_State* L) {
  auto* stream = static_cast<luaL_Stream*>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
  return luaL_fileresult(L, std::fclose(stream->f) == 0, nullptr);
}

// A Lua file handle pushed for f, which it closes.
void pushFileHandle(lua_State* L, FILE* f) {
  auto* stream = static_cast<luaL_Stream*>(lua_newuserdata(L, sizeof(luaL_Stream)));
  stream->closef = nullptr;  // closed until it holds the stream
  luaL_setmetatable(L, LUA_FILEHANDLE);
  stream->f = f;
  stream->closef = closeCheckedStream;
}

// io.open: the file is opened as the engine opens its files.
int ioOpenChecked(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const char* mode = luaL_optstring(L, 2, "r");
  luaL_argcheck(L, validIoMode(mode), 2, "invalid mode");
  FILE* f = hostOpenRegularFile(name, mode);
  if (!f) return luaL_fileresult(L, 0, name);
  pushFileHandle(L, f);
  return 1;
}

// io.lines, io.input and io.output (upvalue 2 names which; upvalue 1 is the stock function)
// given a file name: the file is opened as the engine opens its files, and one that cannot be
// fails with the stock message at the script's line. io.input and io.output hand the stock
// function the open file; io.lines, which closes its file at the end, the name. The stock
// function's own checks of the arguments are made here first, so that their messages name
// the function the script called.
int ioByNameChecked(lua_State* L) {
  const bool lines = std::strcmp(lua_tostring(L, lua_upvalueindex(2)), "lines") == 0;
  const bool output = !lines && std::strcmp(lua_tostring(L, lua_upvalueindex(2)), "output") == 0;
  if (lines) luaL_argcheck(L, lua_gettop(L) - 1 <= LUA_MINSTACK - 3, LUA_MINSTACK - 3, "too many options");
  if (!lua_isnoneornil(L, 1)) {
    if (lines) luaL_checkstring(L, 1);
    else if (!lua_isstring(L, 1)) luaL_checkudata(L, 1, LUA_FILEHANDLE);
    if (lua_isstring(L, 1)) {
      const char* name = lua_tostring(L, 1);
      FILE* f = hostOpenRegularFile(name, output ? "w" : "r");
      if (!f) return luaL_error(L, "cannot open file '%s' (%s)", name, std::strerror(errno));
      if (lines) {
        std::fclose(f);
      } else {
        pushFileHandle(L, f);
        lua_replace(L, 1);
      }
    }
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// package.loadlib: the system's loader would wait on a FIFO for good. Its failure as the
// stock one gives it: nil, the message, "open".
int loadlibChecked(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  if (const int error = notRegularFileAt(path)) {
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", path, std::strerror(error));
    lua_pushliteral(L, "open");
    return 3;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// Whether a search of require finds a file at name. Only a regular file is opened to find
// out (the stock test opens anything); what else stands there counts as found, and the
// checked open that loads it then refuses it by its name and reason.
bool foundForSearch(const std::string& name) {
  if (!hostIsRegularFile(name)) return errno == EISDIR || errno == EINVAL;
  FILE* f = hostOpenRegularFile(name, "r");
  if (f) std::fclose(f);
  return f != nullptr;
}

// The stock search along path (templates split at ";", "?" standing for name, whose sep
// becomes dirsep): pushes the first name found and gives true, or pushes the list of names
// tried ("\n\tno file 'name'" each) and gives false.
bool pushSearchResult(lua_State* L, const char* name, const char* path, const char* sep, const char* dirsep) {
  std::string result;
  bool found = false;
  {
    const std::string modName = *sep ? replacedAll(name, sep, dirsep) : std::string(name);
    const std::string templates = path;
    for (size_t at = 0; !found && at < templates.size();) {
      const size_t end = std::min(templates.find(';', at), templates.size());
      if (end > at) {
        const std::string file = replacedAll(templates.substr(at, end - at), "?", modName);
        if (foundForSearch(file)) {
          result = file;
          found = true;
        } else {
          result += "\n\tno file '" + file + "'";
        }
      }
      at = end + 1;
    }
  }
  lua_pushlstring(L, result.data(), result.size());
  return found;
}

int packageSearchpath(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const char* path = luaL_checkstring(L, 2);
  const char* sep = luaL_optstring(L, 3, ".");
  const char* dirsep = luaL_optstring(L, 4, LUA_DIRSEP);
  if (pushSearchResult(L, name, path, sep, dirsep)) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// package.searchers[3] and [4], the stock searchers of C modules (upvalue 1; upvalue 2 is the
// package table, 3 true for [4], which searches for the library of the module's root: "a"
// of "a.b.c"). Their own search opens what it finds to see whether it can be read (a FIFO
// waits). The checked search goes first: what it finds that is no regular file is refused
// by its name and reason; a regular file found, or none, leaves the stock searcher to find
// the same and load it.
int searcherCChecked(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const char* dot = std::strchr(name, '.');
  const bool root = lua_toboolean(L, lua_upvalueindex(3));
  lua_getfield(L, lua_upvalueindex(2), "cpath");
  const char* path = lua_tostring(L, -1);
  if (path && (dot || !root)) {  // else the stock searcher gives its answer without a search
    lua_pushlstring(L, name, root ? static_cast<size_t>(dot - name) : std::strlen(name));
    if (pushSearchResult(L, lua_tostring(L, -1), path, ".", LUA_DIRSEP)) {
      const char* file = lua_tostring(L, -1);
      if (const int error = notRegularFileAt(file))
        return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s: %s", name, file, file,
                          std::strerror(error));
    }
  }
  lua_settop(L, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Replaces table[field] (the table on top) with fn, the stock function and the field's name
// as its upvalues.
void wrapField(lua_State* L, const char* field, lua_CFunction fn) {
  lua_getfield(L, -1, field);
  lua_pushstring(L, field);
  lua_pushcclosure(L, fn, 2);
  lua_setfield(L, -2, field);
}

}  // namespace

void openLuaFileOpens(lua_State* L) {
  lua_getglobal(L, "io");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, ioOpenChecked);
    lua_setfield(L, -2, "open");
    for (const char* field : {"lines", "input", "output"}) wrapField(L, field, ioByNameChecked);
  }
  lua_pop(L, 1);
  lua_getglobal(L, "package");
  if (lua_istable(L, -1)) {
    wrapField(L, "loadlib", loadlibChecked);
    lua_pushcfunction(L, packageSearchpath);
    lua_setfield(L, -2, "searchpath");
    lua_getfield(L, -1, "searchers");
    if (lua_istable(L, -1)) {
      for (int i = 3; i <= 4; ++i) {
        lua_rawgeti(L, -1, i);
        lua_pushvalue(L, -3);
        lua_pushboolean(L, i == 4);
        lua_pushcclosure(L, searcherCChecked, 3);
        lua_rawseti(L, -2, i);
      }
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}
