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

// A finaliser whose error comes up in a collection step that the engine's own work in Lua
// runs (pushing a bound call's arguments, making a number result into text, reading a number
// argument as text) is reported as the failure of the call that was running, under its name
// at its line, and the run goes on: nothing aborts the process, the accessors are the own
// script's again, and a failure under a pcall in Lua closes the state once Lua has returned.
// arm() leaves finalisers pending that fail at the next step the collector takes: at the
// next check for one (Lua checks at every call of a function) that follows an allocation.
// arm() itself allocates last; arm(true) does not, so the step comes only after the engine
// has taken memory (to grow the stack for many arguments, to make a number into text).
TEST(LuaEndToEnd, FinaliserErrorsInTheEnginesOwnLuaCallsAreReported) {
  const std::string arm =
      "local mt = {__gc = function() local t t.x = 1 end}\n"
      "function arm(quiet)\n"
      "  collectgarbage('stop')\n"
      "  for i = 1, 20 do setmetatable({}, mt) end\n"
      "  repeat until not pcall(collectgarbage, 'step', 0)\n"
      "  local grow = {}\n"
      "  collectgarbage('restart')\n"
      "  if not quiet then grow[1] = true end\n"  // memory taken with no step of the collector
      "  return 7\n"
      "end\n";
  const char* gcError = "error in __gc metamethod ([string \"a.lua\"]:1: attempt to index local 't' (a nil value))";
  const struct {
    const char* what;
    std::string script;  // after loadLua 'a.lua' on line 1
    const char* out;     // the end of standard output
    std::string report;  // in the log once, from the report's message on
  } cases[] = {
      {"an argument of a bound call", "funcLua arm, 0\nfuncLua g, 1\narm\ng 'hello', %0\nprint 'on'\n", "on",
       std::string(gcError) + "\r\nscript/0.txt[5] g\r\n"},
      {"a number result of a bound call made text", "funcLua arm, 2\narm $0\nprint 'on'\n", "on",
       std::string(gcError) + "\r\nscript/0.txt[3] arm\r\n"},
      {"an argument of execLua called from Squirrel", "loadSqu 'b.nut'\nprint 'on'\n", "went on|on",
       std::string("g ") + gcError},
      {"the stack grown for many arguments of execLua called from Lua under pcall: the state is made anew",
       "loadLua 'c.lua'\nfuncLua late, 0\nlate\nloadLua 'second.lua'\nprint 'on'\n", "second|on",
       std::string("g ") + gcError},
      {"a number read as text by an engine function in a lookup through __index",
       "loadLua 'd.lua'\nfuncLua nosuch, 0\nnosuch\nprint 'on'\n", "on",
       std::string("nosuch という Lua の関数はありません\r\n") + gcError + "\r\nscript/0.txt[4] nosuch\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame game;
    game.addFile("a.lua", arm + "function g(s) return 42 end\n");
    game.addFile("b.nut", "execLua(\"arm\", \"\", 0);\nexecLua(\"g\", \"'hello'\", 0);\nprint(\"went on|\");\n");
    game.addFile("c.lua", "local many = string.rep('1, ', 200) .. '1'\narm(true)\npcall(execLua, 'g', many, 0)\n"
                          "function late() local t return t.x end\n");
    game.addFile("d.lua", "setmetatable(_G, {__index = function(t, k)\n"
                          "  if k == 'nosuch' then arm(true) return getBaseName(12345) end\n"
                          "end})\n");
    game.addFile("second.lua", "print('second|')\n");
    game.addScript("script/0.txt", "loadLua 'a.lua'\n" + c.script);
    ASSERT_TRUE(game.pack());
    const GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.ends_with(c.out)) << run.out;
    const std::string log = fromCp932(run.log);
    EXPECT_EQ(occurrences(log, c.report), 1u) << log;
  }
}

// A finaliser that loops over engine calls, run when the state is closed after a failure,
// ends: its first engine call ends it, and one that catches that and calls again is given up
// after half a second. The own script goes on after the failure's report.
TEST(LuaEndToEnd, FinalisersLoopingAtACloseAfterAFailureEnd) {
  const struct {
    const char* what;
    const char* loop;
  } cases[] = {
      {"an input loop", "repeat draw() local id, code, phase = eventWait() until phase == 3 or id == 261"},
      {"a loop over pcall", "while true do pcall(eventWait) end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame game;
    game.addFile("a.lua", std::string("keep = setmetatable({}, {__gc = function() ") + c.loop +
                              " end})\nlocal t\nt.x = 1\n");
    game.addScript("script/0.txt", "screen 320, 240, 320, 0\nloadLua 'a.lua'\nprint 'after'\n");
    ASSERT_TRUE(game.pack());
    const GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "after");
    const std::string log = fromCp932(run.log);
    EXPECT_EQ(occurrences(log, "attempt to index local 't'"), 1u) << log;
  }
}

// A bound name whose function is not there is reported once, by that name, at the line
// that called it, and the state stays: also when a metatable of the globals refuses unknown
// names, and when execLua or execSqu made the call. A quit while the lookup waits for input
// (a lazy loader) reports nothing.
TEST(LuaEndToEnd, MissingFunctionsAreReportedOnceByTheirName) {
  const struct {
    const char* what;
    std::string script;
    const char* events;
    const char* out;
    std::string report;  // in the log once; "" for an empty log
  } cases[] = {
      {"Lua globals that refuse unknown names",
       "loadLua 'a.lua'\nloadLua 'strict.lua'\nfuncLua g, 1\nfuncLua typo, 1\ntypo 0, %0\ng 0, %0\nprint %0\n", "",
       "42",
       "typo という Lua の関数はありません\r\n[string \"strict.lua\"]:1: variable typo is not declared\r\n"
       "script/0.txt[5] typo\r\n"},
      {"execLua from Lua", "loadLua 'a.lua'\nloadLua 'call.lua'\nprint 'on'\n", "", "on",
       "execLua nosuch という Lua の関数はありません\r\n\tcall.lua:1: main\r\n"},
      {"execSqu from Squirrel", "loadSqu 'b.nut'\nloadSqu 'call.nut'\nprint 'on'\n", "", "on",
       "execSqu nosuch という Squirrel の関数はありません\r\n\tcall.nut:1: main\r\n"},
      {"a quit in a lazy loader of Lua", "screen 320, 240, 320, 0\nloadLua 'lazy.lua'\nfuncLua slow, 0\nslow\nprint 'not reached'\n", "quit",
       "", ""},
      {"a quit in a lazy loader of Squirrel", "screen 320, 240, 320, 0\nloadSqu 'lazy.nut'\nfuncSqu slow, 0\nslow\nprint 'not reached'\n",
       "quit", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame game;
    game.addFile("a.lua", "function g() return 42 end\n");
    game.addFile("strict.lua", "setmetatable(_G, {__index = function(t, k) assert(false, 'variable ' .. k .. ' is not declared') end})\n");
    game.addFile("call.lua", "execLua('nosuch', '')\n");
    game.addFile("b.nut", "function g(n) { return 42; }\n");
    game.addFile("call.nut", "execSqu(\"nosuch\", \"\");\n");
    game.addFile("lazy.lua", "setmetatable(_G, {__index = function(t, k)\n"
                             "  repeat draw() local id, code, phase = eventWait() until phase == 3\n"
                             "end})\n");
    game.addFile("lazy.nut", "::getroottable().setdelegate({_get = function(k) {\n"
                             "  local r = [0, 0, 0];\n"
                             "  do { draw(); r = eventWait(); } while (r[2] != 3);\n"
                             "} });\n");
    game.addScript("script/0.txt", c.script);
    ASSERT_TRUE(game.pack());
    setenv("ENGINE_TEST_EVENTS_AT_WAIT", "1", 1);
    const GameRun run = runWithEvents(game, c.events);
    unsetenv("ENGINE_TEST_EVENTS_AT_WAIT");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    const std::string log = fromCp932(run.log);
    if (c.report.empty())
      EXPECT_FALSE(contains(log, "script/0.txt[")) << log;
    else
      EXPECT_EQ(occurrences(log, c.report), 1u) << log;
  }
}

// A bound function that loads a save and then fails is reported at the line that called
// it, not at the line the save moved the script to.
TEST(LuaEndToEnd, ABoundFunctionThatLoadsASaveFailsAtItsCallingLine) {
  const struct {
    const char* language;
    const char* load;
    const char* out;  // the end of standard output: Squirrel prints its report there too
    const char* report;
  } cases[] = {
      {"Lua", "loadLua 'a.lua'\nfuncLua h, 0\n", "2", "attempt to index local 't' (a nil value)\r\nscript/0.txt[7] h\r\n"},
      {"Squirrel", "loadSqu 'a.nut'\nfuncSqu h, 0\n", "[this] TABLE\n2", "[this] TABLE\r\n\r\nscript/0.txt[7] h\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    TestGame game;
    game.addFile("save.dat", "");
    game.addFile("a.lua", "function h() loadSave(1, 1) local t return t.x end\n");
    game.addFile("a.nut", "function h() { loadSave(1, 1); local t = null; return t.x; }\n");
    game.addScript("script/0.txt", std::string("int calls\n") + c.load +
                                       "makeSave\nsaveSave 1, 1\ncal %calls += 1\nif (%calls == 1) h\nprint %calls\n");
    ASSERT_TRUE(game.pack());
    const GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.ends_with(c.out)) << run.out;
    const std::string log = fromCp932(run.log);
    EXPECT_EQ(occurrences(log, "script/0.txt["), 1u) << log;
    EXPECT_EQ(occurrences(log, c.report), 1u) << log;
  }
}

// An engine command that fails inside a bound function is reported with the Lua functions
// that called it, down to the bound one, whether a statement, Lua (through execLua) or
// Squirrel called that: the engine's own call of it is no frame of the script's. Lua's own
// traceback from a bound function ends at that function too.
TEST(LuaEndToEnd, ABoundFunctionsCallStackHoldsTheScriptsFunctionsOnly) {
  TestGame game;
  game.addFile("f.lua",
               "function inner()\n"
               "  sp(0, 'img/missing.png', 0, 0)\n"
               "end\n"
               "function bad()\n"
               "  inner()\n"
               "end\n"
               "function tb()\n"
               "  print(debug.traceback('tb'), '\\n')\n"
               "end\n");
  game.addFile("g.lua", "execLua('bad', '')\n");
  game.addFile("h.nut", "execLua(\"bad\", \"\");\n");
  game.addScript("script/0.txt",
                 "loadLua 'f.lua'\nfuncLua bad, 0\nfuncLua tb, 0\nbad\ntb\nloadLua 'g.lua'\nloadSqu 'h.nut'\n"
                 "print 'on'\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "tb\nstack traceback:\n\t[string \"f.lua\"]:8: in function <[string \"f.lua\"]:7>\non");
  const std::string failed = "2：sp img/missing.png No such file or directory\r\n\tf.lua:2: inner\r\n\tf.lua:5: main\r\n";
  EXPECT_EQ(fromCp932(run.log), failed + failed + "\t=[C]:-1: execLua\r\n\tg.lua:1: main\r\n" + failed);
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
