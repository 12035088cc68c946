// Squirrel in a packed game: the own script runs Squirrel files from the data archive,
// Squirrel calls engine functions (several results as arrays), funcSqu and execSqu call
// Squirrel functions from the own script and from Lua, and Squirrel failures are reported
// with the file, the position or the call stack while the script goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/game_fixture.h"

namespace {

TEST(SquirrelEndToEnd, ScriptRunsSquirrelFromTheArchiveAndCallsIt) {
  TestGame game;
  // Squirrel text is Shift-JIS bytes: "表" (second byte 0x5C) in a literal, and a lead
  // byte right before a closing quote.
  const std::string kHyo = "\x95\x5C";
  ASSERT_TRUE(game.packData({
      {"squ/main.nut",
       "function add(a, b) { return a + b; }\n"
       "function show(x, s) { print(typeof x + \" \" + x + \" \" + s + \" \" + s.len() + \"|\"); }\n"
       "function greet(s) { return \"hi \" + s; }\n"
       "local n = getScriptInteger(\"count\");\n"
       "setScriptInteger(\"count\", n + 1);\n"
       "setScriptString(\"msg\", \"" + kHyo + "\\n\" + \"a\x82\");\n"
       "print(\"squirrel sees \" + n + \"\\n\");\n"
       "local parts = split(\"a,b,c\", \",\");\n"
       "print(typeof parts + \" \" + parts.len() + \" \" + parts[2] + \"\\n\");\n"
       "local m = match(\"xyz\", \"z\");\n"
       "print(m[0] + \" \" + m[1] + \" \" + m[2] + \"\\n\");\n"
       "local t = getLocalTime();\n"
       "print(t.len() + \" \" + (t[0] > 2000) + \"\\n\");\n"
       "print(itos16(255) + \"\\n\");\n"},
      {"squ/second.nut", "print(\"second sees \" + add(1, 2) + \"\\n\");\n"},
  }));
  game.addScript("script/0.txt",
                 "int count = 4\n"
                 "string msg\n"
                 "loadSqu \"squ/main.nut\"\n"
                 "print %count, \"|\", $msg, \"/\"\n"
                 "loadSqu \"squ/second.nut\"\n"
                 "funcSqu add, 1\n"
                 "funcSqu show, 0\n"
                 "funcSqu greet, 2\n"
                 "int r\n"
                 "add 40, 2, %r\n"
                 "show 1, \"表ソ\"\n"
                 "string g\n"
                 "greet \"bob\", $g\n"
                 "print %r, \"|\", $g, \"/\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "squirrel sees 4\n"
            "array 3 c\n"
            "2 1 z\n"
            "6 true\n"
            "FF\n"
            "5|" + kHyo + "\na\x82/"
            "second sees 3\n"
            "float 1 " + toCp932("表ソ") + " 4|"
            "42|hi bob/");
  EXPECT_EQ(run.log, "");
}

TEST(SquirrelEndToEnd, FailuresAreReportedAndTheScriptGoesOn) {
  TestGame game;
  ASSERT_TRUE(game.packData({
      {"squ/syntax.nut", "local x = 1;\nlocal y = = 2;\n"},
      {"squ/runtime.nut", "print(\"before\\n\");\nlocal t = null;\nlocal y = t.field;\n"},
      {"squ/types.nut", "loadSqu(12);\nprint(\"went on\\n\");\n"},
      {"squ/bound.nut", "function broken() { local t = {}; return t.x; }\n"},
      // A call over two lines is reported at the line where its statement begins.
      {"squ/call.nut", "function fail(x) { throw \"no\"; }\nlocal v = fail(\n  1);\n"},
  }));
  game.addScript("script/0.txt",
                 "loadSqu \"squ/syntax.nut\"\n"
                 "print \"a/\"\n"
                 "loadSqu \"squ/runtime.nut\"\n"
                 "print \"b/\"\n"
                 "loadSqu \"squ/types.nut\"\n"
                 "loadSqu \"squ/bound.nut\"\n"
                 "funcSqu broken, 0\n"
                 "broken\n"
                 "funcSqu missing, 0\n"
                 "missing\n"
                 "loadSqu \"squ/call.nut\"\n"
                 "print \"c/\"\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  // The reports are printed as they are made, and logged with the file and the position.
  EXPECT_TRUE(contains(run.out, "squ/syntax.nut line = (2) column = (12) : error expression expected\na/before\n"))
      << run.out;
  EXPECT_TRUE(contains(run.out, "[this] TABLE\nb/went on\n")) << run.out;
  EXPECT_TRUE(run.out.size() >= 2 && run.out.substr(run.out.size() - 2) == "c/") << run.out;
  std::string log;
  for (char c : fromCp932(run.log))
    if (c != '\r') log += c;
  EXPECT_TRUE(contains(log, "squ/syntax.nut を読み込めませんでした\nsqu/syntax.nut line = (2) column = (12) : error expression expected")) << log;
  EXPECT_TRUE(contains(log, "squ/runtime.nut を実行出来ませんでした\n\nAN ERROR HAS OCCURED [")) << log;
  EXPECT_TRUE(contains(log, "CALLSTACK\n*FUNCTION [main()] squ/runtime.nut line [3]")) << log;
  EXPECT_TRUE(contains(log, "3：loadSqu 引数の型が不正です\n\tsqu/types.nut:1: main")) << log;
  EXPECT_TRUE(contains(log, "sq_call\n\nAN ERROR HAS OCCURED [the index 'x' does not exist]")) << log;
  EXPECT_TRUE(contains(log, "missing という Squirrel の関数はありません\n")) << log;
  EXPECT_TRUE(contains(log, "CALLSTACK\n*FUNCTION [fail()] squ/call.nut line [1]\n*FUNCTION [main()] squ/call.nut line [2]\n"))
      << log;
}

TEST(SquirrelEndToEnd, LuaAndSquirrelCallEachOther) {
  TestGame game;
  ASSERT_TRUE(game.packData({
      {"both.nut",
       "function twice(x) { setScriptInteger(\"out\", (x * 2).tointeger()); return \"t\" + x; }\n"
       "loadLua(\"inner.lua\");\n"
       "print(\"after lua: \" + execLua(\"fromLua\", \"5, %out\", 1) + \" \" + getScriptInteger(\"out\") + \"\\n\");\n"},
      {"inner.lua",
       "function fromLua(n) return n + 1 end\n"
       "print('lua in squirrel\\n')\n"},
      {"caller.lua",
       "local r = execSqu('twice', '21, $s', 2)\n"
       "print(tostring(r), ' ', getScriptInteger('out'), ' ', getScriptString('s'), ' ', string.upper('ok'), '\\n')\n"
       "loadSqu('leaf.nut')\n"
       "print('back in lua ', getScriptInteger('out'), '\\n')\n"},
      {"leaf.nut", "setScriptInteger(\"out\", 7); print(\"leaf\\n\");\n"},
  }));
  game.addScript("script/0.txt",
                 "int out\n"
                 "string s\n"
                 "loadSqu \"both.nut\"\n"
                 "loadLua \"caller.lua\"\n"
                 "print %out\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "lua in squirrel\n"
            "after lua: 6 6\n"
            "nil 42 t21 OK\n"
            "leaf\n"
            "back in lua 7\n"
            "7");
  EXPECT_EQ(run.log, "");
}

// The VM lives until the process ends. Squirrel values hold their pointers at 4-byte
// alignment, and some objects are held by such values only: the code of a function written
// inside another function (a lambda, a closure a method makes, a generator), and a weak
// reference whose object is gone. The leak checker of the sanitizer build must see them
// held: the run ends with no leak report.
TEST(SquirrelEndToEnd, NestedFunctionsLiveWithTheVmUntilTheEnd) {
  TestGame game;
  ASSERT_TRUE(game.packData({
      {"nut/main.nut",
       "function bad() { local f = function(k) { return 1; }; return 1; }\n"
       "function sum(a, b) {\n"
       "  local add = function(x, y) { return x + y; };\n"
       "  local twice = @(x) x * 2;\n"
       "  return add(twice(a), b);\n"
       "}\n"
       "function squares(n) {\n"
       "  local gen = function(m) { for (local i = 1; i <= m; ++i) yield i * i; };\n"
       "  local s = \"\";\n"
       "  foreach (v in gen(n)) s += v + \" \";\n"
       "  return s;\n"
       "}\n"
       "class Counter {\n"
       "  function counter() { local k = 0; return function() { return ++k; }; }\n"
       "  function label() { return (@(s) \"<\" + s + \">\")(\"c\"); }\n"
       "}\n"
       "gone <- {}.weakref();\n"
       "local c = Counter().counter();\n"
       "c();\n"
       "print(sum(3, 1) + \" \" + squares(3) + c() + \" \" + Counter().label() + \" \" + (gone == null) + \"\\n\");\n"},
  }));
  game.addScript("script/0.txt", "loadSqu \"nut/main.nut\"\nend\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.out, "7 1 4 9 2 <c> true\n");
  EXPECT_FALSE(contains(run.err, "LeakSanitizer")) << run.err;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.log, "");
}

TEST(SquirrelEndToEnd, EndInSquirrelStopsTheRun) {
  TestGame game;
  ASSERT_TRUE(game.packData({{"quit.nut", "print(\"q\");\ngetroottable()[\"end\"]();\nprint(\"not reached\");\n"}}));
  game.addScript("script/0.txt", "loadSqu \"quit.nut\"\nprint \"not reached either\"\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "q");
  EXPECT_EQ(run.log, "");
}

// Searches answer as 3.0 answers them: a pattern that starts with a repetition walks the
// rest of a text of some kilobytes from each place (work that grows with the square of the
// text), and a bracket class of 100,000 members tried at each byte costs no more than a small
// one. A pattern nested deeper than the matcher goes stops with a report; the own script
// goes on.
TEST(SquirrelEndToEnd, SearchesAnswerOrAreReported) {
  TestGame game;
  ASSERT_TRUE(game.packData({
      {"rex.nut",
       "function rep(s, n) { local r = \"\"; while (n > 0) { if (n & 1) r += s; s += s; n = n >> 1; } return r; }\n"
       "local w = rep(\"alpha beta gamma \", 300);\n"
       "print((regexp(\".*:\").search(w) == null) + \" \" + (regexp(\"[a-z ]*[0-9]\").search(w) == null) + \" \" +\n"
       "      regexp(\"[a-z ]*[0-9]\").search(w + \"7\").end + \"|\");\n"
       "local r = regexp(\"[^\" + rep(\"b\", 100000) + \"]*c\");\n"
       "print((r.search(rep(\"a\", 3000)) == null) + \" \" + r.search(rep(\"a\", 3000) + \"c\").end + \"|\");\n"
       "regexp(rep(\"(\", 3000) + \"a\" + rep(\")*\", 3000)).search(\"xa\");\n"
       "print(\"not reached\");\n"},
  }));
  game.addScript("script/0.txt", "loadSqu \"rex.nut\"\nprint \"after\"\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.starts_with("true true 5101|true 3001|")) << run.out;
  EXPECT_TRUE(run.out.ends_with("after")) << run.out;
  EXPECT_FALSE(contains(run.out, "not reached")) << run.out;
  EXPECT_TRUE(contains(run.log, "AN ERROR HAS OCCURED [regular expression too complex for the text]")) << run.log;
  EXPECT_TRUE(contains(run.log, "*FUNCTION [main()] rex.nut line [7]")) << run.log;
}

// A plug-in that links the Squirrel library adds a function, a constant and classes to
// the engine's VM through the exports; a wrong argument type raises the parameter error.
TEST(SquirrelEndToEnd, PluginExtendsTheVm) {
  TestGame game;
  const char* build = std::getenv("ENGINE_BUILD_DIR");
  std::filesystem::create_directories(game.gameFolder() + "/plugin");
  std::filesystem::copy_file(std::string(build ? build : ".") + "/test-plugins/squirrel_plugin.so",
                             game.gameFolder() + "/plugin/squirrel_plugin.so");
  ASSERT_TRUE(game.packData({
      {"init.nut", "print(\"vm\\n\");\n"},
      {"use.nut",
       "print(plug_add(2, 3) + \" \" + PLUG_SEVEN + \" \" + Plug().twice(4) + \" \" + Plug().name() + \"\\n\");\n"
       "try { Plug().twice(\"a\"); } catch (e) { print(e + \"\\n\"); }\n"
       "print(typeof Empty() + \"\\n\");\n"},
  }));
  game.addScript("script/0.txt",
                 "loadSqu \"init.nut\"\n"
                 "loadLibrary \"squirrel_plugin.dll\"\n"
                 "loadSqu \"use.nut\"\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "vm\n"
            "5 7 8 plug\n"
            "parameter 1 has an invalid type 'string' ; expected: 'integer'\n"
            "instance\n");
  EXPECT_EQ(run.log, "");
}

}  // namespace
