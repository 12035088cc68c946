// evaluateExpression on typical argument texts, and a whole argument list.
#include <benchmark/benchmark.h>

#include <cstring>

#include "script/core/expression.h"
#include "script/core/script_host.h"
#include "script/core/variables.h"

namespace {

// Declares the variables named in the benchmark texts, so each %name or $name in them reads a
// declared variable.
void setUpVariables() {
  *declareIntVariable("count") = 12;
  *declareIntVariable("limit") = 40;
  *declareStringVariable("name") = "Corvina";
}

// Reuses one cell across passes, so its cost can be compared with fresh, which builds a new cell
// every pass.
void evaluate(benchmark::State& state, const char* text) {
  setUpVariables();
  size_t length = strlen(text);
  ScriptArgCell cell;
  for (auto _ : state) {
    evaluateExpressionInto(cell, text, length);
    benchmark::DoNotOptimize(cell.number);
  }
}

void fresh(benchmark::State& state, const char* text) {
  setUpVariables();
  size_t length = strlen(text);
  for (auto _ : state) {
    ScriptArgCell cell = evaluateExpression(text, length);
    benchmark::DoNotOptimize(cell);
  }
}

// Times the full split and evaluation of a five-argument list, building a new ScriptArgs each
// pass. Passing the cells' data pointer to DoNotOptimize keeps the parse from being optimized
// away.
void arguments(benchmark::State& state, const char* text) {
  setUpVariables();
  size_t length = strlen(text);
  for (auto _ : state) {
    ScriptArgs args;
    parseScriptArgs(args, text, length);
    benchmark::DoNotOptimize(args.cells.data());
  }
}

BENCHMARK_CAPTURE(evaluate, number, "640");
BENCHMARK_CAPTURE(evaluate, variable, "%count");
BENCHMARK_CAPTURE(evaluate, arithmetic_compare, "%count * 2 + 1 < %limit");
BENCHMARK_CAPTURE(evaluate, concatenation, "$name + ' says ' + 'hello'");
BENCHMARK_CAPTURE(evaluate, concatenation_long, "'The rain had not stopped since morning' + $name");
BENCHMARK_CAPTURE(fresh, arithmetic_compare, "%count * 2 + 1 < %limit");
BENCHMARK_CAPTURE(arguments, sprite_call, "10, 'bg/room.png', %count * 8, 0, 255");

}  // namespace

BENCHMARK_MAIN();
