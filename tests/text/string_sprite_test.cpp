// String sprites in-process: texture size from the text, what the slot records, the
// rebuild after a jump, jump mode, and ssp_draw over a freshly loaded image.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/sprites/sprite_commit.h"
#include "images/image.h"
#include "script/command_fixture.h"
#include "script/core/line_loop.h"
#include "text_fixture.h"

namespace {

class StringSpriteTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    installTextHooks();
    releaseAllSprites();
    std::memset(g_spriteSlots, 0, sizeof g_spriteSlots);
    g_jumpMode = 0;
    runCommand("setMessCreate", "16, 8");
  }
  void TearDown() override {
    releaseAllSprites();
    std::memset(g_spriteSlots, 0, sizeof g_spriteSlots);
    g_jumpMode = 0;
    g_textObjectsCreated = false;
    TextTest::TearDown();
  }
};

TEST_F(StringSpriteTest, SizeRecordAndRebuild) {
  runCommand("ssp_set", std::string("'") + defaultFace() + "', 20, 6, 0xFF0000, 0x00FF00, 0x0000FF");
  ASSERT_EQ(g_spriteText.fontSize, 20);
  EXPECT_EQ(g_spriteText.fixedPitch, 1);  // a face no listing named counts as fixed
  runCommand("ssp", "7, 'AB\x82\xa0', 0");
  const Sprite* s = currentSprite(7);
  ASSERT_NE(s, nullptr);
  // Fixed pitch: 4 bytes x 20 / 2 = 40 wide, 22 high, plus 2 x (shadow + outline).
  EXPECT_EQ(s->imageWidth, 40 + 4);
  EXPECT_EQ(s->imageHeight, 22 + 4);
  const SpriteSlot& slot = g_spriteSlots[7];
  EXPECT_STREQ(slot.sourceName, "AB\x82\xa0");
  EXPECT_EQ(slot.fontSize, 20);
  EXPECT_EQ(slot.fontStyle, 6);
  EXPECT_EQ(slot.fontColor3, 0x0000FF);
  EXPECT_STREQ(slot.faceOrKind, defaultFace());
  commitSprite(7, g_spriteSlots[7]);
  // A text of 200 bytes is recorded whole; one longer than the field up to its last whole
  // character that leaves room for the two closing zero bytes.
  const std::string texts[][2] = {
      {std::string(200, 'x'), std::string(200, 'x')},
      {std::string(253, 'x') + "\x82\xa0", std::string(253, 'x')},
      {std::string(300, 'y'), std::string(254, 'y')},
  };
  for (const auto& [text, recorded] : texts) {
    runCommand("ssp", "8, '" + text + "', 0");
    EXPECT_EQ(std::string(g_spriteSlots[8].sourceName), recorded);
    commitSprite(8, g_spriteSlots[8]);
  }
  // After a jump the string sprite is made again from its record.
  runCommand("ssp_set", std::string("'") + defaultFace() + "', 30, 0, 0xFFFFFF, 0xFFFFFF, 0");
  restoreSprites(false);
  const Sprite* again = currentSprite(7);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->textures[0], nullptr);
  EXPECT_EQ(again->imageWidth, 44);
  EXPECT_EQ(g_spriteText.color3, 0x0000FF);
}

TEST_F(StringSpriteTest, JumpModeMakesABlankStandIn) {
  g_jumpMode = 1;
  runCommand("ssp", "3, 'text', 0");
  const Sprite* s = currentSprite(3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->imageWidth, 1);
  EXPECT_STREQ(g_spriteSlots[3].sourceName, "text");
}

TEST_F(StringSpriteTest, DrawWritesTextOverTheLoadedImage) {
  runCommand("ssp_set", std::string("'") + defaultFace() + "', 20, 16, 0xFFFFFF, 0xFFFFFF, 0");
  uint32_t* p = allocImagePixels(64, 32);
  for (int i = 0; i < 64 * 32; ++i) p[i] = 0xFF102030u;
  ASSERT_TRUE(buildSpriteTextures(&backSprite(5), p, 64, 32, 0, 1, 0));
  attachSprite(&backSprite(5), &frontSprite(5), g_spriteSlots[5], 5, 0);
  Sprite* back = backSprite(5);
  runCommand("ssp_draw", "5, '12', 10, 4");
  // The object's own pixels keep the loaded image; the texture shows the digits.
  for (int i = 0; i < 64 * 32; ++i) ASSERT_EQ(back->pixels[i], 0xFF102030u);
  GpuLockedRect locked{};
  ASSERT_EQ(gpuLockRect(back->textures[0], 0, &locked, nullptr, kGpuLockReadOnly), kGpuOk);
  int bright = 0;
  for (int y = 0; y < 32; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) + y * locked.pitch);
    for (int x = 0; x < 64; ++x) bright += (row[x] & 0xFF) > 0x80;
  }
  gpuUnlockRect(back->textures[0], 0);
  EXPECT_GT(bright, 10);
}

}  // namespace
