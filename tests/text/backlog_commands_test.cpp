// The page and backlog commands through the command table: the ring after 200 clearMess,
// keep, ages, setLog appending, names cut at their field, getTag's parts, and the page
// commands' counters.
#include <gtest/gtest.h>

#include <string>

#include "script/command_fixture.h"
#include "script/core/reading_modes.h"
#include "text_fixture.h"

namespace {

// Each test starts with a 26-pixel message text object, a 13-pixel ruby object, an empty backlog
// and a zeroed page cursor. The globals outlive a test, so they are reset at both ends.
class BacklogCommandsTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    // Create returns 1 on success. The pen positions asserted below follow from this size, 13
    // pixels a column: indent 2 gives x 26, and column 4 gives x 52.
    ASSERT_EQ(g_messageText.Create(defaultFace(), 26, 0, 64, 0), 1);
    ASSERT_EQ(g_messageRuby.Create(defaultFace(), 13, 0, 64, 0), 1);
    reset();
  }
  void TearDown() override {
    reset();
    // Drops the $ and % variables the helpers write, so a later test cannot read a stale $9 or %9.
    clearScriptVariables();
    TextTest::TearDown();
  }
  static void reset() {
    clearBacklog();
    g_messTextPos = g_penColumn = g_penX = g_messIndent = g_messLineCount = 0;
    g_pendingBreaks = g_pageMessageCount = g_messWait = 0;
    g_messLineFlags = 0;
  }
  // The command's last argument receives the result in $9, which is then read back. The
  // dereference needs the variable to exist after the command.
  static std::string text(const char* name, const std::string& args) {
    runCommand(name, args + ", $9");
    return *parseStringVariable("$9", 2);
  }
  static int number(const char* name, const std::string& args) {
    // With no arguments, %9 is the only argument, so number("getPage", "") runs getPage with "%9"
    // rather than ", %9".
    runCommand(name, args.empty() ? "%9" : args + ", %9");
    return *parseIntVariable("%9", 2);
  }
};

// Each clearMess 0 closes the current entry and advances the index modulo 200. After 200 closes
// the index is back at 0, and the count stops at 200.
TEST_F(BacklogCommandsTest, RingOf200Entries) {
  for (int i = 0; i < 200; ++i) {
    // A character is written first so that no entry closed here is empty.
    g_logText[g_logIndex][0] = 'x';
    runCommand("clearMess", "0");
  }
  EXPECT_EQ(g_logIndex, 0);
  EXPECT_EQ(number("getLogCount", ""), 200);
  // keep: the same entry, its text and name emptied, the count still at its cap.
  g_logIndex = 7;
  std::snprintf(g_logText[7], kLogTextBytes, "abc");
  std::snprintf(g_logName[7], kLogNameBytes, "who");
  runCommand("clearMess", "1");
  EXPECT_EQ(g_logIndex, 7);
  EXPECT_EQ(g_logText[7][0], 0);
  EXPECT_EQ(g_logName[7][0], 0);
  EXPECT_EQ(g_logCount, 200);
}

// Ages count back from g_logIndex, which is 0 here, so age 1 wraps to entry 199. Ages 200 and -1
// fall outside the ring and read as empty text and zero counts.
TEST_F(BacklogCommandsTest, EntriesByAge) {
  std::snprintf(g_logText[0], kLogTextBytes, "now");
  std::snprintf(g_logText[199], kLogTextBytes, "before");
  g_logLineCounts[199] = 3;
  g_logSaveFlags[199] = 1;
  const struct {
    int age;
    const char* text;
    int lines, saveFlag;
  } cases[] = {{0, "now", 0, 0}, {1, "before", 3, 1}, {200, "", 0, 0}, {-1, "", 0, 0}};
  for (const auto& c : cases) {
    const std::string age = std::to_string(c.age);
    EXPECT_EQ(text("getLog", age), c.text) << c.age;
    EXPECT_EQ(number("getLogLine", age), c.lines) << c.age;
    EXPECT_EQ(number("getSaveLog", age), c.saveFlag) << c.age;
  }
}

// The second argument becomes the entry's line count, and mode 1 appends at g_logTextPos, so "abc"
// then "def" gives "abcdef" at position 6. Mode 2 replaces the text and leaves the save flag at 0.
TEST_F(BacklogCommandsTest, SetLogReplacesOrAppendsAndStopsAtTheEntryEnd) {
  runCommand("setLog", "\"abc\", 2, 0");
  runCommand("setLog", "\"def\", 3, 1");
  EXPECT_EQ(std::string(g_logText[0]), "abcdef");
  EXPECT_EQ(g_logTextPos, 6);
  EXPECT_EQ(g_logLineCounts[0], 3);
  runCommand("setLog", "\"xy\", 1, 2");
  EXPECT_EQ(std::string(g_logText[0]), "xy");
  EXPECT_EQ(g_logSaveFlags[0], 0);
  std::string longText;
  for (int i = 0; i < 600; ++i) longText += "あ";
  // 600 two-byte characters make 1200 bytes. The entry stops at 1022 bytes, 511 whole characters,
  // so no character is split.
  runCommand("setLog", "\"" + sjis(longText) + "\", 1, 0");
  EXPECT_EQ(g_logTextPos, 1022);
  EXPECT_EQ(std::string(g_logText[0]).size(), 1022u);
}

TEST_F(BacklogCommandsTest, SpeakerNameParts) {
  // The name holds the speaker and, after the comma, a second part. getTag hands them out in
  // order, and a part with no value takes its default.
  runCommand("setTagLog", "\"" + sjis("アリス,笑顔") + "\"");
  runCommand("getTag", "$1, $2, $3=\"none\"");
  EXPECT_EQ(*parseStringVariable("$1", 2), sjis("アリス"));
  EXPECT_EQ(*parseStringVariable("$2", 2), sjis("笑顔"));
  EXPECT_EQ(*parseStringVariable("$3", 2), "none");
  runCommand("clearMess", "0");
  runCommand("getTag", "$1=\"d1\", $2=\"d2\"");  // an empty name: the defaults
  EXPECT_EQ(*parseStringVariable("$1", 2), "d1");
  EXPECT_EQ(*parseStringVariable("$2", 2), "d2");
  // Age 1 reaches back to the entry closed above, whose name was kept.
  runCommand("getTagLog", "1, $4, $5");
  EXPECT_EQ(*parseStringVariable("$4", 2), sjis("アリス"));
  EXPECT_EQ(*parseStringVariable("$5", 2), sjis("笑顔"));
  std::string longName;
  for (int i = 0; i < 200; ++i) longName += "名";
  // 200 characters make 400 bytes; the name is cut at 254 bytes, 127 whole characters.
  runCommand("setTagLog", "\"" + sjis(longName) + "\"");
  EXPECT_EQ(g_logNameLength, 254);
}

TEST_F(BacklogCommandsTest, PageCommands) {
  const std::string line = sjis("一二@三四\\");
  layoutMessageLine(line.c_str(), static_cast<int>(line.size()), 0, 0);
  EXPECT_EQ(number("getPage", ""), 0);
  runCommand("clearMess2", "0");  // a click wait: the page stays
  EXPECT_EQ(g_logIndex, 0);
  // Only the two characters before the @ are on the page.
  EXPECT_EQ(g_messageText.glyphCount, 2);
  layoutMessageLine(line.c_str(), static_cast<int>(line.size()), 0, 0);
  EXPECT_EQ(number("getPage", ""), 1);
  runCommand("clearMess2", "0");  // a page wait closes the entry and clears the page
  EXPECT_EQ(g_logIndex, 1);
  EXPECT_EQ(g_logCount, 2);
  EXPECT_EQ(g_messageText.glyphCount, 0);
  // The closed entry holds all four characters, without the wait marks.
  EXPECT_EQ(std::string(g_logText[0]), sjis("一二三四"));
  EXPECT_EQ(number("getPage", ""), 0);
  // formatMess empties the whole backlog, leaving index 0, a single entry and no text.
  runCommand("formatMess", "");
  EXPECT_EQ(g_logIndex, 0);
  EXPECT_EQ(g_logCount, 1);
  EXPECT_EQ(g_logText[0][0], 0);
}

TEST_F(BacklogCommandsTest, LineBreakCommandsAndPenColumn) {
  g_messIndent = 2;
  runCommand("n", "");
  // The break writes a form feed, then one full-width space (0x81 0x40) for the indent.
  EXPECT_EQ(std::string(g_logText[0]), "\f\x81\x40");
  EXPECT_EQ(g_penColumn, 2);
  EXPECT_EQ(g_penX, 26);
  // i 4 moves the pen to column 4 (x 52) but keeps the indent of 2; i 0 sets the indent to 0.
  runCommand("i", "4");
  EXPECT_EQ(g_penX, 52);
  EXPECT_EQ(g_messIndent, 2);
  runCommand("i", "0");
  EXPECT_EQ(g_messIndent, 0);
}

TEST_F(BacklogCommandsTest, ResetMessLaysTheEntryOutAgain) {
  const std::string line = sjis("一二三");
  layoutMessageLine(line.c_str(), static_cast<int>(line.size()), 0, 0);
  // The page is cleared but the entry still holds the three characters, which resetMess lays out
  // again, all shown at once.
  g_messageText.Clear();
  runCommand("resetMess", "");
  EXPECT_EQ(g_messageText.glyphCount, 3);
  EXPECT_EQ(g_messageText.shown, 3);
  clearBacklog();
  runCommand("resetMess", "");  // an empty entry only clears the page
  EXPECT_EQ(g_messageText.glyphCount, 0);
  EXPECT_EQ(g_logTextPos, 0);
}

}  // namespace
