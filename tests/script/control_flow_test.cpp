// Control flow in-process with the real commands: the loop and gosub stacks after each
// script (frames dropped by return, emptied at depth 0) and the statement trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/crc.h"
#include "runtime/paths.h"
#include "script/script_internals.h"

namespace {

std::string g_trace;
void rec(const char* text, int length) {
  ScriptArgCell value = evaluateExpression(text, static_cast<size_t>(length));
  g_trace += value.type == 1 ? value.text : std::to_string(truncateToInt32(value.number));
  g_trace += ' ';
}

class ControlFlow : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::TempDir() + "control_flow_reports/";
    ASSERT_EQ(system(("mkdir -p '" + folder_ + "'").c_str()), 0);
    snprintf(g_dataFolder, sizeof g_dataFolder, "%s", folder_.c_str());
    saved_ = g_commandMap;
    registerBuiltinCommands(g_commandMap);
    registerCommand(g_commandMap, "rec", rec);
    g_startScriptKey = crc64_hash("script/0.txt");
  }
  void TearDown() override {
    reset();
    g_commandMap = saved_;
    std::remove((folder_ + "Information.txt").c_str());
    g_dataFolder[0] = 0;
  }
  static void reset() {
    g_trace.clear();
    clearSessionContainers();
    clearScriptVariables();
    g_scriptLevels[0].clear();
    g_labelMap.clear();
    g_scriptNames.clear();
    g_loadedScripts.clear();
    g_currentLevel = g_currentLine = g_tokenIndex = g_tokenCount = 0;
    g_levelSwitch = g_quitRequest = 0;
  }
  static std::string run(const std::string& script) {
    reset();
    std::vector<ScriptLine>& lines = g_scriptLevels[0];
    tokenizeScriptText(script.data(), static_cast<int>(script.size()), lines);
    scanLabels(g_startScriptKey, lines, g_labelMap, g_scriptNames, g_loadedScripts[g_startScriptKey]);
    runLineLoop();
    return g_trace;
  }
  CommandMap saved_;
  std::string folder_;
};

TEST_F(ControlFlow, StacksAfterTheRun) {
  const struct {
    const char* script;
    const char* trace;
    int forDepth, callDepth;
  } cases[] = {
      {"int i\nfor %i, 1, 3 : rec %i : next : rec %i", "1 2 3 4 ", 0, 0},
      // Loops left open by a routine are dropped by its return; the caller's loop goes on.
      {"int i, j\nfor %i, 1, 2\ngosub *r\nrec %i\nnext\nend\n*r\nfor %j, 1, 9\nfor %j, 1, 9\nreturn", "1 2 ", 0, 0},
      // A loop left by goto stays open.
      {"int i\nfor %i, 1, 3\ngoto *out\nnext\n*out\nrec %i", "1 ", 1, 0},
      // A routine left by goto keeps its frame.
      {"gosub *r\nend\n*r\ngoto *x\n*x\nrec 'x'", "x ", 0, 1},
      // continue that finishes the loop in the first pass skips to its next.
      {"int i\nfor %i, 1, 1 : continue : rec 'no' : next : rec %i", "2 ", 0, 0},
      // next with more statements after it resumes there when the loop ends.
      {"int i\nfor %i, 1, 2\nrec %i\nnext : rec 'end'", "1 2 end ", 0, 0},
      // The most negative step counts down across zero.
      {"int i\nfor %i, 1, -1, -1\nrec %i\nnext", "1 0 -1 ", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.script), c.trace) << c.script;
    EXPECT_EQ(g_forDepth, c.forDepth) << c.script;
    EXPECT_EQ(g_callDepth, c.callDepth) << c.script;
    if (g_forDepth == 0) {
      EXPECT_TRUE(g_forStack.empty()) << c.script;
    }
    if (g_callDepth == 0) {
      EXPECT_TRUE(g_gosubStack.empty() && g_gosubKeyStack.empty()) << c.script;
    }
    EXPECT_EQ(g_skipToNext, 0) << c.script;
  }
}

TEST_F(ControlFlow, ReturnToAMissingLabelKeepsTheFrame) {
  EXPECT_EQ(run("gosub *r\nrec 'back'\nend\n*r\nreturn *missing\nrec 'still'\nreturn"), "still back ");
  EXPECT_EQ(g_callDepth, 0);
}

}  // namespace
