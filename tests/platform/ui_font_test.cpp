// The menu font's atlas, built from the mapped font file: the Japanese characters asked
// for are in it, and clearing or rebuilding the atlas leaves the mapping alone (the atlas
// would free it as its own data otherwise, which the sanitizer reports).
#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/font_lookup.h"
#include "platform/ui_font.h"

namespace {

TEST(UiFont, AtlasHasTheAskedCharactersAndIsRebuiltFromTheSameMapping) {
  if (fontUiFile().empty()) GTEST_SKIP() << "no Japanese sans-serif font installed";
  ImVector<ImWchar> ranges;
  {
    ImFontAtlas atlas;
    for (const char* text : {"\xE7\x94\xBB\xE9\x9D\xA2", "\xE7\x94\xBB\xE9\x9D\xA2\xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA"}) {
      atlas.Clear();
      addUiFont(&atlas, 14.0f, {text}, ranges);
      ASSERT_TRUE(atlas.Build()) << text;
      ASSERT_EQ(atlas.Fonts.Size, 1);
      const ImFont* font = atlas.Fonts[0];
      EXPECT_NE(font->FindGlyphNoFallback(0x753B), nullptr) << text;  // 画
      EXPECT_NE(font->FindGlyphNoFallback(L'A'), nullptr) << text;
      EXPECT_GT(atlas.TexWidth, 0);
    }
    // The second text's own characters came with the rebuild.
    EXPECT_NE(atlas.Fonts[0]->FindGlyphNoFallback(0x30B5), nullptr);  // サ
  }  // the atlas goes: its fonts' data stay mapped
  ImFontAtlas again;
  addUiFont(&again, 14.0f, {"\xE7\x94\xBB"}, ranges);
  EXPECT_TRUE(again.Build());
  fontLookupShutdown();
}

}  // namespace
