// The line loop on a for loop with one cal per pass against Lua 5.2 on the same loop.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <lua.hpp>

#include "bench_paired.h"
#include "script/script_internals.h"

namespace {

void tokenizeInto(std::vector<ScriptLine>& lines, const std::string& text) {
  lines.clear();
  tokenizeScriptText(text.data(), static_cast<int>(text.size()), lines);
}

// Lua 5.2 running the same loop with a global: the anchor, compiled once, run per pass.
struct LuaLoop {
  lua_State* state = luaL_newstate();
  explicit LuaLoop(int64_t passes, const char* body) {
    const std::string chunk = "n = 0\nfor i = 1, " + std::to_string(passes) + " do " + body + " end\n";
    luaL_loadstring(state, chunk.c_str());
    lua_setglobal(state, "loop");
  }
  ~LuaLoop() { lua_close(state); }
  void run() {
    lua_getglobal(state, "loop");
    lua_call(state, 0, 0);
  }
};

// passes: for, then cal and next per pass (the loop body on its own line, as scripts
// write it), interleaved with Lua running the same loop; "times_lua" is our time per
// pass as a multiple of Lua's.
void runLoop(benchmark::State& state, const char* body, const char* luaBody) {
  if (g_commandMap.empty()) registerCommands(g_commandMap);
  const int64_t passes = state.range(0);
  tokenizeInto(g_scriptLevels[0], "int i, n\nfor %i, 1, " + std::to_string(passes) + "\n" + body + "\nnext\n");
  LuaLoop lua(passes, luaBody);
  int64_t statements = 0;
  PairedTimes t = runPaired(
      state, nullptr, [&] { lua.run(); },
      [&] {
        g_currentLevel = 0;
        g_currentLine = 0;
        g_tokenIndex = 0;
        g_jumpFlag = 0;
        runLineLoop();
        statements += 2 + 2 * passes;  // int, for, then cal + next per pass
      });
  benchmark::DoNotOptimize(*declareIntVariable("n"));
  state.counters["statements/s"] = benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
  if (t.anchor > 0) state.counters["times_lua"] = t.measured / t.anchor;
  state.SetItemsProcessed(statements);
  g_scriptLevels[0].clear();
  clearScriptVariables();
}

void BM_ForLoopWithCal(benchmark::State& state) { runLoop(state, "cal %n += 1", "n = n + 1"); }
void BM_ForLoopWithCalExpression(benchmark::State& state) {
  runLoop(state, "cal %n = %n + %i * 2", "n = n + i * 2");
}

BENCHMARK(BM_ForLoopWithCal)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForLoopWithCalExpression)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
