// Small script mistakes in the engine binary: what each one reports, and where it reports
// nothing because the command runs anyway. Fatal reports go to "Information.txt" (and a
// box); plain ones to the console, i.e. the run's standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/game_fixture.h"

namespace {

struct ReportCase {
  const char* what;
  const char* script;
  const char* out;                      // standard output, exactly (UTF-8)
  std::vector<const char*> logParts;    // each in the log; an empty list: the log stays empty
};

TEST(ScriptReports, CommandsRunAndReportOnlyWhatTheyMust) {
  const ReportCase cases[] = {
      {"labelExist reads the result and the label and ignores more pieces",
       "int a\nlabelExist %a, *here, 3\nprint %a\n*here\n", "1", {}},
      {"a result without a variable is dropped, the command still runs",
       "getWeek 2000, 1, 1\ngetWeek 2000, 1, 1, %1\nprint %1\ngetLocalTime2 100000000, %2, %3\nprint %2\n", "61973", {}},
      {"a declaration of a number or an empty piece names nothing",
       "int 5\nint a, , b = 2\nprint %a, %b\n", "02", {}},
      {"a target that is not a variable: the operator is still checked",
       "cal a = 1\nprint 'on'\n", "on", {"変数に代入する式ではありません", "代入演算子が不正です"}},
      {"a number literal wraps in 32 bits; hexadecimal and products saturate",
       "int a\ncal %a = 4294967295\nprint %a, ' '\nprint 3000000000, ' '\ncal %a = 0xFFFFFFFF\nprint %a, ' '\n"
       "cal %a = 65536 * 65536 - 1\nprint %a\n",
       "-1 -1294967296 -2147483648 -2147483648", {}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameRun run = runScript(c.script);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(fromCp932(run.out), c.out);
    const std::string log = fromCp932(run.log);
    if (c.logParts.empty()) {
      EXPECT_EQ(log, "");
    }
    for (const char* part : c.logParts) EXPECT_TRUE(contains(log, part)) << part << "\n" << log;
  }
}

// A message window whose after-message routine "*after" clears each message.
const char kWindow[] =
    "screen 640, 480, 640, 2\nsetMessCreate 256, 64\nsetMessWH 20, 3, 26, 26, 0, 2\nsufMessGosub '*after'\n";

// Mistakes a first game makes: each is reported once, with the script and line, in the log
// (and a box), and the run goes on as before. A mistake met again (a loop, a second sound
// before sd_create) is not reported again. A report names the command of its own line and
// a file as the script wrote it, so that a search of the script finds both.
TEST(ScriptReports, FirstGameMistakesAreReportedOnceWithTheirLine) {
  const struct {
    const char* what;
    std::string script;  // bytes as stored (the UTF-8 case is stored as UTF-8)
    const char* out;
    const char* message;  // in the log exactly once
    const char* where;    // right after the message's line
    std::vector<std::pair<std::string, std::string>> files = {};  // loose files of the game
  } cases[] = {
      {"an unclosed quote", toCp932("print 'a'\nprint \"hello\nprint '|'\n"), "ahello|", "引用符が閉じていません",
       "script/0.txt[2] print"},
      {"an unfinished expression, met three times",
       toCp932("int a, n\n*again\ncal %n = %n + 1, %a = (3 +\nif (%n < 3) goto *again\nprint %n\n"), "3",
       "式が途中で終わっています", "script/0.txt[3] cal"},
      {"sd before sd_create", toCp932("sd 1, 'bgm.ogg', 0, 0, 100, 0, 0, 0\nsd 3, 'se.wav', 0, 0, 100, 0, 1, 0\nprint 'on'\n"),
       "on", "sd_create", "script/0.txt[1] sd"},
      {"a start script in UTF-8", "print 1\nこんにちは。\\\nprint 2\n", "12", "UTF-8", "script/0.txt[2]"},
      {"a missing image", toCp932("sp 0, 'img/missing.png', 0, 0\nprint 'on'\n"), "on", "img/missing.png",
       "script/0.txt[1] sp"},
      {"an unclosed quote after another command's line", toCp932("print 'a'\nint n\nprint \"hello\nprint '|'\n"),
       "ahello|", "引用符が閉じていません", "script/0.txt[3] print"},
      {"a missing image named with backslashes", toCp932("sp 0, 'image\\sub\\none.png', 0, 0\nprint 'on'\n"), "on",
       "image\\sub\\none.png No such file", "script/0.txt[1] sp"},
      {"a missing cursor in the settings, with a saved string",
       toCp932("loadSetting 'Maker', 'Game', 0\nprint $s_name\n"), "x", "none.png No such file",
       "script/0.txt[1] loadSetting\r\n",
       {{"save.dat", ""}, {"save/settinC.dat", packText("CursorFile = none.png\r\nString=s_name='x',\r\n")}}},
      {"messages one per line without an empty line between them",
       toCp932(std::string(kWindow) + "いち\\\nに\\\n\nprint 'on'\nend\n*after\nclearMess\nreturn\n"), "on",
       "既読チェックミス 5/1", "script/0.txt[6]\r\n"},
      // Not a lack of memory: the size of the images switched was left at 0.
      {"an image switch of no size", toCp932("sp_st 5, 'img/a.png', 0, 0, 0, 0, 0\nprint 'on'\n"), "on",
       "0,0 の大きさの画像は作れません", "script/0.txt[1] sp_st"},
      // A plug-in a game needs but does not ship (pack copies them into plugin/).
      {"sound without its plug-in", toCp932("screen 320, 240, 320, 2\nsd_create\nprint 'on'\n"), "on",
       "1：wuvorbis.dll の読み込みに失敗しました", "script/0.txt[2] sd_create"},
      {"movies without their plug-in", toCp932("theora_create\nprint 'on'\n"), "on",
       "1：TheoraLib.dll の読み込みに失敗しました", "script/0.txt[1] theora_create"},
      {"regular expressions without their plug-in", toCp932("regexp_create\nprint 'on'\n"), "on",
       "1：bregexp.dll の読み込みに失敗しました", "script/0.txt[1] regexp_create"},
  };
  TestGame source;
  ASSERT_EQ(shell("convert -size 8x4 xc:red PNG24:'" + source.root() + "/a.png'"), "");
  const std::string image = readWholeFile(source.root() + "/a.png");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame game;
    game.addRawScript("script/0.txt", c.script);
    for (const auto& [path, bytes] : c.files) game.addFile(path, bytes);
    game.addFile("img/a.png", image);
    ASSERT_TRUE(game.pack());
    const GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(fromCp932(run.out), c.out);
    const std::string log = fromCp932(run.log);
    EXPECT_EQ(occurrences(log, c.message), 1u) << log;
    const size_t at = log.find(c.message);
    if (at == std::string::npos) continue;
    const size_t next = log.find("\r\n", at);
    EXPECT_EQ(log.compare(next + 2, std::strlen(c.where), c.where), 0) << log;
    EXPECT_FALSE(contains(log, "(openFile") || contains(log, "(loadFile") || contains(log, game.root())) << log;
  }
}

// Commands that name the same missing file, one with backslashes and the other with
// slashes, in both orders: each report names the file as its own command wrote it, at its
// own line, whatever the other command wrote for that file. "@" in a command stands for the
// file. A delayed image switch loads at the draw after the pairs and is reported at its own
// line; a plug-in's sd and loadFile report the name the plug-in gave; a save that brings
// back a sound whose file has gone reports the name its line holds, at the loadSave.
TEST(ScriptReports, EachFileIsReportedAsItsOwnCommandWroteIt) {
  struct Pair {
    const char* first;
    const char* second;
  };
  const Pair ownScript[] = {
      {"sp 1, \"@\", 0, 0", "sp 2, \"@\", 0, 0"},
      {"sp_cut 1, \"@\", 0, 0, 0, 0, 4, 4", "loadText \"@\""},
      {"sp_mask 5, \"@\", 0, 0, 0, 0, 0", "img_gixy \"@\", %0, %1"},
      {"effect 3, 10, 0, \"@\", 0, 0", "loadFile \"@\", 0, $s"},
      {"sp_st 6, \"@\", 0, 8, 4, 0, 0", "setCursor \"@\""},
      {"sd 3, \"@\", 0, 0, 100, 0, 1, 0", "sp_ani 7, \"@\", 0, 0, 0, 0, 0"},
      {"sd_load 4, \"@\"", "addFontFile \"@\""},
      {"loadLua \"@\"", "sd 3, \"@\", 0, 0, 100, 0, 1, 0"},
      {"sp_st 8, \"@\", 0, 8, 4, 10, 20", "sp 2, \"@\", 0, 0"},
  };
  const Pair lua[] = {
      {"sp(1, \"@\", 0, 0)", "loadFile(\"@\", 0)"},
      {"sd(3, \"@\", 0, 0, 100, 0, 1, 0)", "sp(2, \"@\", 0, 0)"},
  };
  const Pair squirrel[] = {
      {"sp(1, \"@\", 0, 0);", "sd_load(4, \"@\");"},
      {"sp(1, \"@\", 0, 0);", "fam_sd(3, \"@\");"},
      {"effect(3, 10, 0, \"@\", 0, 0);", "fam_library(\"@\");"},
  };
  std::vector<std::string> reports;  // each in the log once: the name, the message, the place
  auto expect = [&](const std::string& written, const std::string& place) {
    reports.push_back(written + " No such file or directory\r\n" + place + "\r\n");
  };
  auto nextLine = [](const std::string& text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')); };
  // The pairs as lines of `text`, both orders each, every pair naming a file of its own;
  // `place` gives a line's place from its number and command.
  auto addPairs = [&](std::string& text, const auto& pairs, const std::string& tag, bool escaped, auto place) {
    for (size_t i = 0; i < std::size(pairs); ++i) {
      for (int order = 0; order < 2; ++order) {
        const std::string folder = tag + std::to_string(i) + (order ? "b" : "a");
        for (int k = 0; k < 2; ++k) {
          const bool backslash = (k == 0) != (order == 1);
          const std::string written = folder + (backslash ? "\\" : "/") + "missing.png";
          std::string command = k == 0 ? pairs[i].first : pairs[i].second;
          command.replace(command.find('@'), 1, escaped && backslash ? folder + "\\\\missing.png" : written);
          expect(written, place(nextLine(text), command));
          text += command + "\n";
        }
      }
    }
  };
  auto ownPlace = [](int line, const std::string& command) {
    return "script/0.txt[" + std::to_string(line) + "] " + command.substr(0, command.find(' '));
  };
  auto framePlace = [](const char* file) {
    return [file](int line, const std::string&) { return "\t" + std::string(file) + ":" + std::to_string(line) + ": main"; };
  };
  std::string script = "screen 320, 240, 320, 2\nsd_create\nstring s\nsp 5, \"img/a.png\", 0, 0\nsp 8, \"img/a.png\", 0, 0\n";
  addPairs(script, ownScript, "o", false, ownPlace);
  script += "sleep 50\ndraw\nloadLua \"t.lua\"\nloadSqu \"init.nut\"\nloadLibrary \"family_plugin.dll\"\nloadSqu \"t.nut\"\n";
  // The save holds the endless sound of slot 6 under the name as its slot keeps it.
  const int save = nextLine(script);
  script += "sd 6, \"snd/tone.wav\", 0, 0, 100, 0, 0, 0\nmakeSave\nsaveSave 1, 0\n"
            "cal %9 = %9 + 1\n"  // the load goes on here
            "if (%9 == 1) deleteFile \"snd/tone.wav\", %8\n"
            "if (%9 == 1) sd 7, \"snd\\tone.wav\", 0, 0, 100, 0, 1, 0\n"
            "if (%9 == 1) loadSave 1, 0\n"
            "sd 7, \"snd\\tone.wav\", 0, 0, 100, 0, 1, 0\n"
            "print \"on\"\n";
  expect("snd\\tone.wav", ownPlace(save + 5, "sd"));
  expect("snd/tone.wav", ownPlace(save + 6, "loadSave"));
  expect("snd\\tone.wav", ownPlace(save + 7, "sd"));
  std::string luaFile, squirrelFile;
  addPairs(luaFile, lua, "l", true, framePlace("t.lua"));
  addPairs(squirrelFile, squirrel, "q", true, framePlace("t.nut"));

  TestGame game;
  ASSERT_TRUE(game.addPlugin("wuvorbis.so"));
  const char* build = std::getenv("ENGINE_BUILD_DIR");
  std::filesystem::create_directories(game.gameFolder() + "/plugin");
  std::filesystem::copy_file(std::string(build ? build : ".") + "/test-plugins/family_plugin.so",
                             game.gameFolder() + "/plugin/family_plugin.so");
  ASSERT_EQ(shell("cd '" + game.gameFolder() + "' && mkdir img snd && convert -size 8x4 xc:red PNG24:img/a.png && "
                  "sox -n -r 44100 -c 2 -b 16 snd/tone.wav synth 0.5 sine 440"),
            "");
  game.addFile("t.lua", luaFile);
  game.addFile("init.nut", "\n");
  game.addFile("t.nut", squirrelFile);
  game.addScript("script/0.txt", script);
  ASSERT_TRUE(game.pack());
  const GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("on")) << run.out;  // the plug-in says more when it is unloaded
  const std::string log = fromCp932(run.log);
  for (const std::string& report : reports) EXPECT_EQ(occurrences(log, report), 1u) << report << "\n" << log;
}

// Two delayed switches of one sprite that name one missing file (one with a backslash, one
// with a slash) and start at the same time (the test clock stands still between the lines):
// each is reported with its own spelling at its own line when it loads, also when a command
// between them dropped the first before it started and the second took its place.
TEST(ScriptReports, DelayedSwitchesOfOneSpriteAreEachReportedAtTheirOwnLine) {
  const struct {
    const char* between;
    const char* log;  // the whole log
  } cases[] = {
      {"print ''",
       "1：q\\m.png No such file or directory\r\nscript/0.txt[3] sp_st\r\n"
       "1：q/m.png No such file or directory\r\nscript/0.txt[5] sp_st\r\n"},
      {"sp_ae 6",
       "1：q/m.png No such file or directory\r\nscript/0.txt[5] sp_st\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.between);
    TestGame game;
    ASSERT_EQ(shell("cd '" + game.gameFolder() + "' && mkdir img && convert -size 8x4 xc:red PNG24:img/a.png"), "");
    // The first switch plays long enough that the second starts only after the draw between.
    game.addScript("script/0.txt", std::string("screen 320, 240, 320, 2\nsp 6, \"img/a.png\", 0, 0\n"
                                               "sp_st 6, \"q\\m.png\", 0, 8, 4, 500, 20\n") +
                                       c.between + "\nsp_st 6, \"q/m.png\", 0, 8, 4, 10, 20\n"
                                       "sleep 100\ndraw\nsleep 600\ndraw\nsleep 100\ndraw\nprint 'on'\n");
    ASSERT_TRUE(game.pack());
    const GameRun run = runWithSettings(game, "VSyncWait=0;TestClock=1000");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "on");
    const std::string log = fromCp932(run.log);
    EXPECT_TRUE(log.ends_with(c.log)) << log;
  }
}

// A statement bound to a Lua or Squirrel function that the language does not have names the
// function at each call, also when the lookup ran engine functions (an __index of Lua's
// globals, a _get delegate of Squirrel's root table) or found something that is no function;
// after a file's failure made the Squirrel VM anew, the report says so with the failure. A
// missing function runs nothing, so the state or VM and the functions it holds stay.
TEST(ScriptReports, BoundFunctionsThatAreNotThereAreNamed) {
  const struct {
    const char* what;
    const char* file;  // a loose file the script loads, and its text
    const char* text;
    const char* script;
    const char* out;
    const char* message;  // in the log once for each call
    std::vector<const char*> places;
    const char* cause;  // between the message's line and its place ("" for none)
  } cases[] = {
      {"a Lua function that does not exist", "f.lua", "function hello() print('hi|') end\n",
       "loadLua 'f.lua'\nfuncLua nosuch, 0\nfuncLua hello, 0\nnosuch\nnosuch\nhello\nprint 'on'\n", "hi|on",
       "nosuch という Lua の関数はありません", {"script/0.txt[4] nosuch", "script/0.txt[5] nosuch"}, ""},
      {"a Squirrel function of a file with a syntax error", "f.nut",
       "function hello() {\n  print(\"hi|\");\n  local x = ;\n}\n",
       "loadSqu 'f.nut'\nfuncSqu hello, 0\nhello\nhello\nprint 'on'\n", "on",
       "hello という Squirrel の関数はありません", {"script/0.txt[3] hello", "script/0.txt[4] hello"},
       "(次のエラーで Squirrel が作り直され、それまでに読み込んだ関数は消えています)\r\n"
       "f.nut を読み込めませんでした\r\nf.nut line = (3) column = (14) : error expression expected\r\n"},
      {"a Lua function looked up through an __index that calls the engine", "f.lua",
       "function hello() print('hi|') end\n"
       "setmetatable(_G, {__index = function(t, name) print(getBaseName('a/' .. name .. '.x') .. '|') end})\n",
       "loadLua 'f.lua'\nfuncLua nosuch, 0\nfuncLua hello, 0\nnosuch\nnosuch\nhello\nprint 'on'\n",
       "nosuch|nosuch|hi|on", "nosuch という Lua の関数はありません",
       {"script/0.txt[4] nosuch", "script/0.txt[5] nosuch"}, ""},
      {"a Squirrel function looked up through a _get that calls the engine", "f.nut",
       "function hello() { print(\"hi|\"); }\n"
       "getroottable().setdelegate({ _get = function(name) {\n"
       "  print(getBaseName(\"a/\" + name + \".x\") + \"|\"); throw null;\n"
       "} });\n",
       "loadSqu 'f.nut'\nfuncSqu nosuch, 0\nfuncSqu hello, 0\nnosuch\nnosuch\nhello\nprint 'on'\n",
       "nosuch|nosuch|hi|on", "nosuch という Squirrel の関数はありません",
       {"script/0.txt[4] nosuch", "script/0.txt[5] nosuch"}, ""},
      {"Squirrel slots that hold no function", "f.nut",
       "function hello() { print(\"hi|\"); }\nnosuch <- null;\nnumber <- 5;\n",
       "loadSqu 'f.nut'\nfuncSqu nosuch, 0\nfuncSqu hello, 0\nnosuch\nfuncSqu number, 1\nnumber %0\nhello\n"
       "print 'on'\n",
       "hi|on", "という Squirrel の関数はありません", {"script/0.txt[4] nosuch", "script/0.txt[6] number"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame game;
    game.addFile(c.file, c.text);
    game.addScript("script/0.txt", c.script);
    ASSERT_TRUE(game.pack());
    const GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.ends_with(c.out)) << run.out;
    const std::string log = fromCp932(run.log);
    EXPECT_EQ(occurrences(log, c.message), c.places.size()) << log;
    EXPECT_FALSE(contains(log, "nil value") || contains(log, "sq_get")) << log;
    size_t at = 0;
    for (const char* place : c.places) {
      at = log.find(c.message, at);
      if (at == std::string::npos) break;  // the count above has failed
      at = log.find("\r\n", at) + 2;
      const std::string next = std::string(c.cause) + place;
      EXPECT_EQ(log.compare(at, next.size(), next), 0) << next << "\n" << log;
    }
  }
}

// A bound function that fails is reported at the statement that called it, under the bound
// name, whatever engine functions it called before it failed: at the top of the script or in
// a routine; a function that execSqu or execLua called from a bound function is reported by
// its own name where the other language called it.
TEST(ScriptReports, BoundFunctionsThatFailAreReportedAtTheirOwnStatement) {
  const std::string lua =
      "function luaEnd(a) getBaseName('a/b.c') local t return t.nope end\n"
      "function luaViaSqu(a) getBaseName('a/b.c') execSqu('sqEnd', '1', 0) end\n";
  const std::string squirrel =
      "function sqEnd(a) { getBaseName(\"a/b.c\"); local t = {}; return t.nope; }\n"
      "function sqViaLua(a) { getBaseName(\"a/b.c\"); execLua(\"luaEnd\", \"1\", 0); }\n";
  const std::string bind = "loadLua 'a.lua'\nloadSqu 'e.nut'\nfuncLua luaEnd, 0\nfuncSqu sqEnd, 0\n"
                           "funcLua luaViaSqu, 0\nfuncSqu sqViaLua, 0\n";
  const struct {
    const char* what;
    std::string calls;   // script lines after the six that load and bind; they print "on"
    const char* report;  // the start of the report, after the host's digit and "："
    const char* place;   // its end, where the script's location ends it ("" none)
  } cases[] = {
      {"a Squirrel function", "sqEnd 1\nprint 'on'\n", "sq_call\r\n", "\r\nscript/0.txt[7] sqEnd"},
      {"a Lua function", "luaEnd 1\nprint 'on'\n", "[string \"a.lua\"]:1: attempt to index", "\r\nscript/0.txt[7] luaEnd"},
      {"a Squirrel function in a routine", "gosub *r\nprint 'on'\nend\n*r\nsqEnd 1\nreturn\n", "sq_call\r\n",
       "[7]\r\nscript/0.txt[11] sqEnd"},
      {"a Lua function in a routine", "gosub *r\nprint 'on'\nend\n*r\nluaEnd 1\nreturn\n",
       "[string \"a.lua\"]:1: attempt to index", "[7]\r\nscript/0.txt[11] luaEnd"},
      {"a Squirrel function called by execSqu from Lua", "luaViaSqu 1\nprint 'on'\n", "sqEnd sq_call\r\n", ""},
      {"a Lua function called by execLua from Squirrel", "sqViaLua 1\nprint 'on'\n",
       "luaEnd [string \"a.lua\"]:1: attempt to index", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame game;
    game.addFile("a.lua", lua);
    game.addFile("e.nut", squirrel);
    game.addScript("script/0.txt", bind + c.calls);
    ASSERT_TRUE(game.pack());
    const GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.ends_with("on")) << run.out;
    const std::string log = fromCp932(run.log);
    const size_t at = log.find(std::string("：") + c.report);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no report starting " << c.report << "\n" << log;
      continue;
    }
    EXPECT_EQ(log.find("：", at + 1), std::string::npos) << "one report only\n" << log;
    EXPECT_FALSE(contains(log, "getBaseName")) << log;
    if (*c.place) {
      EXPECT_TRUE(log.ends_with(std::string(c.place) + "\r\n")) << log;
    }
  }
}

// Only a script saved in UTF-8 is reported as one. Half-width katakana pairs are well-formed
// UTF-8 as well, and UTF-8 kanji often read as Shift-JIS kanji and katakana: such a script
// is taken for what most of its characters read as.
TEST(ScriptReports, OnlyScriptsSavedInUtf8AreReportedAsUtf8) {
  const struct {
    const char* what;
    std::string script;  // bytes as stored
    std::string out;
    const char* where;  // after the report's first line; null: no report
  } cases[] = {
      {"half-width katakana", toCp932("print \"ﾃｩ|\"\n"), toCp932("ﾃｩ|"), nullptr},
      {"kanji and kana", toCp932("print \"漢字とかな|\"\nこんにちは、世界。\\\n"), toCp932("漢字とかな|"), nullptr},
      {"UTF-8 kanji that read as Shift-JIS too", "print 1\nprint \"表示\"\n", "1\xe8\xa1\xa8\xe7\xa4\xba",
       "script/0.txt[2]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame game;
    game.addRawScript("script/0.txt", c.script);
    ASSERT_TRUE(game.pack());
    const GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    const std::string log = fromCp932(run.log);
    EXPECT_EQ(occurrences(log, "UTF-8"), c.where ? 1u : 0u) << log;
    if (c.where) {
      EXPECT_TRUE(contains(log, std::string("\r\n") + c.where)) << log;
    }
  }
}

// The dialogs show their box whether or not a result variable or a message is given.
// The dialogs show their box whether or not a result variable or a message is given.
TEST(ScriptReports, DialogsWithoutResultOrMessageStillShow) {
  setenv("ENGINE_MESSAGEBOX_ANSWER", "6", 1);
  GameRun run = runScript("confirm 'Quit?'\ninform\nprint 'on'\n");
  unsetenv("ENGINE_MESSAGEBOX_ANSWER");
  EXPECT_EQ(run.out, "on");
  EXPECT_TRUE(contains(run.err, "Confirm: Quit?")) << run.err;
  EXPECT_TRUE(contains(run.err, "Information: ")) << run.err;
  EXPECT_EQ(run.log, "");
}

// Reading an undeclared variable gives 0 and a console note, once per statement, never a
// fatal report (a loop over it would raise a box on every pass).
TEST(ScriptReports, UndeclaredReadsAreNotedOncePerStatement) {
  GameRun run = runScript(
      "int n\n*again\ncal %n = %n + 1 + %nosuch + %nosuch\nif (%n < 3) goto *again\n"
      "print %n + %nosuch + %nosuch\n");
  EXPECT_EQ(run.exitCode, 0);
  const std::string out = fromCp932(run.out);
  EXPECT_EQ(occurrences(out, "変数が不正です"), 4u) << out;  // three passes of cal, one print
  EXPECT_EQ(out.substr(out.size() - 1), "3") << out;
  EXPECT_EQ(run.log, "");
}

}  // namespace
