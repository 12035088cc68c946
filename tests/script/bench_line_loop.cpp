// The line loop on a for loop with one cal per pass: statements per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "script/script_internals.h"

namespace {

void tokenizeInto(std::vector<ScriptLine>& lines, const std::string& text) {
  lines.clear();
  tokenizeScriptText(text.data(), static_cast<int>(text.size()), lines);
}

// passes: for, then cal and next per pass (the loop body on its own line, as scripts write it).
void runLoop(benchmark::State& state, const char* body) {
  if (g_commandMap.empty()) registerCommands(g_commandMap);
  const int64_t passes = state.range(0);
  tokenizeInto(g_scriptLevels[0], "int i, n\nfor %i, 1, " + std::to_string(passes) + "\n" + body + "\nnext\n");
  int64_t statements = 0;
  for (auto _ : state) {
    g_currentLevel = 0;
    g_currentLine = 0;
    g_tokenIndex = 0;
    g_jumpFlag = 0;
    runLineLoop();
    statements += 2 + 2 * passes;  // int, for, then cal + next per pass
  }
  benchmark::DoNotOptimize(*declareIntVariable("n"));
  state.counters["statements/s"] = benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(statements);
  g_scriptLevels[0].clear();
  clearScriptVariables();
}

void BM_ForLoopWithCal(benchmark::State& state) { runLoop(state, "cal %n += 1"); }
void BM_ForLoopWithCalExpression(benchmark::State& state) { runLoop(state, "cal %n = %n + %i * 2"); }

BENCHMARK(BM_ForLoopWithCal)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForLoopWithCalExpression)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
