// Message window commands: line rules, indents, origin and geometry reach the layout and
// the message text objects; too few arguments change nothing.
#include <gtest/gtest.h>

#include <cstdio>

#include "settings/settings.h"
#include "script/command_fixture.h"
#include "text/message_layout.h"
#include "text_fixture.h"

namespace {

class MessageWindowCommandsTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    std::snprintf(g_messFontFace, sizeof g_messFontFace, "%s", defaultFace());
    runCommand("setMessCreate", "16, 8");
  }
  void TearDown() override {
    g_messLineJoin = g_messLineFlags = g_messBracketIndent = g_messIndentMode = 0;
    g_messX = 8, g_messY = 16;
    g_messColumns = 23, g_messRows = 16, g_messFontSize = 26, g_messGlyphHeight = 26;
    g_messCharSpacing = 0, g_messLineSpacing = 2;
    g_textObjectsCreated = false;
    TextTest::TearDown();
  }
};

TEST_F(MessageWindowCommandsTest, ValuesReachTheLayoutAndTheTextObjects) {
  runCommand("setMessLine", "1, 4");
  runCommand("setMessIndent", "1, 2");
  EXPECT_EQ(g_messLineJoin, 1);
  EXPECT_EQ(g_messLineFlags, 4);
  EXPECT_EQ(g_messBracketIndent, 1);
  EXPECT_EQ(g_messIndentMode, 2);
  runCommand("setMessXY", "100, 400");
  for (const CString* t : {&g_messageText, &g_messageRuby}) {
    EXPECT_EQ(t->originX, 100);
    EXPECT_EQ(t->originY, 400);
  }
  runCommand("setMessWH", "20, 3, 32, 34, 2, 6");
  EXPECT_EQ(g_messColumns, 20);
  EXPECT_EQ(g_messRows, 3);
  EXPECT_EQ(g_messGlyphHeight, 34);
  EXPECT_EQ(g_messCharSpacing, 2);
  EXPECT_EQ(g_messLineSpacing, 6);
  EXPECT_EQ(g_messageText.fontSize, 32);
  EXPECT_EQ(g_messageRuby.fontSize, 16);
  // A short call runs: the values it was not given read as 0.
  runCommand("setMessWH", "10, 2");
  runCommand("setMessLine", "1");
  EXPECT_EQ(g_messColumns, 10);
  EXPECT_EQ(g_messRows, 2);
  EXPECT_EQ(g_messLineSpacing, 0);
  EXPECT_EQ(g_messLineJoin, 1);
  EXPECT_EQ(g_messLineFlags, 0);
}

}  // namespace
