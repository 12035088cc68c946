// Lua in a packed game: the own script runs Lua files from the data archive, Lua calls
// engine functions and reaches the script's variables, funcLua makes Lua functions into
// statements, and Lua failures are reported with their position while the script goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/game_fixture.h"
#include "e2e/script_rows.h"

namespace {

// Packs `dataFolder` below the game root into the data archive arc0.dat (compressed).
bool packData(TestGame& game) {
  return runProgram(TestGame::packTool(),
                    {"data", game.gameFolder() + "/arc0.dat", game.root() + "/data", "--compress"}, game.root(),
                    game.root() + "/data.out", game.root() + "/data.err") == 0;
}

void addData(TestGame& game, const std::string& path, const std::string& bytes) {
  writeWholeFile(game.root() + "/data/" + path, bytes);
}

TEST(LuaEndToEnd, ScriptRunsLuaFromTheArchiveAndBindsItsFunctions) {
  TestGame game;
  addData(game, "lua/main.lua",
          "function add(a, b) return a + b end\n"
          "function greet(name) return 'hi ' .. name end\n"
          "function shout(s, n) print(string.upper(s), n, '\\n') end\n"
          "local n = getScriptInteger('count')\n"
          "setScriptInteger('count', n + 1)\n"
          // A literal whose character has the second byte "\\", and one before "]]".
          "setScriptString('msg', \"\x83\x5C\" .. [[\x81\x5D]] .. string.mblen(\"\x83\x5C\x81\x5D\"))\n"
          "newScriptString('made = \"by lua\"')\n"
          "print('lua sees ', n, '\\n')\n");
  addData(game, "lua/second.lua", "print('second sees ', add(1, 2), '\\n')\n");
  ASSERT_TRUE(packData(game));
  game.addScript("script/0.txt",
                 "int count = 4\n"
                 "string msg\n"
                 "loadLua \"lua/main.lua\"\n"
                 "print %count, \"|\", $made, \"/\"\n"
                 "loadLua \"lua/second.lua\"\n"
                 "funcLua add, 1\n"
                 "funcLua greet, 2\n"
                 "funcLua shout, 0\n"
                 "int r\n"
                 "add 40, 2, %r\n"
                 "string g\n"
                 "greet \"bob\", $g\n"
                 "print %r, \"|\", $g, \"/\"\n"
                 "shout \"quiet\", 7\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "lua sees 4\n"
            "5|by lua/"
            "second sees 3\n"
            "42|hi bob/"
            "QUIET7\n");
  EXPECT_EQ(run.log, "");
}

TEST(LuaEndToEnd, DoubleByteTextCrossesIntact) {
  TestGame game;
  addData(game, "t.lua",
          "local s = getScriptString('jp')\n"
          "local t = {}\n"
          "for c in eachmbc(s) do t[#t + 1] = c end\n"
          "setScriptString('out', table.concat(t, '/') .. '|' .. string.reverse(s) .. '|' .. #t)\n");
  ASSERT_TRUE(packData(game));
  game.addScript("script/0.txt",
                 "string jp = \"表ソa\"\n"
                 "string out\n"
                 "loadLua \"t.lua\"\n"
                 "print $out\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(fromCp932(run.out), "表/ソ/a|aソ表|3");
}

TEST(LuaEndToEnd, FailuresAreReportedWithTheLuaPositionAndTheScriptGoesOn) {
  TestGame game;
  addData(game, "lua/syntax.lua", "x = 1\nx = = 2\n");
  addData(game, "lua/runtime.lua", "local t\nprint('before\\n')\nlocal y = t.field\n");
  addData(game, "lua/types.lua", "x = 1\nloadLua({})\nprint('went on\\n')\n");
  addData(game, "lua/bound.lua", "function broken() local t return t.x end\n");
  ASSERT_TRUE(packData(game));
  game.addScript("script/0.txt",
                 "loadLua \"lua/syntax.lua\"\n"
                 "print \"a/\"\n"
                 "loadLua \"lua/runtime.lua\"\n"
                 "print \"b/\"\n"
                 "loadLua \"lua/types.lua\"\n"
                 "loadLua \"lua/bound.lua\"\n"
                 "funcLua broken, 0\n"
                 "broken\n"
                 "print \"c/\"\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "a/before\nb/went on\nc/");
  std::string log = fromCp932(run.log);
  EXPECT_TRUE(contains(log, "[string \"lua/syntax.lua\"]:2:")) << log;
  EXPECT_TRUE(contains(log, "[string \"lua/runtime.lua\"]:3: attempt to index")) << log;
  EXPECT_TRUE(contains(log, "stack traceback:")) << log;
  EXPECT_TRUE(contains(log, "引数の型が不正です")) << log;
  EXPECT_TRUE(contains(log, "lua/types.lua:2:")) << log;
  EXPECT_TRUE(contains(log, "[string \"lua/bound.lua\"]:1: attempt to index")) << log;
}

// end from Lua stops the run at once; a finaliser that Lua runs when the state is closed
// after it, looping over pcall of an engine function, does not hold the run.
TEST(LuaEndToEnd, EndInLuaStopsTheRun) {
  const struct {
    const char* what;
    const char* lua;
  } cases[] = {
      {"plain", "print('q')\n_G['end']()\nprint('not reached')\n"},
      {"a finaliser looping at the close",
       "keep = setmetatable({}, {__gc = function() while true do pcall(sleep, 1) end end})\nprint('q')\n_G['end']()\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame game;
    addData(game, "quit.lua", c.lua);
    ASSERT_TRUE(packData(game));
    game.addScript("script/0.txt", "loadLua \"quit.lua\"\nprint \"not reached either\"\n");
    ASSERT_TRUE(game.pack());
    GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "q");
    EXPECT_EQ(run.log, "");
  }
}

// A finaliser that Lua runs when the state is closed at the end of the run may call any
// engine function: one waiting for input, one with arguments and results, one loading a
// file or calling into Squirrel or Lua, or a loop over pcall of them. The run ends as
// without it: status 0, the settings written, nothing reported. The end comes from Lua,
// from Lua called by Squirrel, or from the window.
TEST(LuaEndToEnd, FinalisersAtTheCloseLetTheRunEndAsUsual) {
  const struct {
    const char* what;
    std::string finaliser;  // the body of the finaliser kept until the close
    std::string then;       // what a.lua does after setting it up (b.nut ends the run)
    const char* events;     // scripted input at the first input wait ("" none)
  } cases[] = {
      {"an input wait, then end", "local id, x, y = eventWait()", "_G['end']()\n", ""},
      {"arguments and results, then end",
       "local s = getBaseName('a/b.c') local y, m = getLocalTime() local t = split('a,b', ',')",
       "_G['end']()\n", ""},
      {"files, Lua and Squirrel, then end",
       "loadFile('a.lua') loadLua('a.lua') loadSqu('b.nut') execSqu('twice', '2', 1) execLua('twice', '2', 1)",
       "_G['end']()\n", ""},
      {"a loop over pcall of them, then end",
       "while true do pcall(eventWait) pcall(getBaseName, 'a/b.c') pcall(loadSqu, 'b.nut') "
       "pcall(execSqu, 'twice', '2', 1) end",
       "_G['end']()\n", ""},
      {"results, then end from Lua called by Squirrel", "local id = eventWait() local s = getBaseName('a/b.c')", "",
       ""},
      {"a loop over pcall of eventWait, the window closed", "while true do pcall(eventWait) end",
       "while true do eventWait() draw() end\n", "quit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame game;
    game.addFile("save.dat", "");  // the settings go to the game folder's save/
    game.addFile("a.lua", "function twice(n) return 2 * n end\n"
                          "function quit() _G['end']() end\n"
                          "keep = setmetatable({}, {__gc = function() " + c.finaliser + " end})\n" + c.then);
    game.addFile("b.nut", "function twice(n) { return 2 * n; }\nexecLua(\"quit\", \"\", 0);\n");
    game.addScript("script/0.txt", "loadSetting \"Maker\", \"Game\", 0\nscreen 320, 240, 320, 0\ndraw\n"
                                   "loadLua \"a.lua\"\nloadSqu \"b.nut\"\nprint \"after\"\n");
    ASSERT_TRUE(game.pack());
    setenv("ENGINE_TEST_EVENTS_AT_WAIT", "1", 1);
    const GameRun run = runWithEvents(game, c.events);
    unsetenv("ENGINE_TEST_EVENTS_AT_WAIT");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(contains(run.err, "Error")) << run.err;
    EXPECT_TRUE(std::filesystem::exists(game.gameFolder() + "/save/settinC.dat"));
  }
}

// A short call runs on what it was given: no file name is the empty name the file
// opener does not find, no name binds the empty one, and a Lua or Squirrel function
// called by execLua or execSqu without an argument text gets no arguments.
TEST(LuaEndToEnd, LoadersAndCallersRunOnShortCalls) {
  TestGame game;
  addData(game, "short.lua", "function f(...) print('lua ', select('#', ...)) end\nexecLua('f')\n");
  addData(game, "short.nut", "function g(...) { print(\"squirrel \" + vargv.len()) }\nexecSqu(\"g\")\n");
  ASSERT_TRUE(packData(game));
  const std::vector<ScriptRow> rows = {
      {"loadLua:loadSqu:print 'went on'", "went on"},
      {"funcLua:funcSqu:print 'bound'", "bound"},
      {"loadLua 'short.lua'", "lua 0"},
      {"loadSqu 'short.nut'", "squirrel 0"},
  };
  const GameRun run = runRows(game, rows);
  const std::string log = fromCp932(run.log);
  EXPECT_FALSE(contains(log, "引数の数が不正です")) << log;
  for (const char* loader : {"loadLua", "loadSqu"})
    EXPECT_TRUE(contains(log, std::string("No such file or directory\r\nscript/0.txt[1] ") + loader)) << log;
  // A missing argument text is what the Lua and Squirrel accessors report for any body.
  EXPECT_TRUE(contains(log, "execLua 引数の型が不正です")) << log;
  EXPECT_TRUE(contains(log, "execSqu 引数の型が不正です")) << log;
}

}  // namespace
