// The line loop in-process: statement order, position moves made by commands, the skip of
// a broken for loop, level switches, quits and inline commands. The commands here are
// stand-ins that move the position the way the control-flow commands do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fstream>
#include <iterator>

#include "runtime/convert.h"
#include "runtime/crc.h"
#include "runtime/paths.h"
#include "script/archive/archive_writer.h"
#include "script/script_internals.h"
#include "script/core/script_cp932.h"

namespace {

std::string g_loopTrace;

void tokenizeInto(std::vector<ScriptLine>& lines, const std::string& text) {
  lines.clear();
  tokenizeScriptText(text.data(), static_cast<int>(text.size()), lines);
}

void recordLine(const char* text, int length) { g_loopTrace += std::string(text, length) + ";"; }
// Continues at line number N (counted from 1), as goto does.
void jump(const char* text, int) {
  g_currentLine = std::atoi(text) - 2;
  g_tokenIndex = 0;
  g_jumpFlag = 1;
}
// Skips the rest of the line, as a false if does.
void skipLine(const char*, int) {
  g_tokenIndex = 0;
  g_jumpFlag = 1;
}
void brk(const char*, int) { g_skipToNext = 1; }
void forCommand(const char*, int) { g_loopTrace += "for;"; }
void next(const char*, int) {
  g_loopTrace += g_skipToNext ? "next ends skip;" : "next;";
  g_skipToNext = 0;
}
void quit(const char*, int) { g_quitRequest = 1; }
// Continues at line 3 with the routine *sub called first, as restoring a saved state does.
void restore(const char*, int) {
  g_currentLine = 1;
  g_tokenIndex = 0;
  g_jumpFlag = 1;
  g_pendingLabel = crc32_hash("sub");
  requestScriptSwitch(g_startScriptKey);
}
// Continues at the first line of the script named by the argument (as a jump to a label there).
void toScript(const char* text, int) {
  g_currentLine = -1;
  g_tokenIndex = 0;
  g_jumpFlag = 1;
  requestScriptSwitch(crc64_hash(text + 1));
}
void toStartLine2(const char*, int) {
  g_currentLine = 0;
  g_tokenIndex = 0;
  g_jumpFlag = 1;
  requestScriptSwitch(g_startScriptKey);
}
// Continues at the first line of script/1.txt.
void toSecond(const char*, int) {
  g_currentLine = -1;
  g_tokenIndex = 0;
  g_jumpFlag = 1;
  requestScriptSwitch(g_secondScriptKey);
}

class LineLoop : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/line_loop_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s/", pattern);
    saved_ = g_commandMap;
    for (const auto& c : kCommands) registerCommand(g_commandMap, c.name, c.handler);
    g_startScriptKey = crc64_hash("script/0.txt");
    g_secondScriptKey = crc64_hash("script/1.txt");
    reset();
  }
  void TearDown() override {
    reset();
    g_commandMap = saved_;
    g_dataFolder[0] = 0;
    std::filesystem::remove_all(folder_);
  }
  static void reset() {
    g_loopTrace.clear();
    for (auto& level : g_scriptLevels) level.clear();
    g_currentLevel = g_currentLine = g_tokenIndex = g_tokenCount = 0;
    g_jumpFlag = g_levelSwitch = g_skipToNext = g_quitRequest = 0;
    g_currentScriptKey = 0;
    g_currentScriptName[0] = 0;
    g_scriptFileIndex.clear();
    g_scriptIndexPresent = 0;
    g_labelMap.clear();
    g_scriptNames.clear();
    g_loadedScripts.clear();
    g_pendingLabel = 0;
    g_preMessGosub = 0;
    g_preparedMessageLine = -1;
    clearSubroutineState();
  }
  // Tokenizes the script as level 0 with its labels.
  std::string runWithLabels(const std::string& script) {
    tokenizeInto(g_scriptLevels[0], script);
    scanLabels(g_startScriptKey, g_scriptLevels[0], g_labelMap, g_scriptNames, g_loadedScripts[g_startScriptKey]);
    runLineLoop();
    return g_loopTrace;
  }
  std::string run(const std::string& script) {
    tokenizeInto(g_scriptLevels[0], script);
    runLineLoop();
    return g_loopTrace;
  }
  struct Command {
    const char* name;
    CommandHandler handler;
  };
  static constexpr Command kCommands[] = {{"rec", recordLine}, {"jump", jump}, {"skipLine", skipLine},
                                          {"brk", brk}, {"for", forCommand}, {"next", next},
                                          {"quit", quit}, {"toSecond", toSecond},
                                          {"toScript", toScript}, {"toStartLine2", toStartLine2},
                                          {"restore", restore}, {"gosub", handleGosub},
                                          {"return", handleReturn}};
  CommandMap saved_;
  std::string folder_;
};

TEST_F(LineLoop, StatementsRunInOrderAndOtherLinesArePassedOver) {
  EXPECT_EQ(run("rec 1:rec 2\n\n*label\n\x81\x75message\nrec 3 // comment\n"), " 1; 2; 3;");
}

TEST_F(LineLoop, CommandsMoveThePosition) {
  EXPECT_EQ(run("rec a:jump 4:rec skipped\nrec b\nquit\nrec c:jump 2\n"), " a; c; b;");
  reset();
  EXPECT_EQ(run("rec a:skipLine:rec skipped\nrec b\n"), " a; b;");
}

TEST_F(LineLoop, QuitStopsAfterTheStatement) {
  EXPECT_EQ(run("rec a:quit:rec b\nrec c\n"), " a;");
  EXPECT_EQ(g_quitRequest, 1);
}

TEST_F(LineLoop, BrokenLoopSkipsToItsOwnNext) {
  // Inner loops met while skipping are counted; only the matching next ends the skip.
  EXPECT_EQ(run("brk:rec x\nfor\nrec y\nnext\nrec z\nnext\nrec after\n"), "next ends skip; after;");
}

TEST_F(LineLoop, LevelSwitchContinuesInTheOtherLevel) {
  tokenizeInto(g_scriptLevels[1], "rec second\n");
  EXPECT_EQ(run("rec first:toSecond:rec skipped\nrec not reached\n"), " first; second;");
  EXPECT_EQ(g_currentLevel, 1);
}

TEST_F(LineLoop, SwitchLoadsANewScriptIntoLevelTwo) {
  std::snprintf(g_gameFolder, sizeof g_gameFolder, "%s/", folder_.c_str());
  std::ofstream(folder_ + "/scripC.dat", std::ios::binary)
      << buildScriptArchive({{"script/0.txt", "rec zero:toScript a.txt\nrec back:quit\n"},
                             {"a.txt", "rec a:toScript b.txt\n"},
                             {"b.txt", "rec b:toStartLine2\n"}});
  ASSERT_EQ(loadScriptArchives(1), 1);
  ASSERT_EQ(readScript(g_startScriptKey, g_scriptLevels[0]), 1);
  runLineLoop();  // 0.txt -> a.txt -> b.txt (replacing a.txt in level 2) -> line 2 of 0.txt
  g_gameFolder[0] = 0;
  EXPECT_EQ(g_loopTrace, " zero; a; b; back;");
  EXPECT_EQ(g_currentLevel, 0);
  EXPECT_EQ(g_currentScriptKey, crc64_hash("b.txt"));
  EXPECT_EQ(std::string(g_currentScriptName), ulltos32(crc64_hash("b.txt")));
  EXPECT_EQ(g_scriptLevels[2].size(), 1u);
}

TEST_F(LineLoop, UnknownCommandIsReportedAndTheLineGoesOn) {
  EXPECT_EQ(run("rec a:nothing 1:rec b\n"), " a; b;");
  std::ifstream in(folder_ + "/Information.txt", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("script/0.txt[1] nothing\r\n"), std::string::npos) << log;
}

TEST_F(LineLoop, SwitchToAScriptNeverLoadedIsRefused) {
  requestScriptSwitch(crc64_hash("script/none.txt"));
  EXPECT_EQ(g_levelSwitch, 0);
  requestScriptSwitch(g_startScriptKey);
  EXPECT_EQ(g_levelSwitch, 1);
}

TEST_F(LineLoop, InlineCommands) {
  const struct {
    std::string text;
    int position;   // where "[" stands
    int result;
    int after;      // position afterwards
    std::string trace;
  } cases[] = {
      {"ab[rec x,y]cd", 2, 1, 10, " x,y;"},
      {"[rec \x81]]x", 0, 1, 7, " \x81];"},  // "]" as a second byte does not close
      {"[rec open", 0, 1, 10, " open;"},     // no "]": up to the end
      {"[nothing arg]", 0, 1, 8, ""},         // unknown: reported, position after the name
      {"[quit]rest", 0, 0, 0, ""},
      {"[rec " + std::string(200, 'a') + "]", 0, 1, 205, " " + std::string(126, 'a') + ";"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    g_loopTrace.clear();
    g_quitRequest = 0;
    int position = c.position;
    EXPECT_EQ(runInlineCommand(c.text.c_str(), position, static_cast<int>(c.text.size())), c.result);
    if (c.result) {
      EXPECT_EQ(position, c.after);
    }
    EXPECT_EQ(g_loopTrace, c.trace);
  }
}

}  // namespace

namespace {

TEST_F(LineLoop, PendingLabelIsCalledAfterTheLevelSwitch) {
  EXPECT_EQ(runWithLabels("restore\nrec skipped\nrec c\nquit\n*sub\nrec s\nreturn\n"), " s; c;");
  EXPECT_EQ(g_pendingLabel, 0u);
  EXPECT_EQ(g_callDepth, 0);
}

TEST_F(LineLoop, GosubInMidLineReturnsToTheNextStatement) {
  EXPECT_EQ(runWithLabels("rec a:gosub *sub:rec b\nrec c:gosub *sub\nrec d\nquit\n*sub\nrec s\nreturn\n"),
            " a; s; b; c; s; d;");
}

}  // namespace
