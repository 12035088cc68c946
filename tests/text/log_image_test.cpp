// Backlog sprite snapshots: the record of one sprite (resting values of running motions,
// packed words, cut names), which sprites an entry takes when a page closes and the
// report past 15, and a sprite rebuilt from its record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/motion/motion.h"
#include "graphics/sprite_fixture.h"
#include "platform/clock.h"
#include "script/command_fixture.h"
#include "text/backlog.h"
#include "text/commands/page_commands.h"
#include "text/text_messages.h"

namespace {

class LogImageTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    clockUseTestTime(true, 10000);
    clearBacklog();
  }
  void TearDown() override {
    clearBacklog();
    clockUseTestTime(false);
    SpriteTest::TearDown();
  }
  static void show(int n, int w = 16, int h = 16) {
    ASSERT_TRUE(load(n, w, h));
    commitSprite(n, g_spriteSlots[n]);
    g_spriteSlots[n].pending = 0;
    std::snprintf(g_spriteSlots[n].sourceName, sizeof g_spriteSlots[n].sourceName, "s%d", n);
  }
  // The image names of the current entry's records, up to the list end.
  static std::string names(int e) {
    std::string out;
    for (const LogImage& r : g_logImages[e]) {
      if (!r.imageName[0]) break;
      out += std::string(out.empty() ? "" : " ") + r.imageName;
    }
    return out;
  }
};

TEST_F(LogImageTest, RecordTakesRestingValuesAndPacksTheWords) {
  show(7, 40, 20);
  Sprite* s = frontSprite(7);
  SpriteSlot& slot = g_spriteSlots[7];
  s->x = 12.7f;
  s->y = -3.2f;
  s->scaleX = 1.25f;
  s->scaleY = 0.5f;
  s->rotX = 30.0f;
  s->rotY = -400.0f;
  s->rotZ = 725.9f;
  s->alpha = 200;
  s->blendMode = 2;
  s->shaderIndex = 4;
  s->color = 0x7F123456;
  s->maskMode = 64;
  s->maskValue1 = 100;
  s->maskValue2 = 1;
  s->parent = 0;
  s->anchorX = 2;
  s->anchorY = 0;
  slot.clipX = -1;
  slot.clipW = 300;
  slot.maskX = 5;
  slot.maskY = -6;
  slot.effectNegative = 1;
  slot.effectGray = 1;
  slot.effectRotation = 2;
  slot.effectBlur = 9;
  slot.effectMosaic = -4;
  // A mask name of 70 bytes whose 63rd and 64th bytes are one double-byte character.
  std::string mask(62, 'm');
  mask += "\x82\xa0" + std::string(6, 'z');
  std::snprintf(slot.maskName, sizeof slot.maskName, "%s", mask.c_str());
  LogImage r{};
  r.reserved1 = 11;
  r.reserved2 = -12;
  snapshotSprite(7, &r);
  EXPECT_STREQ(r.imageName, "s7");
  EXPECT_EQ(std::string(r.maskName), std::string(62, 'm'));  // cut before the split character
  EXPECT_EQ(r.x, 12);
  EXPECT_EQ(r.y, -3);
  EXPECT_EQ(r.scaleX, 125);
  EXPECT_EQ(r.scaleY, 50);
  EXPECT_EQ(r.rotX, -30);
  EXPECT_EQ(r.rotY, 40);
  EXPECT_EQ(r.rotZ, -5);
  EXPECT_EQ(r.clipX, -1);
  EXPECT_EQ(r.clipW, 300);
  EXPECT_EQ(r.maskX, 5);
  EXPECT_EQ(r.maskY, -6);
  EXPECT_EQ(r.sizeAnchorX, 2);  // an image sprite records no size
  EXPECT_EQ(r.sizeAnchorY, 0);
  EXPECT_EQ(r.alpha, 200);
  EXPECT_EQ(r.kindBlend, 0x20);
  EXPECT_EQ(r.effectFlags, (3 << 3) | 2);
  EXPECT_EQ(r.maskPacked, ((1u << 10 | 100u) << 10) | 64u);
  EXPECT_EQ(r.idPacked, 7u << 16);
  EXPECT_EQ(r.colorPacked, 0x04123456u);
  EXPECT_EQ(r.effects[3], 9);
  EXPECT_EQ(r.effects[4], -4);
  EXPECT_EQ(r.reserved1, 11);  // carried, never written
  EXPECT_EQ(r.reserved2, -12);

  // Running motions: the end of the last queued motion, whatever the current value.
  addFloatMotion(g_motionX, kMotionX, 1, 7, 300, 1000, 0, 0, 0x0100);
  addFloatMotion(g_motionW, kMotionW, 100, 7, 250, 1000, 0, 0, 0x0100);
  addFloatMotion(g_motionRZ, kMotionRZ, 1, 7, 90, 1000, 0, 0, 0x0100);
  addIntMotion(g_motionA, kIntA, 7, 20, 0, 1000, 0, 0, 0x0100);
  addIntMotion(g_motionA, kIntA, 7, 60, 0, 1000, 0, 0, 0x0101);
  addIntMotion(g_motionM, kIntM, 7, 512, 0, 1000, 0, 0, 0x0100);
  s->cell = 1;
  addIntMotion(g_motionL, kIntL, 7, 1, 0, 1000, 0, 0, 0x0000);
  snapshotSprite(7, &r);
  EXPECT_EQ(r.x, 300);
  EXPECT_EQ(r.scaleX, 250);
  EXPECT_EQ(r.rotZ, -90);
  EXPECT_EQ(r.alpha, 60);
  EXPECT_EQ(r.maskPacked, ((0u << 10 | 512u) << 10) | 64u);
  EXPECT_EQ(r.cellInfo >> 8, 0);  // a running cell animation records cell 0
}

TEST_F(LogImageTest, GroupTargetRecordsItsNameSizeAndLayerBits) {
  ASSERT_TRUE(createRenderSprite(&backSprite(3), 128, 64, 0));
  attachSprite(&backSprite(3), &frontSprite(3), g_spriteSlots[3], 3, 0);
  commitSprite(3, g_spriteSlots[3]);
  g_spriteSlots[3].faceOrKind[0] = kSourceGroup;
  frontSprite(3)->flags = 0xC | kSpriteNoStageQuake;
  frontSprite(3)->anchorX = frontSprite(3)->anchorY = 1;
  LogImage r{};
  snapshotSprite(3, &r);
  EXPECT_STREQ(r.imageName, "a");
  EXPECT_EQ(r.sizeAnchorX, (128 << 2) | 1);
  EXPECT_EQ(r.sizeAnchorY, (64 << 2) | 1);
  EXPECT_EQ(r.kindBlend & 0xF, kSourceGroup);
  EXPECT_EQ(r.idPacked, ((0xCu << 12 | 3u) << 16));

  // The rebuild gives a render target of that size with the same state.
  Sprite* built = nullptr;
  SpriteSlot slot{};
  ASSERT_TRUE(buildSpriteFromLogImage(r, &built, slot));
  EXPECT_NE(built->renderSurface, nullptr);
  EXPECT_EQ(built->imageWidth, 128);
  EXPECT_EQ(built->imageHeight, 64);
  EXPECT_EQ(built->flags, 0xCu);
  EXPECT_EQ(spriteSourceKind(slot), kSourceGroup);
  destroySprite(&built);
}

TEST_F(LogImageTest, ClosingAnEntryTakesTheVisibleSprites) {
  for (int n = 1; n <= 9; ++n) show(n);
  frontSprite(2)->alpha = 0;
  frontSprite(3)->flags |= kSpriteMessageWindow;
  frontSprite(4)->flags |= kSpriteNoWindowQuake;
  frontSprite(5)->flags |= kSpriteNotInLog;
  g_spriteSlots[6].deleteAfterMotion = 1;
  g_spriteSlots[7].pending = kPendingDelete;
  const int e = g_logIndex;
  clearMessBody(0);
  // Drawn back to front: the larger order keys first.
  EXPECT_EQ(names(e), "s9 s8 s1");
  EXPECT_EQ(report().find(kMsgLogImageCount), std::string::npos);
  // formatMess forgets every record.
  runCommand("formatMess", "");
  EXPECT_EQ(g_logImages[e][0].imageName[0], 0);
}

TEST_F(LogImageTest, TooManySpritesLeaveOutEndlessLoopsThenReport) {
  // 20 stage sprites, four of them looping endlessly: the other 16 are still too many.
  for (int n = 1; n <= 20; ++n) show(n);
  for (int n = 1; n <= 4; ++n) addFloatMotion(g_motionX, kMotionX, 1, n, 100, 1000, 0, 0, 0x0000);
  const int e = g_logIndex;
  clearMessBody(0);
  EXPECT_NE(report().find(std::string(kMsgLogImageCount) + "16" + kMsgLogImageCountEnd), std::string::npos)
      << report();
  EXPECT_STREQ(g_logImages[e][0].imageName, "s20");
  EXPECT_STREQ(g_logImages[e][15].imageName, "s5");
  // One fewer: 15 records and the list end, no report.
  show(21);
  frontSprite(20)->alpha = 0;
  frontSprite(19)->alpha = 0;
  const int f = g_logIndex;
  std::remove((dir_ + "Information.txt").c_str());
  clearMessBody(0);
  EXPECT_EQ(report().find(kMsgLogImageCount), std::string::npos);
  EXPECT_STREQ(g_logImages[f][0].imageName, "s21");
  EXPECT_STREQ(g_logImages[f][14].imageName, "s5");
  EXPECT_EQ(g_logImages[f][15].imageName[0], 0);
}

TEST_F(LogImageTest, RenderedGroupMembersComeFirst) {
  ASSERT_TRUE(createRenderSprite(&backSprite(50), 64, 64, 0));
  attachSprite(&backSprite(50), &frontSprite(50), g_spriteSlots[50], 50, 0);
  commitSprite(50, g_spriteSlots[50]);
  g_spriteSlots[50].faceOrKind[0] = kSourceGroup;
  show(1);
  show(60);
  show(61);
  runCommand("sp_g", "60, 50");
  runCommand("sp_g", "61, 50");
  const int e = g_logIndex;
  clearMessBody(0);
  EXPECT_EQ(names(e), "s61 s60 a s1");
  EXPECT_EQ(g_logImages[e][0].idPacked & 0xFFFF, 50u);
}

}  // namespace
