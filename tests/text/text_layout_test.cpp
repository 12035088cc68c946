// Laid-out glyphs: widths in fixed and proportional faces, the pushed opening bracket,
// pauses, spaces, capacity, placement, the fade-in, ruby layout and whole-string pens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "graphics/sprites/stage_draw.h"
#include "graphics/text_hooks.h"
#include "platform/clock.h"
#include "platform/gpu_fake.h"
#include "script/script.h"
#include "settings/settings.h"
#include "text_fixture.h"

namespace {

class TextLayoutTest : public TextTest {
 protected:
  // Message text of 26 px, given pitch, capacity 16.
  CString& message(int fixed, int style = kStyleAntiAlias) {
    EXPECT_EQ(g_messageText.Create(defaultFace(), 26, style, 16, 0), 1);
    g_messageText.fixedPitch = fixed;
    return g_messageText;
  }
};

TEST_F(TextLayoutTest, WidthsOfFixedAndProportionalFaces) {
  CString& t = message(1);
  ASSERT_NE(t.ftFace, nullptr);
  t.AddChar(0, 0, 0x82, 0xA0);  // あ
  t.AddChar(26, 0, 0, 'i');
  t.AddChar(39, 0, 0, 0x20);
  t.AddChar(52, 0, 0x81, 0x40);
  ASSERT_EQ(t.glyphCount, 4);
  EXPECT_EQ(std::vector<int>(t.pW, t.pW + 4), (std::vector<int>{26, 13, 13, 26}));
  CString& p = message(0);
  p.AddChar(0, 0, 0, 'i');
  p.AddChar(0, 0, 0, 'W');
  p.AddChar(0, 0, 0, 0x20);
  const int i = p.GlyphWidth('i'), w = p.GlyphWidth('W');
  EXPECT_LT(i, w);
  EXPECT_EQ(std::vector<int>(p.pW, p.pW + 3), (std::vector<int>{i, w, 13}));
  // At display scale 2 the rasterised advance is halved back into layout pixels.
  g_screenScale = 2.0f;
  p.Clear();
  p.AddChar(0, 0, 0, 'W');
  EXPECT_EQ(p.pW[0], int(w / 2.0f + 0.5f));
}

// GlyphWidth remembers what it rendered; whatever changes the rendering changes the widths
// as a fresh object measures them.
TEST_F(TextLayoutTest, RememberedWidthsFollowSizeStyleFaceAndRecoding) {
  const int codes[] = {0x82A0, 0x8ABF, 'W', 'i', 0x8169};
  CString& t = message(0);
  for (const int code : codes) t.GlyphWidth(code);
  struct Case {
    const char* face;
    int size, style;
  };
  const Case cases[] = {{defaultFace(), 52, kStyleAntiAlias},
                        {defaultFace(), 26, kStyleAntiAlias | kStyleBold},
                        {defaultFace(), 26, kStyleAntiAlias | kStyleOutline | kStyleWideOutline},
                        {defaultFace(), 13, kStyleOutline},
                        {"IPAPGothic", 13, kStyleOutline},
                        {defaultFace(), 13, kStyleOutline}};
  for (const Case& c : cases) {
    t.SetFont(c.face, c.size, c.style);
    CString fresh;
    ASSERT_EQ(fresh.Create(c.face, c.size, c.style, 0, 0), 1);
    for (const int code : codes)
      EXPECT_EQ(t.GlyphWidth(code), fresh.GlyphWidth(code))
          << c.face << " size " << c.size << " style " << c.style << " code " << std::hex << code;
  }
  // A re-coded character measures as the glyph it now maps to.
  const int before = t.GlyphWidth('W'), narrow = t.GlyphWidth('i');
  ASSERT_NE(before, narrow);
  g_charRecode['W'] = 'i';
  EXPECT_EQ(t.GlyphWidth('W'), narrow);
  g_charRecode.erase('W');
  EXPECT_EQ(t.GlyphWidth('W'), before);
  // Without a face, glyphs are blank at their preset widths (13 px and the outline).
  t.Release();
  EXPECT_EQ(t.GlyphWidth(0x82A0), 15);
}

TEST_F(TextLayoutTest, OpeningBracketIsPushedRightInProportionalFacesOnly) {
  for (int fixed = 0; fixed < 2; ++fixed) {
    CString& t = message(fixed);
    t.AddChar(5, 0, 0x81, 0x69);  // （
    const int advance = t.GlyphWidth(0x8169);
    EXPECT_EQ(t.pW[0], 26);
    EXPECT_EQ(t.pX[0], fixed ? 5 : 5 + 26 - advance) << fixed;
    EXPECT_FLOAT_EQ(t.pVertex[0][0].x, float(t.pX[0]) - 0.5f);
    // Only the first glyph of a message moves.
    t.AddChar(31, 0, 0x81, 0x69);
    EXPECT_EQ(t.pX[1], 31);
  }
}

TEST_F(TextLayoutTest, PausesSpacesCapacityAndClear) {
  g_pointWait = 2;
  CString& t = message(1);
  t.AddChar(0, 0, 0x82, 0xA0);
  t.AddChar(26, 0, 0x81, 0x41);  // 、
  t.AddChar(52, 0, 0x81, 0x42);  // 。
  EXPECT_EQ(t.pauses, (std::vector<int>{2, 2, 3, 3}));
  g_pointWait = 4;
  for (int k = 0; k < 20; ++k) t.AddChar(0, 0, 0, 'a');
  EXPECT_EQ(t.glyphCount, 16);  // the rest were dropped
  t.Clear();
  EXPECT_EQ(t.glyphCount, 0);
  EXPECT_TRUE(t.pauses.empty());
  t.pauses.push_back(7);
  t.Clear();  // nothing laid out: the pauses stay
  EXPECT_EQ(t.pauses, (std::vector<int>{7}));
  // Textures survive the page; the next page makes none.
  GpuTexture* first = t.g_pTexture[0];
  t.AddChar(0, 0, 0, 'b');
  EXPECT_EQ(t.g_pTexture[0], first);
}

TEST_F(TextLayoutTest, PlacementAtDisplayScale) {
  CString& t = message(1, kStyleOutline);
  g_screenScale = 1.5f;
  t.originX = 8;
  t.AddChar(10, 4, 0, 'a');
  EXPECT_FLOAT_EQ(t.pVertex[0][0].x, 26.5f - 1.0f);
  EXPECT_FLOAT_EQ(t.pVertex[0][0].y, std::floor(4 * 1.5f + 0.5f) - 0.5f - 1.0f);
  EXPECT_FLOAT_EQ(t.pVertex[0][3].x, 26.5f - 1.0f + float(t.texSize));
  t.SetOffset(2, 0);
  EXPECT_FLOAT_EQ(t.pVertex[0][0].x, std::floor(20 * 1.5f + 0.5f) - 0.5f - 1.0f);
  int x = 0, y = 0;
  t.GetEndPos(&x, &y);
  EXPECT_EQ(x, int(10 / 1.5f + 0.5f) + 26);
  EXPECT_EQ(y, int(4 / 1.5f + 0.5f));
}

TEST_F(TextLayoutTest, FadeInOver256Milliseconds) {
  clockUseTestTime(true, 1000);
  CString& t = message(1);
  for (int k = 0; k < 4; ++k) t.AddChar(k * 13, 0, 0, 'a');
  t.UpdateFade(2);
  EXPECT_EQ(t.shown, 2);
  EXPECT_EQ(t.pVertex[0][0].color, 0x00FFFFFFu);
  clockSetTestTime(1100);
  t.UpdateFade(3);
  EXPECT_EQ(t.pVertex[1][2].color, (100u << 24) | 0xFFFFFFu);
  EXPECT_EQ(t.pVertex[2][0].color, 0x00FFFFFFu);
  clockSetTestTime(1300);
  t.UpdateFade(1);  // fewer: shown drops, no time stamp changes
  EXPECT_EQ(t.shown, 1);
  EXPECT_EQ(t.pTime[2], 1100u);
  EXPECT_EQ(t.fadeStart, 1);
  EXPECT_EQ(t.pVertex[0][0].color, 0xFFFFFFFFu);
  t.UpdateFade(3);  // shown again from 1: glyphs 1 and 2 start over
  EXPECT_EQ(t.pTime[1], 1300u);
  EXPECT_EQ(t.pVertex[2][0].color, 0x00FFFFFFu);
  clockUseTestTime(false);
}

TEST_F(TextLayoutTest, StageDrawShowsTheRevealedGlyphsWhenTheWindowShowsText) {
  installTextHooks();
  CString& t = message(1);
  for (int k = 0; k < 3; ++k) t.AddChar(k * 26, 0, 0x82, 0xA0);
  t.UpdateFade(2);
  auto draws = [] {
    GpuSurface* target = g_pBackSurface;
    gpuStartRecording();
    drawStage(0, &target);
    const size_t n = gpuRecordedCallsStartingWith("DrawPrimitiveUP").size();
    gpuStopRecording();
    return n;
  };
  g_messWindowVisible = 0;
  EXPECT_EQ(draws(), 0u);
  g_messWindowVisible = 2;
  EXPECT_EQ(draws(), 2u);  // the two shown glyphs, none of the ruby
  g_messWindowVisible = 0;
  g_textHooks = kDefaultTextHooks;
}

TEST_F(TextLayoutTest, RubyCentredOverEachBaseOrSpreadOverTheGroup) {
  CString& t = message(0);
  ASSERT_EQ(g_messageRuby.Create(defaultFace(), 13, 0, 16, 0), 1);
  g_messageRuby.fixedPitch = 0;
  // Three base kanji, then a three-kana reading: each reading glyph over its base.
  int pen = 0;
  for (int k = 0; k < 3; ++k) {
    t.AddChar(pen, 0, 0x8a + (k ? 4 : 0), k ? 0x9a : 0xbf);
    pen += t.pW[k];
  }
  const char three[] = "\x82\xa9\x82\xf1\x82\xb6}";
  int state = 4, position = 0;
  g_rubyHandlers[0](three, &state, &position, 6, int(sizeof three) - 2, 0, 26, -13, 0, 2);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(position, 6);
  ASSERT_EQ(g_messageRuby.glyphCount, 3);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(g_messageRuby.pX[k], ((t.pW[k] - g_messageRuby.pW[k]) >> 1) + t.pX[k]) << k;
  EXPECT_EQ(g_messageRuby.anchors, (std::vector<int>{0, 1, 2}));
  // Two bases (the first two), three readings: spread, overhanging both ends equally
  // when wider.
  g_messageRuby.Clear();
  g_messageRuby.glyphCount = 0;
  const char wide[] = "\x82\xa9\x82\xa9\x82\xa9\x82\xa9\x82\xa9}";
  state = 3;
  position = 0;
  g_rubyHandlers[0](wide, &state, &position, 4, int(sizeof wide) - 2, 0, 26, -13, 0, 1);
  ASSERT_EQ(g_messageRuby.glyphCount, 5);
  int s = 0;
  for (int k = 0; k < 5; ++k) s += g_messageRuby.pW[k];
  const int g = t.pX[0], h = t.pX[1] + t.pW[1];
  if (s > h - g) {
    EXPECT_EQ(g_messageRuby.pX[0], g - ((s - (h - g)) >> 1));
  } else {
    EXPECT_GE(g_messageRuby.pX[0], g);
  }
  for (int k = 1; k < 5; ++k) EXPECT_GE(g_messageRuby.pX[k], g_messageRuby.pX[k - 1] + g_messageRuby.pW[k - 1]);
  // Fast-forward skips the reading: nothing laid out, position on the brace.
  const int before = g_messageRuby.glyphCount;
  state = 3;
  position = 0;
  g_rubyHandlers[2](wide, &state, &position, 4, int(sizeof wide) - 2, 0, 26, -13, 0, 1);
  EXPECT_EQ(g_messageRuby.glyphCount, before);
  EXPECT_EQ(position, 10);
  EXPECT_EQ(state, 0);
}

// Draws into a 32-bit bitmap of w x h and gives the pixels.
std::vector<uint32_t> drawn(int w, int h, const std::function<void(uint8_t*, int, int)>& draw) {
  std::vector<uint32_t> pixels(size_t(w * h));
  draw(reinterpret_cast<uint8_t*>(pixels.data()), w * 4, w * h * 4);
  return pixels;
}

TEST_F(TextLayoutTest, DrawStringPens) {
  CString& t = g_spriteText;
  ASSERT_EQ(t.Create(defaultFace(), 20, kStyleAntiAlias, 0, 0), 1);
  for (int fixed = 0; fixed < 2; ++fixed) {
    t.fixedPitch = fixed;
    // In fixed pitch the glyph at byte 4 sits at pen 2 x size whatever came before.
    const auto viaSpaces = drawn(96, 24, [&](uint8_t* b, int pitch, int clear) {
      t.DrawString(b, pitch, "\x81\x40\x81\x40X", 5, clear);
    });
    const auto viaHalf = drawn(96, 24, [&](uint8_t* b, int pitch, int clear) { t.DrawString(b, pitch, "    X", 5, clear); });
    const auto direct = drawn(96, 24, [&](uint8_t* b, int pitch, int) {
      t.targetWidth = 96;
      t.targetHeight = 24;
      t.DrawGlyph32(b, pitch, 'X', 40, 0);
    });
    if (fixed) {
      EXPECT_EQ(viaSpaces, direct);
      EXPECT_EQ(viaHalf, direct);
    } else {
      // Proportional: each pen advances by the previous glyph's advance.
      const auto ab = drawn(96, 24, [&](uint8_t* b, int pitch, int clear) { t.DrawString(b, pitch, "AB", 2, clear); });
      const auto manual = drawn(96, 24, [&](uint8_t* b, int pitch, int) {
        t.targetWidth = 96;
        t.targetHeight = 24;
        const int a = t.DrawGlyph32(b, pitch, 'A', 0, 0);
        t.DrawGlyph32(b, pitch, 'B', a, 0);
      });
      EXPECT_EQ(ab, manual);
    }
  }
}

TEST_F(TextLayoutTest, RubyStringDrawsReadingsAboveTheLineAndBreaksLines) {
  CString& t = g_spriteText;
  ASSERT_EQ(t.Create(defaultFace(), 20, kStyleAntiAlias, 0, 0), 1);
  ASSERT_EQ(g_spriteRuby.Create(defaultFace(), 10, 0, 0, 0), 1);
  t.fixedPitch = 1;
  const int w = 128, h = 80;
  auto inkRows = [&](const std::vector<uint32_t>& p) {
    int first = h, last = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (p[size_t(y * w + x)] >> 24) first = std::min(first, y), last = std::max(last, y);
    return std::make_pair(first, last);
  };
  const std::string plain = "\x8a\xbf\x8e\x9a";
  const std::string withRuby = "{\x8a\xbf\x8e\x9a/\x82\xa9\x82\xf1}";
  const auto a = drawn(w, h, [&](uint8_t* b, int pitch, int clear) {
    t.DrawRubyString(b, pitch, plain.data(), int(plain.size()), clear, 0, 12, &g_spriteRuby);
  });
  const auto r = drawn(w, h, [&](uint8_t* b, int pitch, int clear) {
    t.DrawRubyString(b, pitch, withRuby.data(), int(withRuby.size()), clear, 0, 12, &g_spriteRuby);
  });
  EXPECT_LT(inkRows(r).first, inkRows(a).first);  // the reading sits above the base line
  EXPECT_GE(inkRows(r).first, 12 - 10);
  const std::string twoLines = plain + "\n" + plain;
  const auto l = drawn(w, h, [&](uint8_t* b, int pitch, int clear) {
    t.DrawRubyString(b, pitch, twoLines.data(), int(twoLines.size()), clear, 0, 12, &g_spriteRuby);
  });
  EXPECT_EQ(inkRows(l).second - inkRows(a).second, 20 + 12);
}

}  // namespace
