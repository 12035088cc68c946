// Font commands in-process: the three layers of values, what reaches the message text
// objects at display scales 1 and 2, and commands before setMessCreate.
#include <gtest/gtest.h>

#include <cstring>

#include "settings/settings.h"
#include "script/command_fixture.h"
#include "script/core/variables.h"
#include "text_fixture.h"

namespace {

// Each test starts before setMessCreate. Style 30 is the style in effect, the setting and the
// default, the colour is white, and the default face serves both messages and the font file.
class FontCommandsTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    // With the objects not yet created, font commands only store values until setMessCreate
    // creates them.
    g_textObjectsCreated = false;
    g_curFontStyle = g_fontStyle = g_fontStyleDefault = 30;
    g_curFontColor1 = g_fontColor1 = 0xFFFFFF;
    std::snprintf(g_messFontFace, sizeof g_messFontFace, "%s", defaultFace());
    std::snprintf(g_fontFile, sizeof g_fontFile, "%s", defaultFace());
  }
  void TearDown() override {
    g_textObjectsCreated = false;
    clearScriptVariables();
    TextTest::TearDown();
  }
  // Rebuilds the style bits from the object's flags. An outline of 2 adds the wide-outline bit on
  // top of the outline bit.
  static int style(const CString& t) {
    return t.bold * kStyleBold | t.shadow * kStyleShadow | (t.outline ? kStyleOutline : 0) |
           (t.outline == 2 ? kStyleWideOutline : 0) | t.gradient * kStyleGradient | t.antiAlias * kStyleAntiAlias;
  }
};

// The objects are recreated at each scale. Size 26 scales and rounds (52 at scale 2), the ruby
// takes half by a shift (26 and 13), and the styles differ between scales.
TEST_F(FontCommandsTest, StylesAtDisplayScaleOneAndTwo) {
  for (const float scale : {1.0f, 2.0f}) {
    g_screenScale = scale;
    runCommand("setMessCreate", "16, 8");
    runCommand("setFontStyle", "30, -1");
    SCOPED_TRACE(scale);
    EXPECT_EQ(style(g_messageText), scale == 2.0f ? 62 : 30);
    EXPECT_EQ(style(g_messageRuby), scale == 2.0f ? 30 : 14);
    EXPECT_EQ(g_messageText.fontSize, int(26 * scale + 0.5f));
    EXPECT_EQ(g_messageRuby.fontSize, int(26 * scale + 0.5f) >> 1);
  }
}

TEST_F(FontCommandsTest, ValueInEffectSettingAndDefault) {
  runCommand("setMessCreate", "16, 8");
  // The first argument sets the style in effect, the second the setting; -1 as the second leaves
  // the setting at 30.
  runCommand("setFontStyle", "7, -1");
  runCommand("getFontStyle", "%0");
  EXPECT_EQ(g_curFontStyle, 7);
  EXPECT_EQ(g_intRegisters[0], 30);  // the setting, not the style in effect
  runCommand("setFontStyle", "-1, 14");  // the old setting comes back, then the setting changes
  EXPECT_EQ(g_curFontStyle, 30);
  EXPECT_EQ(g_fontStyle, 14);
  // Colours follow the same two layers: the first value reaches the text object and the second
  // becomes the setting. -1, -1 restores the setting as the colour in effect, on the ruby too.
  runCommand("setFontColor", "0xFF0000, 0x00FF00");
  EXPECT_EQ(g_messageText.color1, 0xFF0000);
  EXPECT_EQ(g_fontColor1, 0x00FF00);
  runCommand("setFontColor", "-1, -1");
  EXPECT_EQ(g_curFontColor1, 0x00FF00);
  EXPECT_EQ(g_fontColor1, 0x00FF00);
  EXPECT_EQ(g_messageRuby.color1, 0x00FF00);
  // Setting the default also sets the setting.
  runCommand("setFontStyleDefault", "5");
  runCommand("getFontStyleDefault", "%1");
  EXPECT_EQ(g_intRegisters[1], 5);
  EXPECT_EQ(g_fontStyle, 5);
}

TEST_F(FontCommandsTest, BeforeSetMessCreateOnlyValuesAreStored) {
  runCommand("setFontColor", "0x123456, -1");
  runCommand("setFontStyle", "1, -1");
  runCommand("ssp_set", "'abc', 20, 4, 1, 2, 3");
  EXPECT_EQ(g_curFontColor1, 0x123456);
  EXPECT_EQ(g_messageText.fontSize, 0);
  EXPECT_EQ(g_spriteText.fontSize, 0);
  EXPECT_STREQ(g_sspFontFace, "abc");
  // A face of more than 31 bytes is cut on a character boundary.
  runCommand("ssp_set", std::string("'") + std::string(30, 'a') + "\x82\xa0" + "', 20, 4, 1, 2, 3");
  EXPECT_EQ(std::strlen(g_sspFontFace), 30u);
  // A font index past the end of the list gives an empty string.
  runCommand("getFontListStr", "100000, $0");
  EXPECT_EQ(g_stringRegisters[0], "");
  // Restores the sprite face so later tests see the default.
  std::snprintf(g_sspFontFace, sizeof g_sspFontFace, "%s", defaultFace());
}

}  // namespace
