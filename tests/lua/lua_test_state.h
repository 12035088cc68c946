// A bare Lua state for the library tests: the stock libraries, optionally with the
// engine's double-byte string functions and filtered loaders, and a few Lua helpers
// that turn results into one comparable text.
#pragma once
#include <lua.hpp>
#include <string>

#include "script/lua/lua_dbcs_string.h"
#include "script/lua/lua_loaders.h"

class LuaTestState {
 public:
  explicit LuaTestState(bool doubleByte) : L_(luaL_newstate()), doubleByte_(doubleByte) {
    luaL_openlibs(L_);
    if (doubleByte) {
      openLuaDbcsString(L_);
      openLuaLoaders(L_);
    }
    run(R"(
      function join(...) local t = {} for i = 1, select('#', ...) do t[#t+1] = tostring((select(i, ...))) end
        return table.concat(t, "|") end
      function gm(s, p) local t = {}
        for a, b in string.gmatch(s, p) do t[#t+1] = tostring(a) .. (b and (","..tostring(b)) or "") end
        return table.concat(t, " ") end
      function err(f, ...) local ok, m = pcall(f, ...) return tostring(ok) .. ":" .. tostring(m) end
    )");
  }
  ~LuaTestState() { lua_close(L_); }
  LuaTestState(const LuaTestState&) = delete;
  LuaTestState& operator=(const LuaTestState&) = delete;

  lua_State* get() const { return L_; }

  // Compiles and runs a chunk; its results joined with "|", or "error: " and the message.
  std::string run(const std::string& source) {
    int top = lua_gettop(L_);
    int status = doubleByte_ ? loadLuaText(L_, source.data(), source.size(), "=test", nullptr)
                             : luaL_loadbufferx(L_, source.data(), source.size(), "=test", nullptr);
    if (status == LUA_OK) status = lua_pcall(L_, 0, LUA_MULTRET, 0);
    std::string out;
    if (status != LUA_OK) {
      size_t n = 0;
      const char* m = lua_tolstring(L_, -1, &n);
      out = "error: " + (m ? std::string(m, n) : std::string("?"));
    } else {
      for (int i = top + 1; i <= lua_gettop(L_); ++i) {
        if (i > top + 1) out += '|';
        size_t n = 0;
        const char* s = luaL_tolstring(L_, i, &n);
        out.append(s, n);
        lua_pop(L_, 1);
      }
    }
    lua_settop(L_, top);
    return out;
  }
  // The results of one expression joined with "|".
  std::string eval(const std::string& expression) { return run("return join(" + expression + ")"); }

 private:
  lua_State* L_;
  bool doubleByte_;
};
