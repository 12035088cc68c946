// Lua's functions that open a file by name, as the engine replaces them: regular files and
// missing ones give what the stock functions give (hostile_input_test.cpp has what is no
// regular file).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lua/lua_test_state.h"
#include "script/lua/lua_file_opens.h"

namespace {

namespace fs = std::filesystem;

// Two states run the same cases: one with openLuaFileOpens installed, one with the stock
// functions; D points at a fresh directory, and package.path and package.cpath look only there, so
// a module search lists exactly the files under D.
TEST(LuaFileOpens, RegularAndMissingFilesAsTheStockFunctions) {
  // The process id in the name keeps concurrent runs apart, and remove_all clears what an earlier
  // run left behind.
  const fs::path dir = fs::temp_directory_path() / ("lua_file_opens_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "m.lua") << "return {v = 42}\n";
  std::ofstream(dir / "t.txt") << "a\nb\n";
  // The same cases run on the stock functions too: both give what is expected.
  LuaTestState checked(true), stock(true);
  // Only this state gets the replaced functions; the other stays stock for comparison.
  openLuaFileOpens(checked.get());
  const std::string d = dir.string() + "/";
  for (LuaTestState* state : {&checked, &stock})
    state->run("D = '" + d + "' package.path = D .. '?.lua' package.cpath = D .. '?.so'");
  // Each expected value holds the chunk's results joined by "|"; cases through err show "false:"
  // followed by the error message, and error texts carry the chunk name "test" and its line.
  const struct {
    const char* what;
    std::string source;
    std::string expected;
  } cases[] = {
      {"io.open reads", "local f = io.open(D .. 't.txt') local s = f:read('*a') return s, f:close(), io.type(f)",
       "a\nb\n|true|closed file"},
      {"io.open writes, appends and updates",
       "local f = io.open(D .. 'w.txt', 'w') f:write('one') f:close() f = io.open(D .. 'w.txt', 'a') f:write('+two') "
       "f:close() f = io.open(D .. 'w.txt', 'r+b') f:write('O') f:close() return io.open(D .. 'w.txt'):read('*a')",
       "One+two"},
      {"io.open of a missing file", "return io.open(D .. 'none')", "nil|" + d + "none: No such file or directory|2"},
      {"io.open with a bad mode", "return err(io.open, D .. 't.txt', 'rw')",
       "false:bad argument #2 to 'io.open' (invalid mode)"},
      {"bad arguments are named as the stock functions name them",
       "return err(io.lines, {}), err(io.input, {}), err(io.output, 1 < 2), err(package.loadlib, {}, 'f')",
       "false:bad argument #1 to 'io.lines' (string expected, got table)|"
       "false:bad argument #1 to 'io.input' (FILE* expected, got table)|"
       "false:bad argument #1 to 'io.output' (FILE* expected, got boolean)|"
       "false:bad argument #1 to 'package.loadlib' (string expected, got table)"},
      {"io.lines reads every line", "local t = {} for l in io.lines(D .. 't.txt') do t[#t + 1] = l end "
                                    "return table.concat(t, ',')", "a,b"},
      {"io.lines, io.input and io.output of a file that cannot be opened, at the script's line",
       "local function at(f, name) return select(2, pcall(function() f(D .. name) end)) end "
       "return at(io.lines, 'none'), at(io.input, 'none'), at(io.output, 'none/x')",
       "test:1: cannot open file '" + d + "none' (No such file or directory)|test:1: cannot open file '" + d +
           "none' (No such file or directory)|test:1: cannot open file '" + d + "none/x' (No such file or directory)"},
      {"io.output and io.input by name",
       "io.output(D .. 'o.txt') io.write('out') io.close() io.output(io.stdout) io.input(D .. 'o.txt') "
       "local s = io.read('*a') io.close(io.input()) io.input(io.stdin) return s",
       "out"},
      {"a Lua module along package.path", "return require('m').v", "42"},
      {"package.searchpath", "return package.searchpath('m', package.path), package.searchpath('a.b', D .. '?.x')",
       d + "m.lua|nil|\n\tno file '" + d + "a/b.x'"},
      {"a missing module names every file tried",
       "return err(require, 'none.sub')",
       "false:module 'none.sub' not found:\n\tno field package.preload['none.sub']\n\tno file '" + d +
           "none/sub.lua'\n\tno file '" + d + "none/sub.so'\n\tno file '" + d + "none.so'"},
      {"package.loadlib of a missing library", "local f, m, w = package.loadlib(D .. 'none.so', 'f') return f, w",
       "nil|open"},
  };
  // Running both states on each case shows whether a mismatch comes from the replacement or from
  // the expectation itself.
  for (const auto& c : cases) {
    EXPECT_EQ(checked.run(c.source), c.expected) << c.what;
    EXPECT_EQ(stock.run(c.source), c.expected) << c.what << " (stock)";
  }
  // Removing the directory at the end leaves w.txt and o.txt, which some cases create, out of
  // later runs.
  fs::remove_all(dir);
}

}  // namespace
