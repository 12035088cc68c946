// The message-line layout: full lines, hanging punctuation, indents, explicit breaks, word
// wrap, waits and resuming, line joins and flags, ruby groups, inline commands, fast-forward,
// and the backlog entry that stops at its end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/crc.h"
#include "script/script.h"
#include "text/backlog.h"
#include "text/message_layout.h"
#include "text_fixture.h"
#include "runtime/dbcs.h"

namespace {

int g_ticks = 0;
void tick(const char*, int) { ++g_ticks; }
// Quitting from inside a line makes layoutMessageLine return 0, which run() reports as "quit".
void quit(const char*, int) { g_quitRequest = 1; }

class MessageLayoutTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    // The text face uses a 26-pixel cell and the ruby face a 13-pixel one; places() divides by 13
    // and 28 on the strength of these sizes.
    ASSERT_EQ(g_messageText.Create(defaultFace(), 26, 0, 64, 0), 1);
    ASSERT_EQ(g_messageRuby.Create(defaultFace(), 13, 0, 64, 0), 1);
    // With fixed pitch, a full-width character takes two half-cells and an ASCII character one, as
    // the places strings expect.
    g_messageText.fixedPitch = 1;
    // The test replaces the forbidden set, so the suite's own set is kept here and put back in
    // TearDown.
    saved_ = g_lineStartForbidden;
    // Only these two may not start a line, which the hanging and two-in-a-row cases depend on.
    g_lineStartForbidden = {0x8141, 0x8142};  // 、。
    registerCommand(g_commandMap, "tick", tick);
    registerCommand(g_commandMap, "quit", quit);
    reset();
  }
  void TearDown() override {
    reset();
    // Cases change the column count, so it is set back to 23 for later tests.
    g_messColumns = 23;
    g_lineStartForbidden = saved_;
    // Takes the two test commands out of the shared map so no other test can reach them.
    g_commandMap.erase(crc32_hash2("tick", 4));
    g_commandMap.erase(crc32_hash2("quit", 4));
    TextTest::TearDown();
  }
  // Clears every piece of layout, wait, join and indent state, so each case starts at the window's
  // first column with an empty backlog.
  static void reset() {
    clearBacklog();
    g_messTextPos = g_penColumn = g_penX = g_messIndent = g_messLineCount = 0;
    g_pendingBreaks = g_pageMessageCount = g_messWait = 0;
    g_messLineJoin = g_messLineFlags = g_messBracketIndent = g_messIndentMode = 0;
    g_jumpMode = 0;
    g_quitRequest = 0;
    g_ticks = 0;
  }
  // Lays a script line out, resuming after each wait; gives the waits as "1,2,".
  static std::string run(const std::string& line, int next = 0, int afterNext = 0) {
    // A line that stops at a wait leaves g_messTextPos past the wait mark, and the next call
    // resumes there; 0 means the line is finished. For example, "あい@うえ\\" stops first with wait 1
    // and then with wait 2 at position 0, giving "1,2,". The guard stops the loop after 16 calls.
    std::string waits;
    int guard = 0;
    do {
      if (!layoutMessageLine(line.c_str(), static_cast<int>(line.size()), next, afterNext)) return waits + "quit";
      if (g_messWait) waits += std::to_string(g_messWait) + ",";
    } while (g_messTextPos != 0 && ++guard < 16);
    return waits;
  }
  // Glyph places as "half-cell column:line" (cell 26, line height 28).
  static std::string places() {
    std::string out;
    for (int i = 0; i < g_messageText.glyphCount; ++i)
      out += std::to_string(g_messageText.pX[i] / 13) + ":" + std::to_string(g_messageText.pY[i] / 28) + " ";
    return out;
  }

 private:
  boost::unordered_flat_set<uint32_t> saved_;
};

// One table row: the script lines to lay out, the window width, and the backlog, places, line
// count, waits, ruby glyph count and tick count expected afterwards.
struct LayoutCase {
  const char* name;
  std::vector<std::string> lines;  // UTF-8 script lines, laid out in turn
  int columns;
  const char* backlog;  // UTF-8, "\f" for line breaks
  const char* places;
  int lineCount;
  const char* waits = "";
  int bracketIndent = 0, indentMode = 0, jump = 0, rubyGlyphs = 0, ticks = 0;
};

TEST_F(MessageLayoutTest, LinesBreaksIndentsWaitsAndRuby) {
  // Columns count full-width cells. The English case holds 10 half-width characters, so "ab cd
  // efg" (9) fits, the blank before "hij" is dropped, and "hij" wraps. In the backlog "\f" marks
  // each break, and a bracket indent adds a full-width space after it.
  const LayoutCase cases[] = {
      {"full line ends without a wrap", {"あいう"}, 3, "あいう\f", "0:0 2:0 4:0 ", 1},
      {"one more character wraps", {"あいうえ"}, 3, "あいう\fえ\f", "0:0 2:0 4:0 0:1 ", 2},
      {"a full stop hangs in the margin", {"あいう。"}, 3, "あいう。\f", "0:0 2:0 4:0 6:0 ", 1},
      {"two forbidden in a row move together", {"あいう、。"}, 3, "あいう\f、。\f", "0:0 2:0 4:0 0:1 2:1 ", 2},
      {"bracket hanging indent", {"「あいうえ"}, 3, "「あい\f　うえ\f　", "0:0 2:0 4:0 2:1 4:1 ", 2, "", 1},
      {"bracket without the indent switch", {"「あいうえ"}, 3, "「あい\fうえ\f", "0:0 2:0 4:0 0:1 2:1 ", 2},
      {"bracket after an inline command", {"[tick]「あいうえ"}, 3, "「あい\f　うえ\f　", "0:0 2:0 4:0 2:1 4:1 ", 2, "",
       1, 0, 0, 0, 1},
      {"indent mode 1 indents the first line", {"あいうえ"}, 3, "　あい\f　うえ\f　", "2:0 4:0 2:1 4:1 ", 2, "", 0, 1},
      {"indent mode 2 indents continuation lines", {"あいうえ"}, 3, "あいう\f　え\f　", "0:0 2:0 4:0 2:1 ", 2, "", 0, 2},
      {"slash outside braces breaks", {"あ/い"}, 10, "あ\fい\f", "0:0 0:1 ", 2},
      {"explicit break keeps the script's indent in the window", {"「あ/　い」"}, 10, "「あ\f　い」\f　",
       "0:0 2:0 0:1 2:1 4:1 ", 2, "", 1},
      {"English word wrap drops the blank", {"ab cd efg hij"}, 5, "ab cd efg\fhij\f",
       "0:0 1:0 2:0 3:0 4:0 5:0 6:0 7:0 8:0 0:1 1:1 2:1 ", 2},
      {"click and page waits", {"あい@うえ\\"}, 10, "あいうえ", "0:0 2:0 4:0 6:0 ", 0, "1,2,"},
      {"lines join into one message", {"あい", "うえ"}, 10, "あい\fうえ\f", "0:0 2:0 0:1 2:1 ", 2},
      {"ruby base laid out, reading above", {"{漢字/かんじ}です"}, 10, "{漢字/かんじ}です\f", "0:0 2:0 4:0 6:0 ", 1,
       "", 0, 0, 0, 3},
      {"fast-forward makes no glyphs", {"{漢字/かんじ}です@"}, 10, "{漢字/かんじ}です", "", 0, "1,", 0, 0, 1},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    g_messageText.Clear();
    g_messageRuby.Clear();
    g_messColumns = c.columns;
    g_messBracketIndent = c.bracketIndent;
    g_messIndentMode = c.indentMode;
    g_jumpMode = c.jump;
    std::string waits;
    // sjis turns the UTF-8 case text into the double-byte encoding that layoutMessageLine reads.
    // All the lines of a case go into backlog entry 0.
    for (const std::string& line : c.lines) waits += run(sjis(line));
    EXPECT_EQ(g_logText[0], sjis(c.backlog));
    EXPECT_EQ(places(), c.places);
    EXPECT_EQ(g_messLineCount, c.lineCount);
    EXPECT_EQ(waits, c.waits);
    EXPECT_EQ(g_messageRuby.glyphCount, c.rubyGlyphs);
    EXPECT_EQ(g_ticks, c.ticks);
  }
}

TEST_F(MessageLayoutTest, MetricsOfAnySizeHoldPositionsWithinRange) {
  // A save or setMessWH may give any window metrics: the places are held at the range's ends.
  const int saved[5] = {g_messFontSize, g_messCharSpacing, g_messGlyphHeight, g_messLineSpacing, g_messColumns};
  // Every metric is as large as it can be, so any sum or product of them would overflow unless it
  // is held.
  g_messFontSize = g_messCharSpacing = g_messGlyphHeight = g_messLineSpacing = INT32_MAX;
  g_messColumns = INT32_MAX;
  g_messageText.Clear();
  g_messIndentMode = 1;  // the first line starts a whole cell in
  run(sjis("あい/う{漢字/かんじ}"));
  // The five glyphs are あ, い, う and the two ruby base characters; the reading goes to
  // g_messageRuby.
  ASSERT_EQ(g_messageText.glyphCount, 5);
  EXPECT_EQ(g_messageText.pX[0], INT32_MAX);
  EXPECT_EQ(g_messageText.pY[0], 0);
  EXPECT_EQ(g_messageText.pY[2], INT32_MAX);
  EXPECT_EQ(g_messLineCount, 2);
  // The metrics are global, so the values saved at the start are put back.
  g_messFontSize = saved[0], g_messCharSpacing = saved[1], g_messGlyphHeight = saved[2];
  g_messLineSpacing = saved[3], g_messColumns = saved[4];
}

TEST_F(MessageLayoutTest, WaitsResumeAndCompleteTheMessage) {
  g_messColumns = 10;
  // "一行目の文章" is six characters (12 bytes), so the "@" is byte 12 and the line resumes at byte 13.
  const std::string line = sjis("一行目の文章@続きの文章\\");
  ASSERT_EQ(layoutMessageLine(line.c_str(), static_cast<int>(line.size()), 0, 0), 1);
  EXPECT_EQ(g_messWait, 1);
  EXPECT_EQ(g_messTextPos, 13);  // after the "@"
  EXPECT_EQ(g_pageMessageCount, 0);
  // Six full-width characters put the pen at half-column 12.
  EXPECT_EQ(g_penColumn, 12);
  ASSERT_EQ(layoutMessageLine(line.c_str(), static_cast<int>(line.size()), 0, 0), 1);
  // The second call resumes after the "@" and stops at the page wait. That closes the message, so
  // the position and pen go back to 0 and the page message count becomes 1.
  EXPECT_EQ(g_messWait, 2);
  EXPECT_EQ(g_messTextPos, 0);
  EXPECT_EQ(g_pageMessageCount, 1);
  EXPECT_EQ(g_penColumn, 0);
  EXPECT_EQ(g_logText[0], sjis("一行目の文章続きの文\f章"));
  EXPECT_EQ(g_logLineCounts[0], 2);  // wrapped once at 20 columns
}

TEST_F(MessageLayoutTest, LineFlagsChooseTheWaitAtTheLastLine) {
  g_messColumns = 10;
  const std::string line = sjis("あ");
  const struct {
    int join, flags, next, afterNext, wait;
  } cases[] = {
      {0, 0, 0, 0, 0}, {1, 0, 0, 0, 1}, {0, 2, 0, 0, 2}, {0, 2, 3, 0, 0}, {0, 4, 0, 5, 1}, {0, 4, 0, 0, 2}, {1, 4, 3, 0, 1},
  };
  for (const auto& c : cases) {
    reset();
    g_messLineJoin = c.join;
    g_messLineFlags = c.flags;
    layoutMessageLine(line.c_str(), static_cast<int>(line.size()), c.next, c.afterNext);
    EXPECT_EQ(g_messWait, c.wait) << c.join << " " << c.flags << " " << c.next << " " << c.afterNext;
  }
}

TEST_F(MessageLayoutTest, InlineQuitStopsTheLayout) {
  g_messColumns = 10;
  EXPECT_EQ(run(sjis("あ[quit]い")), "quit");
  // Only the glyph before the command is laid out, and the backlog stops at the same point.
  EXPECT_EQ(g_messageText.glyphCount, 1);
  EXPECT_EQ(g_logText[0], sjis("あ"));
}

TEST_F(MessageLayoutTest, BacklogStopsAtItsEndOnACharacterBoundaryAndTheLayoutGoesOn) {
  g_jumpMode = 1;
  std::string line;
  // The leading space that run() adds makes each later line join the same backlog entry. Six lines
  // of 201 bytes are more than kLogTextBytes can hold.
  for (int i = 0; i < 100; ++i) line += sjis("あ");  // 200 bytes a line, joined five times
  for (int i = 0; i < 6; ++i) run(" " + line);
  const size_t stored = std::strlen(g_logText[0]);
  EXPECT_LT(stored, static_cast<size_t>(kLogTextBytes));
  // The stored text stops fewer than 4 bytes short of the buffer size, so it is cut only as far as
  // needed.
  EXPECT_GT(stored, static_cast<size_t>(kLogTextBytes - 4));
  size_t i = 0;
  while (i < stored) i += isLeadByte(static_cast<unsigned char>(g_logText[0][i])) ? 2 : 1;
  EXPECT_EQ(i, stored);  // no half character at the end
  EXPECT_GT(g_messLineCount, 20);  // the window layout went on past the backlog's end
  // An unclosed ruby group is reported and the layout result stands.
  reset();
  // No wait is produced and the line still counts, even though the closing brace is missing.
  EXPECT_EQ(run(sjis("{漢字/かんじ")), "");
  EXPECT_EQ(g_messLineCount, 1);
}

}  // namespace
