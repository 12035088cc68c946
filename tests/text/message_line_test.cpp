// The line loop with the message-line step installed: speaker names (inline and alone on
// their line), the routines before and after a message, resuming a line after a wait, and
// the already-read rules with the origin each message leaves in the backlog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/crc.h"
#include "settings/settings.h"
#include "runtime/paths.h"
#include "script/command_fixture.h"
#include "script/core/reading_modes.h"
#include "text/message_line.h"
#include "text_fixture.h"

namespace {

std::string g_lineTrace;
// A command gets the text after its name, so "rec a" records " a;" with the leading blank.
void recordLine(const char* text, int length) { g_lineTrace += std::string(text, length) + ";"; }
// Each script ends with "quit", which sets the request that stops runLineLoop.
void quitLine(const char*, int) { g_quitRequest = 1; }

class MessageLineTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    ASSERT_EQ(g_messageText.Create(defaultFace(), 26, 0, 256, 0), 1);
    ASSERT_EQ(g_messageRuby.Create(defaultFace(), 13, 0, 64, 0), 1);
    registerAllCommands();
    registerCommand(g_commandMap, "rec", recordLine);
    registerCommand(g_commandMap, "quit", quitLine);
    // Installs runMessageLine as the step that runLineLoop uses for text lines. TearDown puts the
    // default hooks back.
    g_messageLineHooks.runMessageLine = runMessageLine;
    // run() scans labels under this key, so every test script counts as "script/0.txt".
    g_startScriptKey = crc64_hash("script/0.txt");
    // Each process gets its own data folder, so reports() reads only the Information.txt that this
    // test writes there.
    folder_ = std::filesystem::temp_directory_path() / ("message_line_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s/", folder_.c_str());
    reset();
  }
  void TearDown() override {
    reset();
    g_messageLineHooks = kDefaultMessageLineHooks;
    g_commandMap.erase(crc32_hash("rec"));
    g_commandMap.erase(crc32_hash("quit"));
    // Clears the data folder path before the folder itself is deleted.
    g_dataFolder[0] = 0;
    std::filesystem::remove_all(folder_);
    TextTest::TearDown();
  }
  static void reset() {
    g_lineTrace.clear();
    for (auto& level : g_scriptLevels) level.clear();
    g_currentLevel = g_currentLine = g_tokenIndex = g_tokenCount = 0;
    g_jumpFlag = g_levelSwitch = g_skipToNext = g_quitRequest = 0;
    g_labelMap.clear();
    g_loadedScripts.clear();
    g_currentReadState = nullptr;  // it pointed into the maps just freed
    g_preMessGosub = g_sufMessGosub = 0;
    // -1 means no message is prepared; PreRoutineRunsOnceBeforeEachNewMessage expects it to be
    // back at -1 when the run ends.
    g_preparedMessageLine = -1;
    clearSubroutineState();
    clearBacklog();
    g_messageText.Clear();
    g_messTextPos = g_penColumn = g_penX = g_messIndent = g_messLineCount = 0;
    g_pendingBreaks = g_pageMessageCount = g_messWait = 0;
    g_skipMode = g_skipping = g_autoMode = g_modeChange = g_alreadyRead = 0;
    g_alreadyReadSkip = g_alreadyReadAutoSkip = 0;
  }
  // Runs the script (UTF-8) as level 0 with its labels and read-state blocks.
  std::string run(const std::string& script) {
    // The script is converted, tokenized into level 0 and scanned for labels, and then it runs
    // until a quit request. The returned trace is every "rec" call in order.
    const std::string bytes = sjis(script);
    tokenizeScriptText(bytes.data(), static_cast<int>(bytes.size()), g_scriptLevels[0]);
    scanLabels(g_startScriptKey, g_scriptLevels[0], g_labelMap, g_scriptNames, g_loadedScripts[g_startScriptKey]);
    runLineLoop();
    return g_lineTrace;
  }
  std::string reports() const {
    // Reads the whole report file as bytes; a missing file gives an empty string.
    std::ifstream in(folder_ / "Information.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::path folder_;
};

TEST_F(MessageLineTest, SpeakerNamesInlineAndAloneOnTheirLine) {
  const struct {
    const char* script;
    const char* name;
    const char* text;
    int startLine;
  } cases[] = {
      {"【アリス】こんにちは\n\nquit\n", "アリス", "こんにちは\f", 0},
      {"rec a\n【アリス】\nこんにちは\n\nquit\n", "アリス", "こんにちは\f", 1},
      // No closing bracket: no name, and the text is the next line.
      {"【アリス\n続き\n\nquit\n", "", "続き\f", 0},
      {"ただの文\n\nquit\n", "", "ただの文\f", 0},
  };
  for (const auto& c : cases) {
    reset();
    run(c.script);
    EXPECT_EQ(g_logName[0], sjis(c.name)) << c.script;
    // The name length is in bytes of the double-byte encoding, not in characters.
    EXPECT_EQ(g_logNameLength, static_cast<int>(sjis(c.name).size())) << c.script;
    EXPECT_EQ(g_logText[0], sjis(c.text)) << c.script;
    EXPECT_EQ(g_logLine[0], c.startLine) << c.script;
    // The expected glyph count is the text without its trailing "\f", two bytes per glyph; for
    // example, "こんにちは\f" is 11 bytes and gives 5 glyphs.
    EXPECT_EQ(g_messageText.glyphCount, static_cast<int>(sjis(c.text).size() - 1) / 2) << c.script;
  }
}

TEST_F(MessageLineTest, AfterRoutineRunsAtEachWaitAndTheLineResumes) {
  g_sufMessGosub = crc32_hash("suf");
  // The after routine runs once at the "@" wait and once at the page wait, and each run records "
  // s;" before returning to the line. The page wait leaves no "\f" in the backlog.
  EXPECT_EQ(run("一行目@二行目\\\n\nrec end\nquit\n*suf\nrec s\nreturn\n"), " s; s; end;");
  EXPECT_EQ(g_logText[0], sjis("一行目二行目"));
  EXPECT_EQ(g_messageText.glyphCount, 6);
  EXPECT_EQ(g_messWait, 2);
  // Both gosubs returned, so no call frame is left.
  EXPECT_EQ(g_callDepth, 0);
}

TEST_F(MessageLineTest, PreRoutineRunsOnceBeforeEachNewMessage) {
  g_preMessGosub = crc32_hash("pre");
  // The second line continues the first message (its entry is not empty), the third
  // follows clearMess and is a new message.
  EXPECT_EQ(run("rec a\n【アリス】一\n二\n\nclearMess\n三\n\nrec b\nquit\n*pre\nrec p\nreturn\n"),
            " a; p; p; b;");
  EXPECT_EQ(g_callDepth, 0);
  EXPECT_EQ(g_preparedMessageLine, -1);
  EXPECT_EQ(g_logName[0], sjis("アリス"));
  EXPECT_EQ(g_logText[0], sjis("一\f二\f"));
  EXPECT_EQ(g_logText[1], sjis("三\f"));
}

TEST_F(MessageLineTest, AlreadyReadRules) {
  const struct {
    uint32_t flag;
    int skipMode, autoMode, readSkip, autoSkip;
    int wantRead, wantSkipMode, wantModeChange, wantAutoSkip;
  } cases[] = {
      {0, 1, 0, 0, 0, 0, 0, 0x21, 0},  // unread text stops skip mode
      {0, 1, 0, 1, 0, 0, 1, 0, 0},     // unless skipping unread text is allowed
      {0, 1, 0, 1, 3, 0, 0, 0x21, 1},  // skip started by itself stops at unread text
      {1, 0, 0, 0, 1, 1, 1, 3, 3},     // read text starts skip mode by itself
      {1, 0, 1, 0, 1, 1, 0, 0, 1},     // not while auto mode is on
      {1, 0, 0, 0, 0, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    reset();
    ReadBlockMap map{{7, c.flag}};
    g_skipMode = g_skipping = c.skipMode;
    g_autoMode = c.autoMode;
    g_alreadyReadSkip = c.readSkip;
    g_alreadyReadAutoSkip = c.autoSkip;
    // The origin of the message goes into entry 5, which the last four checks read.
    g_logIndex = 5;
    g_currentScriptKey = 0x1234;
    g_currentLevel = 2;  // the entry records the key of the script that runs
    g_saveStackDepth = 2;
    markAlreadyRead(7, map);
    // In every case the block ends up marked as read, whatever its flag was before.
    EXPECT_EQ(map[7], 1u);
    EXPECT_EQ(g_alreadyRead, c.wantRead);
    EXPECT_EQ(g_skipMode, c.wantSkipMode);
    EXPECT_EQ(g_modeChange, c.wantModeChange);
    EXPECT_EQ(g_alreadyReadAutoSkip, c.wantAutoSkip);
    EXPECT_EQ(g_logScript[5], 0x1234u);
    EXPECT_EQ(g_logLine[5], 7);
    EXPECT_EQ(g_logSaveDepth[5], 2);
    EXPECT_EQ(g_logSaveFlags[5], 1);
  }
  // These globals are not cleared by reset(), so they are set back by hand.
  g_saveStackDepth = 0;
  g_currentLevel = 0;
}

TEST_F(MessageLineTest, JumpsEndAtUnreadTextOrAtTheirTarget) {
  // In the cases with a target, a target key equal to this one is in the running script; any other
  // key is in a different script.
  const uint64_t here = crc64_hash("script/3.txt");
  const struct {
    const char* what;
    int jumpMode;
    uint64_t target;  // 0: a jump without a target
    int32_t targetLine;
    uint32_t flag;
    int skipMode;
    int wantJump;
    uint32_t wantFlag;
    int wantRead, wantModeChange;
  } cases[] = {
      {"read text: the jump runs on", 1, 0, 0, 1, 0, 1, 1, 1, 0},
      {"unread text ends the jump", 1, 0, 0, 0, 0, 0, 1, 0, 0x41},
      {"and skip mode with it", 1, 0, 0, 0, 1, 0, 1, 0, 0x41},
      {"a target not reached: unread text is passed unmarked", 4, here, 10, 0, 0, 4, 0, 7, 0},
      {"a target in another script", 4, crc64_hash("script/4.txt"), 9, 0, 0, 4, 0, 7, 0},
      {"the target line ends it, still unmarked", 4, here, 9, 0, 0, 0, 0, 0, 0x41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    g_currentScriptKey = here;
    g_currentLevel = 2;
    g_jumpMode = c.jumpMode;
    // Only jump mode 4 uses a target; in the other cases any target left from an earlier case is
    // removed.
    if (c.jumpMode == 4) setJumpTarget(c.target, c.targetLine);
    else clearJumpTarget();
    g_skipMode = g_skipping = c.skipMode;
    // When a jump runs past unread text, it leaves the already-read state at this 7 and leaves the
    // flag at 0.
    g_alreadyRead = 7;
    ReadBlockMap map{{9, c.flag}};
    markAlreadyRead(9, map);
    EXPECT_EQ(g_jumpMode, c.wantJump);
    EXPECT_EQ(map[9], c.wantFlag);
    EXPECT_EQ(g_alreadyRead, c.wantRead);
    EXPECT_EQ(g_modeChange, c.wantModeChange);
    // Skip mode is off after every case, whether or not it was on before.
    EXPECT_EQ(g_skipMode, 0);
    // The target stays set only while the jump is still running in mode 4.
    EXPECT_EQ(g_jumpTargetSet, c.wantJump == 4);
    EXPECT_EQ(g_logLine[0], 9);
  }
  g_jumpMode = 0;
  clearJumpTarget();
  g_currentScriptKey = 0;
  g_currentLevel = 0;
  // Set back with the other globals that reset() leaves alone.
  g_messWindowVisible = 0;
}

TEST_F(MessageLineTest, LineOutsideEveryBlockIsReportedAndStillRecorded) {
  ReadBlockMap map{{0, 0}, {4, 0}};
  markAlreadyRead(2, map);
  EXPECT_NE(reports().find(sjis("既読チェックミス 2/2")), std::string::npos) << reports();
  // The missing block is reported but not added to the map, and the line's origin is still
  // recorded.
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(g_logLine[0], 2);
}

TEST_F(MessageLineTest, NameOfMoreThan255BytesIsCutOnACharacterBoundary) {
  std::string name;
  // 130 characters make a 260-byte name. Keeping 255 bytes would split a character, so 254 are
  // kept.
  for (int i = 0; i < 130; ++i) name += "あ";
  run("【" + name + "】本文\n\nquit\n");
  EXPECT_EQ(g_logNameLength, 254);
  EXPECT_EQ(std::string(g_logName[0]).size(), 254u);
  EXPECT_EQ(g_logText[0], sjis("本文\f"));
}

}  // namespace
