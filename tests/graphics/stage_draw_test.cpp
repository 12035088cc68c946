// The stage walk on the recording fake: which object of each pair is drawn with which
// textures in each mode, missing group sprites, and what commitFrame commits and drops.
#include "graphics/sprites/stage_draw.h"
#include "sprite_fixture.h"

namespace {

class StageDrawTest : public SpriteTest {
 protected:
  std::vector<std::string> texturesDrawn(int mode) {
    GpuSurface* target = g_pBackSurface;
    gpuStartRecording();
    drawStage(mode, &target);
    std::vector<std::string> bound;
    for (const std::string& call : gpuRecordedCalls())
      if (call.rfind("SetTexture 0 ", 0) == 0) bound.push_back(call.substr(13));
    gpuStopRecording();
    return bound;
  }
  static std::string textureOf(Sprite* s) { return gpuTextureName(s->textures[0]); }
};

TEST_F(StageDrawTest, ModeOneShowsThePictureAfterTheCommit) {
  ASSERT_TRUE(load(1, 32, 16));
  ASSERT_TRUE(load(2, 32, 16));
  ASSERT_TRUE(load(3, 32, 16));
  commitFrame();
  // 1: deletion pending; 2: state-only change; 3: a new image waiting in the back object.
  g_spriteSlots[1].pending = kPendingDelete;
  backSprite(2)->alpha = 128;
  g_spriteSlots[2].pending = kPendingState;
  ASSERT_TRUE(load(3, 64, 16));
  const std::string old3 = textureOf(frontSprite(3)), new3 = textureOf(backSprite(3));
  const std::string tex1 = textureOf(frontSprite(1)), tex2 = textureOf(frontSprite(2));
  // Back to front: 3, 2, 1.
  EXPECT_EQ(texturesDrawn(0), (std::vector<std::string>{old3, tex2, tex1}));
  EXPECT_EQ(texturesDrawn(1), (std::vector<std::string>{new3, tex2}));
  backSprite(2)->alpha = 0;  // a sprite of alpha 0 is never drawn
  EXPECT_EQ(texturesDrawn(1), (std::vector<std::string>{new3}));
}

TEST_F(StageDrawTest, MissingGroupSpriteIsReportedAndTheFrameGoesOn) {
  ASSERT_TRUE(load(1, 32, 16));
  commitFrame();
  g_spriteOrder[7][0] = 1;  // a group whose group sprite 7 has no object
  EXPECT_EQ(texturesDrawn(0).size(), 1u);
  EXPECT_NE(report().find("RenderTextureA 7 Not Found"), std::string::npos) << report();
  g_spriteOrder.erase(7);
}

TEST_F(StageDrawTest, CommitDropsGroupsWithoutTheirGroupSpriteAndFlipsTheScreenTransform) {
  ASSERT_TRUE(load(1, 32, 16));
  g_spriteGroups[9][5] = 0;
  g_spriteOrder[9][0] = 5;
  const int buffer = g_screenBuf;
  g_screenX[buffer ^ 1] = 12.0f;
  commitFrame();
  EXPECT_EQ(g_spriteSlots[1].pending, 0u);
  EXPECT_FALSE(g_spriteGroups.contains(9));
  EXPECT_FALSE(g_spriteOrder.contains(9));
  EXPECT_EQ(g_screenBuf, buffer ^ 1);
  EXPECT_EQ(g_screenX[0], 12.0f);
  EXPECT_EQ(g_screenX[1], 12.0f);
  g_screenX[0] = g_screenX[1] = 0.0f;
}

}  // namespace
