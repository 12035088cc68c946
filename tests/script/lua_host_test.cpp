// The Lua host in-process: loadLua from the own script, funcLua bindings, execLua, the
// script-variable functions, numbers crossing into command bodies, and the reports of
// Lua failures (after which the engine goes on with a fresh state).
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/crc.h"
#include "runtime/paths.h"
#include "script/commands/script_helpers.h"
#include "script/host/language_messages.h"
#include "script/command_fixture.h"
#include "script/script_internals.h"
#include "script/core/script_host_messages.h"

namespace {

std::string readLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class LuaHostTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string tmpl = testing::TempDir() + "lua_host_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir_ = tmpl + "/";
    std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", dir_.c_str());
    registerAllCommands();
    switchHostToOwn();
    g_quitRequest = 0;
    // The script's values are process-wide: kept here and put back after the test.
    std::copy(std::begin(g_intRegisters), std::end(g_intRegisters), savedIntRegisters_);
    std::copy(std::begin(g_stringRegisters), std::end(g_stringRegisters), savedStringRegisters_);
    savedIntVariables_ = g_intVariables;
    savedStringVariables_ = g_stringVariables;
    declareIntVariable("r");
    declareStringVariable("s");
    *declareIntVariable("r") = -1;
    testing::internal::CaptureStderr();  // message boxes of fatal reports
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    if (g_pLuaState) lua_close(g_pLuaState);
    g_pLuaState = nullptr;
    g_quitRequest = 0;
    switchHostToOwn();
    std::copy(std::begin(savedIntRegisters_), std::end(savedIntRegisters_), g_intRegisters);
    std::copy(std::begin(savedStringRegisters_), std::end(savedStringRegisters_), g_stringRegisters);
    g_intVariables = savedIntVariables_;
    g_stringVariables = savedStringVariables_;
    g_dataFolder[0] = 0;
    std::filesystem::remove_all(dir_);
  }

  // A Lua file in the test folder; returns its path.
  std::string luaFile(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + name, std::ios::binary) << text;
    return dir_ + name;
  }
  // Runs one own-script statement the way the line loop dispatches it.
  void statement(const std::string& name, const std::string& args) {
    uint32_t h = crc32_hash(name.c_str());
    auto it = g_commandMap.find(h);
    if (it != g_commandMap.end()) {
      it->second(args.data(), static_cast<int>(args.size()));
    } else if (ScriptFunctionBinding* f = findScriptFunction(h)) {
      invokeScriptFunction(*f, args.data(), static_cast<int>(args.size()));
    } else {
      FAIL() << "no command " << name;
    }
  }
  void loadLua(const std::string& path) { statement("loadLua", " \"" + path + "\""); }
  std::string log() const { return readLog(dir_ + "Information.txt"); }
  int32_t r() const { return g_intVariables.find(std::string_view("r"))->second; }

  std::string dir_;
  int32_t savedIntRegisters_[kRegisterCount] = {};
  std::string savedStringRegisters_[kRegisterCount];
  IntVariableMap savedIntVariables_;
  StringVariableMap savedStringVariables_;
};

TEST_F(LuaHostTest, LuaCallsEngineFunctionsAndSharesTheScriptVariables) {
  loadLua(luaFile("a.lua",
                  "newScriptInteger('a = 3')\n"
                  "setScriptInteger('r', getScriptInteger('a') + 1)\n"
                  "setScriptInteger(5, 9)\n"
                  "setScriptString(1, tostring(getScriptString('nosuch')))\n"
                  "setScriptString('s', getScriptString(1) .. '!')\n"
                  "setScriptInteger(6, variableExist('%a') + 10 * variableExist('%nosuch'))\n"));
  EXPECT_EQ(log(), "");
  EXPECT_EQ(g_intVariables.find(std::string_view("a"))->second, 3);
  EXPECT_EQ(r(), 4);
  EXPECT_EQ(g_intRegisters[5], 9);
  EXPECT_EQ(g_stringRegisters[1], "nil");
  EXPECT_EQ(g_stringVariables.find(std::string_view("s"))->second, "nil!");
  EXPECT_EQ(g_intRegisters[6], 1);
  EXPECT_EQ(g_scriptHost.hostKind, kHostOwnScript);  // the own script's accessors are back
}

TEST_F(LuaHostTest, HelperFunctionsAreGlobals) {
  // Built-in commands among the helpers and the helpers that exist in Lua only.
  loadLua(luaFile("helpers.lua",
                  "local n = 0\n"
                  "for _, f in ipairs({print, getBaseName, getFolderList, newScriptInteger, execLua}) do\n"
                  "  if type(f) == 'function' then n = n + 1 end\n"
                  "end\n"
                  "setScriptInteger(29, n)\n"
                  "setScriptString(5, getBaseName('a/b/c.txt'))\n"));
  EXPECT_EQ(g_intRegisters[29], 5);
  EXPECT_EQ(g_stringRegisters[5], "c");
}

// The helper globals in their registration order (a built-in command given Lua and
// Squirrel entries joins the list in its place among the built-ins).
TEST(LuaHelpers, FortySevenInRegistrationOrder) {
  const std::vector<std::string> expected = {
      "console", "print", "error", "confirm", "inform", "end", "itos16", "stoi16", "count", "countU",
      "regexp_create", "regexp_count", "regexp_replace", "regexp_trans", "getParentFolderName", "getBaseName",
      "getExtensionName", "getFileName", "loadFile", "saveFile", "existFile", "copyFile", "moveFile", "deleteFile",
      "getLocalTime", "getLocalTime2", "getWeek", "loadLibrary", "freeLibrary", "match", "split", "splitU",
      "regexp_match", "regexp_split", "getFileList", "getFolderList", "newScriptInteger", "newScriptString",
      "setScriptInteger", "setScriptString", "getScriptInteger", "getScriptString", "variableExist",
      "variableErase", "execLua", "execSqu", "SetRenderTarget2"};
  std::vector<std::string> names;
  for (const ScriptHelperFunction& h : scriptHelperFunctions()) names.push_back(h.name);
  EXPECT_EQ(names, expected);
}

TEST_F(LuaHostTest, NumbersCrossByTheThirtyTwoBitRule) {
  loadLua(luaFile("n.lua",
                  "setScriptInteger(10, 2.9) setScriptInteger(11, -2.9)\n"
                  "setScriptInteger(12, 2^40) setScriptInteger(13, '7')\n"));
  EXPECT_EQ(g_intRegisters[10], 2);
  EXPECT_EQ(g_intRegisters[11], -2);
  EXPECT_EQ(g_intRegisters[12], INT32_MIN);
  EXPECT_EQ(g_intRegisters[13], 7);
}

TEST_F(LuaHostTest, SecondLoadReusesTheStateAndItsGlobals) {
  loadLua(luaFile("first.lua", "shared = 41\n"));
  lua_State* first = g_pLuaState;
  ASSERT_NE(first, nullptr);
  loadLua(luaFile("second.lua", "setScriptInteger(20, shared + 1)\n"));
  EXPECT_EQ(g_pLuaState, first);
  EXPECT_EQ(g_intRegisters[20], 42);
}

TEST_F(LuaHostTest, DoubleByteLiteralsInALuaFile) {
  // Second bytes "\\" and "]" inside literals, and a character before "]]".
  loadLua(luaFile("dbcs.lua",
                  "setScriptString(2, \"\x83\x5C\")\n"
                  "setScriptString(3, [[\x81\x5D]])\n"
                  "setScriptInteger(21, string.mblen(getScriptString(2) .. 'a'))\n"));
  EXPECT_EQ(g_stringRegisters[2], "\x83\x5C");
  EXPECT_EQ(g_stringRegisters[3], "\x81\x5D");
  EXPECT_EQ(g_intRegisters[21], 2);
  EXPECT_EQ(log(), "");
}

TEST_F(LuaHostTest, BoundFunctionWithIntegerResult) {
  loadLua(luaFile("f.lua",
                  "function add(a, b) return a + b end\n"
                  "calls = 0\n"
                  "function tally(...) calls = calls + 1 return select('#', ...) + 10 end\n"));
  statement("funcLua", " add, 1");
  statement("funcLua", " tally, 1");
  statement("add", " 1, 2, %r");
  EXPECT_EQ(r(), 3);
  statement("tally", "");
  EXPECT_EQ(r(), 3);  // no result variable: the result stays in the binding
  EXPECT_EQ(findScriptFunction(crc32_hash("tally"))->intResult, 10);
  // A string variable where an integer variable belongs: reported, the function not called.
  statement("tally", " 5, $s");
  EXPECT_NE(log().find(kBadIntVariable), std::string::npos);
  statement("tally", " %r");
  EXPECT_EQ(r(), 10);  // called once more only, with no arguments
  loadLua(luaFile("c.lua", "setScriptInteger(22, calls)\n"));
  EXPECT_EQ(g_intRegisters[22], 2);
}

TEST_F(LuaHostTest, BoundFunctionWithoutResultGetsEveryPiece) {
  loadLua(luaFile("g.lua", "function rec(...) setScriptString(4, table.concat({...}, ',')) end\n"));
  statement("funcLua", " rec, 0");
  statement("rec", " 1, \"a\", 1 + 2");
  EXPECT_EQ(g_stringRegisters[4], "1,a,3");
}

TEST_F(LuaHostTest, StringResultsAndTheirFailures) {
  loadLua(luaFile("h.lua",
                  "function greet(n) return 'hi ' .. n end\n"
                  "function nothing() return nil end\n"));
  statement("funcLua", " greet, 2");
  statement("funcLua", " nothing, 2");
  statement("greet", " \"bob\", $s");
  EXPECT_EQ(g_stringVariables.find(std::string_view("s"))->second, "hi bob");
  statement("nothing", " $s");
  EXPECT_EQ(occurrences(log(), kResultNotAString), 1u);
  EXPECT_EQ(g_stringVariables.find(std::string_view("s"))->second, "hi bob");
}

TEST_F(LuaHostTest, ExecLuaFromLuaReturnsNothing) {
  loadLua(luaFile("e.lua",
                  "function add(a, b) return a + b end\n"
                  "setScriptInteger(23, select('#', execLua('add', '40, 2, %r', 1)))\n"));
  EXPECT_EQ(g_intRegisters[23], 0);
  EXPECT_EQ(r(), 42);  // the argument text is own-script syntax, result variable included
  EXPECT_EQ(log(), "");
}

TEST_F(LuaHostTest, ErrorInBoundFunctionIsReportedOnceAndTheStateRenewed) {
    // (error is the engine's report function in Lua; assert raises a Lua error)
  loadLua(luaFile("x.lua", "function boom() assert(false, 'kaboom') end\n"));
  statement("funcLua", " boom, 1");
  statement("boom", " %r");
  EXPECT_EQ(occurrences(log(), "kaboom"), 1u);
  EXPECT_EQ(r(), -1);  // no result stored
  EXPECT_EQ(g_pLuaState, nullptr);  // closed
  // The next Lua use starts a fresh state; the engine goes on.
  loadLua(luaFile("y.lua", "setScriptInteger(25, boom == nil and 1 or 2)\n"));
  EXPECT_EQ(g_intRegisters[25], 1);
}

TEST_F(LuaHostTest, SyntaxAndRuntimeErrorsOfFilesAreReportedWithPositions) {
  std::string bad = luaFile("bad.lua", "x = 1\nx = = 2\n");
  loadLua(bad);
  EXPECT_NE(log().find("bad.lua\"]:2:"), std::string::npos) << log();
  EXPECT_EQ(g_pLuaState, nullptr);
  loadLua(luaFile("run.lua", "local t = nil\nlocal function f() return t.x end\nf()\n"));
  EXPECT_NE(log().find("run.lua\"]:2: attempt to index"), std::string::npos) << log();
  EXPECT_NE(log().find("stack traceback:"), std::string::npos);
  EXPECT_EQ(g_pLuaState, nullptr);
  EXPECT_EQ(g_scriptHost.hostKind, kHostOwnScript);
}

TEST_F(LuaHostTest, WrongArgumentTypesAreReportedWithTheLuaPosition) {
  loadLua(luaFile("types.lua", "x = 1\nloadLua({})\nsetScriptInteger(26, 1)\n"));
  std::string report = log();
  EXPECT_NE(report.find(kBadArgumentType), std::string::npos) << report;
  EXPECT_NE(report.find("types.lua:2:"), std::string::npos) << report;
  EXPECT_EQ(g_intRegisters[26], 1);  // the Lua code went on
  // Inside a coroutine the position is the coroutine's.
  loadLua(luaFile("co.lua", "local co = coroutine.create(function()\n\n  loadLua(nil)\nend)\ncoroutine.resume(co)\n"));
  EXPECT_NE(log().find("co.lua:3:"), std::string::npos) << log();
}

TEST_F(LuaHostTest, EndInLuaQuitsAndStopsTheLuaCode) {
  g_intRegisters[27] = 0;
  loadLua(luaFile("end.lua", "setScriptInteger(27, 1)\n_G['end']()\nsetScriptInteger(27, 2)\n"));
  EXPECT_EQ(g_quitRequest, 1);
  EXPECT_EQ(g_intRegisters[27], 1);
  EXPECT_EQ(g_pLuaState, nullptr);
  EXPECT_EQ(log(), "");
}

// Lua code also runs under the engine's own calls into the state, while the caller's
// accessors are in place: a finaliser in the collection after a failed file or in a
// collection step that the arguments of a bound call start, an __index of the globals when
// a bound name is looked up. Its engine calls still read their arguments from Lua and give
// their results to Lua.
TEST_F(LuaHostTest, LuaCodeUnderTheEnginesOwnCallsTalksToLua) {
  loadLua(luaFile("fin.lua",
                  "setmetatable({}, {__gc = function()\n"
                  "  setScriptString('s', getBaseName('a/fin.lua'))\n"
                  "  setScriptInteger('r', getScriptInteger('r') + 10)\n"
                  "end})\n"
                  "local t\n"
                  "t.x = 1\n"));
  EXPECT_EQ(occurrences(log(), "attempt to index local 't'"), 1u) << log();
  EXPECT_EQ(g_stringVariables.find(std::string_view("s"))->second, "fin");
  EXPECT_EQ(r(), 9);
  EXPECT_EQ(g_pLuaState, nullptr);
  EXPECT_EQ(g_scriptHost.hostKind, kHostOwnScript);

  loadLua(luaFile("index.lua",
                  "setmetatable(_G, {__index = function(t, name)\n"
                  "  setScriptString('s', getBaseName('b/' .. name .. '.x'))\n"
                  "end})\n"));
  statement("funcLua", " absent, 1");
  statement("absent", " 1, %r");
  EXPECT_EQ(g_stringVariables.find(std::string_view("s"))->second, "absent");
  EXPECT_EQ(occurrences(log(), "absent" + std::string(kNoLuaFunction)), 1u) << log();
  EXPECT_NE(g_pLuaState, nullptr);  // nothing failed in Lua: the state stays
  EXPECT_EQ(g_scriptHost.hostKind, kHostOwnScript);

  loadLua(luaFile("steps.lua",
                  "collectgarbage('setpause', 10) collectgarbage('setstepmul', 1000)\n"
                  "finalised = 0\n"
                  "function litter() for k = 1, 5 do setmetatable({}, {__gc = function()\n"
                  "  finalised = finalised + 1\n"
                  "  setScriptInteger('r', finalised + tonumber(getBaseName('a/0.x')))\n"
                  "end}) end end\n"));
  statement("funcLua", " litter, 0");
  const std::string text(40, 'x');
  const std::string args = " \"" + text + "\", \"" + text + "\", \"" + text + "\", \"" + text + "\"";
  for (int i = 0; i < 500; ++i) statement("litter", args);
  EXPECT_GT(r(), 100);
  EXPECT_EQ(occurrences(log(), kBadArgumentType), 0u) << log();
  EXPECT_EQ(g_scriptHost.hostKind, kHostOwnScript);
}

// The finalisers that run when the state is closed after end: their engine calls (with
// arguments, results, files to load, calls into Lua or Squirrel) run nothing and break
// nothing.
TEST_F(LuaHostTest, EngineCallsOfFinalisersAtTheCloseRunNothing) {
  const char* calls[] = {
      "local id, x, y = eventWait()",
      "setScriptInteger('r', tonumber(getBaseName('a/7.x')))",
      "setScriptString('s', loadFile('fin.lua'))",
      "local y, m, d = getLocalTime() local parts = split('a,b', ',')",
      "loadLua('fin.lua')",
      "execLua('f', '5, %r', 1)",
      "loadSqu('b.nut')",
      "execSqu('f', '5, %r', 1)",
  };
  luaFile("fin.lua", "setScriptInteger('r', 1)\n");
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    g_quitRequest = 0;
    loadLua(luaFile("end.lua", std::string("function f(n) return n end\n"
                                           "keep = setmetatable({}, {__gc = function() ") +
                                   call + " end})\n_G['end']()\n"));
    EXPECT_EQ(g_quitRequest, 1);
    EXPECT_EQ(g_pLuaState, nullptr);
    EXPECT_EQ(r(), -1);
    EXPECT_EQ(g_stringVariables.find(std::string_view("s"))->second, "");
    EXPECT_EQ(g_scriptHost.hostKind, kHostOwnScript);
  }
  EXPECT_EQ(log(), "");
}

TEST_F(LuaHostTest, FailureInsideANestedCallClosesTheStateOnlyAfterwards) {
  // execLua fails inside a running file: reported once, the file stops, then the state closes.
  loadLua(luaFile("nest.lua",
                  "function broken() local t return t.inside end\n"
                  "setScriptInteger(28, 1)\n"
                  "execLua('broken', '', 0)\n"
                  "setScriptInteger(28, 2)\n"));
  EXPECT_EQ(g_intRegisters[28], 1);
  EXPECT_EQ(occurrences(log(), "attempt to index local 't'"), 1u) << log();
  EXPECT_EQ(g_pLuaState, nullptr);
}

TEST_F(LuaHostTest, EndlessRecursionThroughLoadLuaIsStoppedAndReportedOnce) {
  std::string self = dir_ + "self.lua";
  luaFile("self.lua", "depth = (depth or 0) + 1\nloadLua('" + self + "')\n");
  loadLua(self);
  EXPECT_EQ(occurrences(log(), "too many C levels"), 1u) << log();
  EXPECT_EQ(g_pLuaState, nullptr);
  EXPECT_EQ(g_scriptHost.hostKind, kHostOwnScript);
}

// Lua does not verify precompiled chunks (a damaged one crashes the library): every
// way in loads text only and reports a binary chunk with Lua's message.
TEST_F(LuaHostTest, PrecompiledChunksAreRefusedEverywhere) {
  std::string damaged = "\x1bLua\x52\x00\x01\x04\x08\x04\x08\x00\x19\x93\r\n\x1a\n";
  for (int i = 0; damaged.size() < 264; ++i) damaged += static_cast<char>(i * 37 + 11);
  loadLua(luaFile("damaged.luac", damaged));
  EXPECT_NE(log().find("attempt to load a binary chunk (mode is 't')"), std::string::npos) << log();
  luaFile("dumped.luac", damaged);
  loadLua(luaFile("inner.lua",
                  "local dump = string.dump(function() return 1 end)\n"
                  "local n = 0\n"
                  "for _, mode in ipairs({'bt', 'b', 't'}) do\n"
                  "  local f, m = load(dump, 'x', mode)\n"
                  "  if f == nil and m:find('binary chunk') then n = n + 1 end\n"
                  "end\n"
                  "if loadstring(dump) == nil then n = n + 1 end\n"
                  "if loadfile('" + dir_ + "dumped.luac') == nil then n = n + 1 end\n"
                  "if not pcall(dofile, '" + dir_ + "dumped.luac') then n = n + 1 end\n"
                  "package.path = '" + dir_ + "?.luac'\n"
                  "if not pcall(require, 'dumped') then n = n + 1 end\n"
                  "if load('return 1', 'y', 'b') == nil then n = n + 10 end\n"
                  "setScriptInteger('r', n)\n"));
  EXPECT_EQ(r(), 17);
}

TEST_F(LuaHostTest, MissingFileRunsNothing) {
  loadLua(dir_ + "none.lua");
  EXPECT_EQ(g_scriptHost.hostKind, kHostOwnScript);
}

}  // namespace
