// Typing-out on the test clock: the reveal at the text speed, the hold after a full stop,
// the fade-in, already-read and skipping, the typing base across a click wait, and that a
// step touches no glyph before its fade start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings.h"
#include "platform/clock.h"
#include "script/command_fixture.h"
#include "script/core/reading_modes.h"
#include "script/script.h"
#include "text_fixture.h"

namespace {

// Every reveal step below is timed as an offset from this start, which both the test clock and
// startReveal receive.
constexpr uint32_t kStart = 10000;

// Each test gets a 26 px message text and a 13 px ruby object, both with room for 64 glyphs, and
// the clock frozen at kStart.
class TypingTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    ASSERT_EQ(g_messageText.Create(defaultFace(), 26, 0, 64, 0), 1);
    ASSERT_EQ(g_messageRuby.Create(defaultFace(), 13, 0, 64, 0), 1);
    // TearDown restores these four settings by index, so this order must match the order used
    // there.
    saved_ = {g_curTextSpeed, g_pointWait, g_messageFade, g_alreadyReadMoment};
    // At speed 20 one glyph appears every 20 ms: after 200 ms, 200 / 20 = 10 glyphs are shown.
    g_curTextSpeed = 20;
    g_pointWait = 0;
    g_messageFade = 0;
    g_alreadyReadMoment = 0;
    clockUseTestTime(true, kStart);
    reset();
  }
  void TearDown() override {
    clockUseTestTime(false);
    g_curTextSpeed = saved_[0], g_pointWait = saved_[1], g_messageFade = saved_[2], g_alreadyReadMoment = saved_[3];
    reset();
    TextTest::TearDown();
  }
  // Clears the backlog and the pen, line and wait state, so the next layOut starts a fresh message
  // at column 0 with 23 columns.
  static void reset() {
    clearBacklog();
    g_messTextPos = g_penColumn = g_penX = g_messIndent = g_messLineCount = 0;
    g_pendingBreaks = g_pageMessageCount = g_messWait = 0;
    g_messColumns = 23;
    g_alreadyRead = g_skipping = 0;
  }
  // Lays the text out (up to its first wait) as one message line.
  static void layOut(const std::string& utf8) {
    // Layout reads code-page bytes, so the UTF-8 test text is converted first.
    const std::string text = sjis(utf8);
    layoutMessageLine(text.c_str(), static_cast<int>(text.size()), 0, 0);
  }
  static std::string thirty() {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "字";
    return s;
  }
  std::vector<int> saved_;
};

TEST_F(TypingTest, RevealFollowsTheTextSpeed) {
  // Widened from 23 columns; the assertion below checks that all thirty glyphs were laid out.
  g_messColumns = 40;
  layOut(thirty());
  ASSERT_EQ(g_messageText.glyphCount, 30);
  startReveal(kStart);
  const struct {
    uint32_t at;
    int shown, result;
  } steps[] = {{0, 0, 1}, {200, 10, 1}, {590, 29, 1}, {600, 30, 1}, {700, 30, 0}};
  for (const auto& s : steps) {
    EXPECT_EQ(advanceReveal(kStart + s.at), s.result) << s.at;
    EXPECT_EQ(g_messageText.shown, s.shown) << s.at;
  }
}

TEST_F(TypingTest, FullStopHoldsTheRevealForPointWaitPeriods) {
  // The 。 is glyph 4. At 100 ms five glyphs are shown. The sixth would be due at 120 ms but
  // appears at 200 ms, a hold of 80 ms, which is 4 periods of 20 ms.
  g_pointWait = 4;
  layOut("ああああ。いいいい");
  startReveal(kStart);
  std::vector<int> shown;
  for (uint32_t t = 100; t <= 200; t += 20) {
    advanceReveal(kStart + t);
    shown.push_back(g_messageText.shown);
  }
  EXPECT_EQ(shown, (std::vector<int>{5, 5, 5, 5, 5, 6}));
}

TEST_F(TypingTest, FadeInTakes256Milliseconds) {
  g_messageFade = 1;
  layOut("ああああ");
  startReveal(kStart);
  EXPECT_EQ(g_messageText.pVertex[0][0].color, 0x00FFFFFFu);
  clockSetTestTime(kStart + 20);
  // The clock and the reveal time are moved together, because the fade reads the clock while the
  // reveal reads its argument.
  advanceReveal(kStart + 20);  // glyph 0 appears now
  clockSetTestTime(kStart + 120);
  advanceReveal(kStart + 120);
  // 100 ms after glyph 0 appeared its alpha is 100, so alpha grows by one per millisecond up to
  // 255.
  EXPECT_EQ(g_messageText.pVertex[0][0].color >> 24, 100u);
  EXPECT_EQ(g_messageText.fadeStart, 0);
  clockSetTestTime(kStart + 20 + 256);
  advanceReveal(kStart + 20 + 256);
  EXPECT_EQ(g_messageText.pVertex[0][0].color, 0xFFFFFFFFu);
  EXPECT_GE(g_messageText.fadeStart, 1);
}

// Glyphs below fadeStart are marked with a colour. One more step must leave every mark in place.
TEST_F(TypingTest, StepTouchesNoGlyphBeforeItsFadeStart) {
  g_messageFade = 1;
  g_messColumns = 40;
  layOut(thirty());
  startReveal(kStart);
  clockSetTestTime(kStart + 400);
  advanceReveal(kStart + 400);
  clockSetTestTime(kStart + 900);
  advanceReveal(kStart + 900);
  const int fadeStart = g_messageText.fadeStart;
  ASSERT_GT(fadeStart, 10);
  ASSERT_LT(fadeStart, 30);
  for (int i = 0; i < fadeStart; ++i) g_messageText.pVertex[i][0].color = 0x12345678;
  clockSetTestTime(kStart + 920);
  advanceReveal(kStart + 920);
  int touched = 0;
  for (int i = 0; i < fadeStart; ++i) touched += g_messageText.pVertex[i][0].color != 0x12345678u;
  EXPECT_EQ(touched, 0);
}

TEST_F(TypingTest, SetMessDrawTouchesOnlyTheGlyphsFromFadeStartToTheNewCount) {
  g_messageFade = 1;
  g_messColumns = 40;
  layOut(thirty());
  runCommand("formatMessDraw", "");
  clockSetTestTime(kStart + 400);
  runCommand("setMessDraw", "%5");
  const struct {
    uint32_t at;
  } steps[] = {{500}, {700}, {701}, {900}, {2000}};
  for (const auto& step : steps) {
    const int fadeStart = g_messageText.fadeStart;
    constexpr uint32_t kMark = 0x12345678;
    // Every vertex is marked, so any glyph the command rewrites can be told apart from the rest.
    for (int i = 0; i < g_messageText.glyphCount; ++i)
      for (int k = 0; k < 4; ++k) g_messageText.pVertex[i][k].color = kMark;
    clockSetTestTime(kStart + step.at);
    runCommand("setMessDraw", "%5");
    const int count = g_messageText.shown;
    int outside = 0, inside = 0;
    for (int i = 0; i < g_messageText.glyphCount; ++i) {
      const bool touched = g_messageText.pVertex[i][0].color != kMark;
      (i >= fadeStart && i < count ? inside : outside) += touched;
    }
    EXPECT_EQ(outside, 0) << step.at;
    // The glyphs rewritten are exactly those from the previous fadeStart up to the new shown
    // count.
    EXPECT_EQ(inside, count - fadeStart) << step.at;
  }
  EXPECT_EQ(g_messageText.shown, 30);
}

TEST_F(TypingTest, AlreadyReadSpeedZeroAndSkipping) {
  const struct {
    int speed, alreadyRead, moment, skipping;
    int result, shown;
  } cases[] = {
      {20, 1, 1, 0, 0, 4},  // already read and shown at once
      {20, 1, 0, 0, 1, 1},  // already read, typed out as usual
      {0, 0, 0, 0, 0, 4},   // speed 0 shows everything
      {20, 0, 0, 1, 0, 1},  // skipping: 0 although glyphs are hidden
  };
  for (const auto& c : cases) {
    // Each case clears the text itself, because the text objects are created only once, in SetUp.
    reset();
    g_messageText.Clear();
    g_curTextSpeed = c.speed;
    g_alreadyRead = c.alreadyRead;
    g_alreadyReadMoment = c.moment;
    g_skipping = c.skipping;
    layOut("ああああ");
    startReveal(kStart);
    EXPECT_EQ(advanceReveal(kStart + 30), c.result) << c.speed << c.alreadyRead << c.moment << c.skipping;
    EXPECT_EQ(g_messageText.shown, c.shown) << c.speed << c.alreadyRead << c.moment << c.skipping;
  }
}

TEST_F(TypingTest, ClickWaitKeepsTheTypingBase) {
  layOut("一二三@四五");
  // The @ stops the first layout after three glyphs and sets the click wait.
  ASSERT_EQ(g_messWait, 1);
  startReveal(kStart);
  finishReveal();
  EXPECT_EQ(g_messageText.shown, 3);
  EXPECT_EQ(g_messageText.typeBase, 3);
  layOut("一二三@四五");  // resumes after the wait
  ASSERT_EQ(g_messageText.glyphCount, 5);
  // The reveal resumes with the three earlier glyphs already shown, and 20 ms later shows a
  // fourth.
  startReveal(kStart);
  EXPECT_EQ(g_messageText.shown, 3);
  advanceReveal(kStart + 20);
  EXPECT_EQ(g_messageText.shown, 4);
  finishReveal();
  EXPECT_EQ(g_messageText.typeBase, 0);  // the line ended without a click wait
}

TEST_F(TypingTest, RubyAppearsWithItsBaseGlyphs) {
  layOut("{漢字/かんじ}です");
  const int rubyCount = g_messageRuby.glyphCount;
  ASSERT_GT(rubyCount, 0);
  startReveal(kStart);
  advanceReveal(kStart);
  EXPECT_EQ(g_messageRuby.shown, 0);
  // At 20 ms per glyph, 40 ms reveals both base glyphs, and with them the whole reading.
  advanceReveal(kStart + 40);  // both base glyphs shown
  EXPECT_EQ(g_messageRuby.shown, rubyCount);
}

}  // namespace
