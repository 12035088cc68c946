// libFuzzer target: script text as a game ships it. The tokenizer and the label scan run over
// the whole text, then the expression evaluator over the lines' arguments, within a budget:
// at most 64 arguments of at most 512 bytes each per input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/core/expression.h"
#include "script/core/labels.h"
#include "script/core/line_loop.h"
#include "script/core/tokenizer.h"
#include "script/core/variables.h"
#include "tests/fuzz/engine_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  if (size > (1u << 16)) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  std::vector<ScriptLine> lines;
  tokenizeScriptText(text, int(size), lines);
  LabelMap labels;
  ScriptNameMap names;
  ReadBlockMap readState;
  scanLabels(1, lines, labels, names, readState);
  size_t evaluated = 0;
  for (const ScriptLine& line : lines) {
    for (size_t i = 1; i < line.size() && evaluated < 64; ++i, ++evaluated)
      if (line[i].size() <= 512) evaluateExpression(line[i].data(), line[i].size());
  }
  // What one input declared or assigned does not carry over to the next.
  g_userFunctionNames.clear();
  g_intVariables.clear();
  g_stringVariables.clear();
  return 0;
}
