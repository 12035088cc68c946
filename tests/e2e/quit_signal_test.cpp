// SIGINT, SIGTERM and SIGHUP end the run wherever the script is: in a loop that only draws,
// a long sleep, an effect, a loop waiting on a movie, an input wait, in the own script, Lua
// or Squirrel, a Lua finaliser or message handler. The engine tears down as after any quit
// (its settings file is written) and exits with 128 + the signal's number.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "game_fixture.h"
#include "x_server.h"

namespace {

// Waits for the child to end; its wait status, or -1. A run that the signal does not end is
// ended by its guard (SIGALRM), which the tests' checks of the status tell from a quit.
int awaitStatus(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid ? status : -1;
}

// Waits for a file the game writes once it is where the signal is to find it, while the
// game runs (up to its guard).
bool awaitFile(const std::string& path, pid_t engine) {
  return awaitReady([&] { return std::filesystem::exists(path); }, kChildGuardSeconds, engine);
}

TEST(QuitSignal, EndsTheRunInEveryKindOfWait) {
  const struct {
    const char* name;
    const char* wait;  // script lines after the start, never ending by themselves
    int signal;
  } cases[] = {
      {"a draw loop", "*w\ndraw\ngoto *w\n", SIGTERM},
      {"a long sleep", "sleep 600000\n", SIGINT},
      {"a long effect", "effect 1, 600000, 0, \"\", 0, 0\n", SIGTERM},
      {"a loop over a playing movie", "sp_ani 1, \"m.mjpg\", 0, 0, 1, 0, 0\n*w\ndraw2\ngoto *w\n", SIGINT},
      {"an input wait", "*w\neventWait %0, %1, %2\ngoto *w\n", SIGTERM},
      {"an input wait, the terminal closed", "*w\neventWait %0, %1, %2\ngoto *w\n", SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(c.signal));
    TestGame game;
    game.addFile("save.dat", "");  // the settings go to the game folder's save/
    ASSERT_TRUE(shell("cd '" + game.gameFolder() + "' && convert -size 64x64 xc:red red.jpg && '" +
                      TestGame::packTool() + "' movie m.mjpg --mjpg --size 64x64 --fps 2 red.jpg red.jpg")
                    .find("pack: movie") != std::string::npos);
    game.addScript("script/0.txt", std::string("loadSetting \"Maker\", \"Game\", 0\nscreen 320, 240, 320, 0\n"
                                               "draw\nsaveText 'ready.txt'\n") +
                                       c.wait + "print 'after'\n");
    ASSERT_TRUE(game.pack());
    const std::string log = game.root() + "/engine.log";
    const pid_t engine = startProgram(TestGame::engineBinary(), {}, {}, game.gameFolder(), log);
    ASSERT_GT(engine, 0);
    ASSERT_TRUE(awaitFile(game.gameFolder() + "/ready.txt", engine)) << readWholeFile(log);
    kill(engine, c.signal);
    const int status = awaitStatus(engine);
    ASSERT_TRUE(status != -1 && WIFEXITED(status)) << "not ended by the signal's request " << readWholeFile(log);
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << readWholeFile(log);
    EXPECT_TRUE(std::filesystem::exists(game.gameFolder() + "/save/settinC.dat"));
    EXPECT_FALSE(contains(readWholeFile(log), "after"));
  }
}

// A Lua or Squirrel game (file a.lua or a.nut) whose script writes ready.txt once it is
// where the signal is to find it, and never ends by itself.
struct ScriptGameCase {
  const char* name;
  const char* file;
  std::string script;
  int signal;
};

const std::string kLuaReady = "saveFile('ready.txt', 0, 'x')\n";
const std::string kSquirrelReady = "saveFile(\"ready.txt\", 0, \"x\");\n";

// Runs the games side by side and sends each its signal once it is ready. Each is to end
// at its signal (not at its guard) as after any quit: status 128 + N, its settings written,
// the own script gone no further, and no report of a script failure.
void expectEachEndsBySignal(std::span<const ScriptGameCase> cases) {
  const size_t count = cases.size();
  std::vector<std::unique_ptr<TestGame>> games(count);
  std::vector<pid_t> engines(count);
  for (size_t i = 0; i < count; ++i) {
    const ScriptGameCase& c = cases[i];
    games[i] = std::make_unique<TestGame>();
    TestGame& game = *games[i];
    const bool lua = std::string(c.file) == "a.lua";
    game.addFile("save.dat", "");  // the settings go to the game folder's save/
    game.addFile(c.file, c.script);
    game.addScript("script/0.txt", std::string("loadSetting \"Maker\", \"Game\", 0\nscreen 320, 240, 320, 0\ndraw\n") +
                                       (lua ? "loadLua" : "loadSqu") + " \"" + c.file + "\"\nprint 'after'\n");
    EXPECT_TRUE(game.pack()) << c.name;
    engines[i] = startProgram(TestGame::engineBinary(), {}, {}, game.gameFolder(), game.root() + "/engine.log");
    EXPECT_GT(engines[i], 0) << c.name;
  }
  for (size_t i = 0; i < count; ++i) {
    if (engines[i] <= 0) continue;
    EXPECT_TRUE(awaitFile(games[i]->gameFolder() + "/ready.txt", engines[i]))
        << cases[i].name << ": " << readWholeFile(games[i]->root() + "/engine.log");
    kill(engines[i], cases[i].signal);
  }
  for (size_t i = 0; i < count; ++i) {
    const ScriptGameCase& c = cases[i];
    SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(c.signal));
    if (engines[i] <= 0) continue;
    const int status = awaitStatus(engines[i]);
    const std::string log = readWholeFile(games[i]->root() + "/engine.log");
    if (status == -1 || !WIFEXITED(status)) {  // the others are still to be awaited
      ADD_FAILURE() << "not ended by the signal's request in time " << log;
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << log;
    EXPECT_TRUE(std::filesystem::exists(games[i]->gameFolder() + "/save/settinC.dat"));
    EXPECT_FALSE(contains(log, "after")) << log;
    EXPECT_FALSE(contains(log, "Error")) << log;  // the stop is no failure of the script
  }
}

// A Lua or Squirrel loop over a wait ends at its next engine call after the signal: the Lua
// or Squirrel run stops, the own script goes no further, and the engine tears down. A pcall
// or a try around the loop cannot keep it running.
TEST(QuitSignal, EndsALuaOrSquirrelLoopInEveryKindOfWait) {
  const ScriptGameCase cases[] = {
      {"Lua, eventWait and draw", "a.lua", kLuaReady + "while true do eventWait() draw() end\n", SIGTERM},
      {"Lua, draw", "a.lua", kLuaReady + "while true do draw() end\n", SIGINT},
      {"Lua, sleep", "a.lua", kLuaReady + "while true do sleep(100) end\n", SIGTERM},
      {"Lua, an effect", "a.lua", kLuaReady + "while true do effect(1, 600000, 0, '', 0, 0) end\n", SIGINT},
      {"Lua, pcall around the loop", "a.lua",
       kLuaReady + "while true do pcall(function() while true do eventWait() draw() end end) end\n", SIGTERM},
      {"Squirrel, eventWait and draw", "a.nut", kSquirrelReady + "while (true) { eventWait(); draw(); }\n", SIGINT},
      {"Squirrel, draw", "a.nut", kSquirrelReady + "while (true) draw();\n", SIGTERM},
      {"Squirrel, sleep", "a.nut", kSquirrelReady + "while (true) sleep(100);\n", SIGINT},
      {"Squirrel, an effect", "a.nut", kSquirrelReady + "while (true) effect(1, 600000, 0, \"\", 0, 0);\n", SIGTERM},
      {"Squirrel, try around the loop", "a.nut",
       kSquirrelReady + "while (true) { try { while (true) { eventWait(); draw(); } } catch (e) {} }\n", SIGINT},
      // Ready once a search has ended: the signal mostly comes while the next one runs (each
      // walks the rest of its text from each place: some tens of millions of steps).
      {"Squirrel, long searches", "a.nut",
       "local c = \"b\", t = \"a\";\nwhile (c.len() < 100000) c += c;\nwhile (t.len() < 8000) t += t;\n"
       "local r = regexp(\"[^\" + c + \"]*c\");\n"
       "while (true) { try { r.search(t); } catch (e) {}\n" +
           kSquirrelReady + "}\n",
       SIGTERM},
      // No engine call in the loop, and searches that would each run for seconds before they
      // stop as too complex: the search that runs at the signal stops with it, and the loop
      // cannot go on.
      {"Squirrel, searches too complex for their text and no engine call", "a.nut",
       "local c = \"b\", t = \"a\";\nwhile (c.len() < 100000) c += c;\nwhile (t.len() < 100000) t += t;\n"
       "local r = regexp(\"[^\" + c + \"]*c\");\n" +
           kSquirrelReady + "while (true) { try { r.search(t); } catch (e) {} }\n",
       SIGINT},
  };
  expectEachEndsBySignal(cases);
}

// Code the stop cannot reach, since Lua runs finalisers and message handlers without hooks:
// a finaliser's engine call after the signal (whatever it reads, returns or loads) neither
// aborts the process nor counts as a failure, and a loop over pcall in a finaliser (one the
// collector runs, or one run when the state is closed) or in a message handler, or over try
// in a Squirrel error handler, does not hold the run.
TEST(QuitSignal, EndsALuaGameInAFinaliserOrHandler) {
  const std::string printingFinaliser =
      "local keep = setmetatable({}, {__gc = function() print('gc|') end})\n" + kLuaReady +
      "while true do eventWait() draw() end\n";
  const std::string collectedFinaliserLoop =
      "setmetatable({}, {__gc = function()\n" + kLuaReady +
      "  while true do pcall(draw) end\n"
      "end})\n"
      "while true do collectgarbage() draw() end\n";
  const std::string closingFinaliserLoop = "keep = setmetatable({}, {__gc = function() while true do pcall(draw) end end})\n" +
                                           kLuaReady + "while true do eventWait() draw() end\n";
  // Engine functions with arguments and results, ones loading files and calling into
  // Squirrel, called at the close.
  const std::string closingResultsLoop =
      "keep = setmetatable({}, {__gc = function() while true do\n"
      "  pcall(eventWait) pcall(getBaseName, 'a/b.c') pcall(getLocalTime) pcall(split, 'a,b', ',')\n"
      "end end})\n" +
      kLuaReady + "while true do eventWait() draw() end\n";
  const std::string closingLoadsLoop =
      "keep = setmetatable({}, {__gc = function() while true do\n"
      "  pcall(loadSqu, 'b.nut') pcall(execSqu, 'f', '1', 1) pcall(loadFile, 'a.lua') pcall(loadLua, 'a.lua')\n"
      "end end})\n" +
      kLuaReady + "while true do eventWait() draw() end\n";
  const std::string handlerLoop = kLuaReady +
                                  "xpcall(function() while true do eventWait() draw() end end,\n"
                                  "       function() while true do pcall(draw) end end)\n";
  const std::string squirrelHandlerLoop = "seterrorhandler(function(e) {\n" + kSquirrelReady +
                                          "  while (true) { try { eventWait(); draw(); } catch (x) {} }\n"
                                          "});\n"
                                          "throw \"x\";\n";
  const ScriptGameCase cases[] = {
      {"a finaliser that prints", "a.lua", printingFinaliser, SIGTERM},
      {"a finaliser that prints", "a.lua", printingFinaliser, SIGINT},
      {"pcall(draw) in a collected finaliser", "a.lua", collectedFinaliserLoop, SIGTERM},
      {"pcall(draw) in a collected finaliser", "a.lua", collectedFinaliserLoop, SIGINT},
      {"pcall(draw) in a finaliser at the close", "a.lua", closingFinaliserLoop, SIGTERM},
      {"pcall(draw) in a finaliser at the close", "a.lua", closingFinaliserLoop, SIGINT},
      {"pcall of functions with results in a finaliser at the close", "a.lua", closingResultsLoop, SIGTERM},
      {"pcall of functions with results in a finaliser at the close", "a.lua", closingResultsLoop, SIGINT},
      {"pcall of loaders and execSqu in a finaliser at the close", "a.lua", closingLoadsLoop, SIGTERM},
      {"pcall of loaders and execSqu in a finaliser at the close", "a.lua", closingLoadsLoop, SIGINT},
      {"pcall(draw) in a message handler", "a.lua", handlerLoop, SIGTERM},
      {"pcall(draw) in a message handler", "a.lua", handlerLoop, SIGINT},
      {"try in a Squirrel error handler", "a.nut", squirrelHandlerLoop, SIGTERM},
      {"try in a Squirrel error handler", "a.nut", squirrelHandlerLoop, SIGINT},
  };
  expectEachEndsBySignal(cases);
}

// Whether the process still catches the signal (SigCgt of /proc/PID/status).
bool catches(pid_t pid, int signal) {
  const std::string status = readWholeFile("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("SigCgt:");
  if (at == std::string::npos) return false;
  const unsigned long long mask = std::stoull(status.substr(at + 7), nullptr, 16);
  return (mask >> (signal - 1)) & 1;
}

// Whether the signal waits for the process to take it (ShdPnd or SigPnd of /proc/PID/status).
bool pending(pid_t pid, int signal) {
  const std::string status = readWholeFile("/proc/" + std::to_string(pid) + "/status");
  for (const char* field : {"ShdPnd:", "SigPnd:"}) {
    const size_t at = status.find(field);
    if (at != std::string::npos && ((std::stoull(status.substr(at + 7), nullptr, 16) >> (signal - 1)) & 1)) return true;
  }
  return false;
}

// After the first quit signal, one of another kind ends a run that no one stops (a Lua
// loop calling no engine function) at once, by the signal's own default.
TEST(QuitSignal, ASecondSignalOfAnyKindEndsAtOnce) {
  const struct {
    int first, second;
  } cases[] = {{SIGTERM, SIGINT}, {SIGINT, SIGTERM}, {SIGHUP, SIGINT}, {SIGTERM, SIGHUP}};
  for (const auto& c : cases) {
    SCOPED_TRACE("signal " + std::to_string(c.first) + " then " + std::to_string(c.second));
    TestGame game;
    // Written by Lua alone: an engine call would itself see the first signal.
    game.addFile("a.lua", "io.open('ready.txt', 'w'):close()\nwhile true do end\n");
    game.addScript("script/0.txt", "loadLua \"a.lua\"\n");
    ASSERT_TRUE(game.pack());
    const std::string log = game.root() + "/engine.log";
    const pid_t engine = startProgram(TestGame::engineBinary(), {}, {}, game.gameFolder(), log);
    ASSERT_GT(engine, 0);
    ASSERT_TRUE(awaitFile(game.gameFolder() + "/ready.txt", engine)) << readWholeFile(log);
    kill(engine, c.first);
    // The second goes once the first is taken: its handler has begun, and holds the second
    // until it is done. Both waiting at once would be taken lowest number first.
    awaitReady([&] { return !pending(engine, c.first); }, kChildGuardSeconds, engine, std::chrono::milliseconds(10));
    kill(engine, c.second);
    const int status = awaitStatus(engine);
    ASSERT_TRUE(status != -1 && WIFSIGNALED(status)) << readWholeFile(log);
    EXPECT_EQ(WTERMSIG(status), c.second);
  }
}

// The save-location question asked again and again (No to both questions, as a player who
// has not decided yet) ends at a signal like any other wait.
TEST(QuitSignal, EndsTheSaveLocationQuestionAskedAgainAndAgain) {
  TestGame game;  // no save.dat: loadSetting asks where the saves go
  game.addScript("script/0.txt", "loadSetting \"Maker\", \"Game\", 0\nprint 'after'\n");
  ASSERT_TRUE(game.pack());
  const std::string log = game.root() + "/engine.log";
  const pid_t engine = startProgram(TestGame::engineBinary(), {},
                                    {{"ENGINE_MESSAGEBOX_ANSWER", "7"}, {"XDG_DOCUMENTS_DIR", game.root() + "/docs"}},
                                    game.gameFolder(), log);
  ASSERT_GT(engine, 0);
  awaitReady([&] { return catches(engine, SIGTERM) && std::filesystem::file_size(log) > 0; }, kChildGuardSeconds,
             engine, std::chrono::milliseconds(10));
  kill(engine, SIGTERM);
  const int status = awaitStatus(engine);
  ASSERT_TRUE(status != -1 && WIFEXITED(status)) << "not ended by the signal's request";
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_FALSE(std::filesystem::exists(game.gameFolder() + "/save.dat"));
}

// A hangup ignored by whoever started the engine (nohup) does not end the run; a later
// SIGTERM does, as usual.
TEST(QuitSignal, AHangupIgnoredAtTheStartStaysIgnored) {
  TestGame game;
  game.addFile("save.dat", "");
  game.addScript("script/0.txt", "loadSetting \"Maker\", \"Game\", 0\nscreen 320, 240, 320, 0\ndraw\nsaveText 'ready.txt'\n"
                                 "*w\neventWait %0, %1, %2\ngoto *w\n");
  ASSERT_TRUE(game.pack());
  const std::string log = game.root() + "/engine.log";
  const pid_t engine = startProgram("nohup", {TestGame::engineBinary()}, {}, game.gameFolder(), log);
  ASSERT_GT(engine, 0);
  ASSERT_TRUE(awaitFile(game.gameFolder() + "/ready.txt", engine)) << readWholeFile(log);
  kill(engine, SIGHUP);  // an ignored signal is dropped when sent
  kill(engine, SIGTERM);
  const int status = awaitStatus(engine);
  ASSERT_TRUE(status != -1 && WIFEXITED(status)) << readWholeFile(log);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << readWholeFile(log);
  EXPECT_TRUE(std::filesystem::exists(game.gameFolder() + "/save/settinC.dat"));
}

}  // namespace
