// Sprite objects, registration, groups and the commit.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/sprites/sprite_images.h"
#include "sprite_fixture.h"

namespace {

// Each case sets the square-texture global and then checks the texture size that createSprite
// picks. With flags 1, each side is rounded up to a power of two: 100 x 30 becomes 128 x 32. With
// the square global also on, both sides take the larger value, 128 x 128. With flags 0, the exact
// size is kept even when the square global is on. A 0 x 1 request still gets a 1 x 1 texture. Each
// case also checks that anchorX starts at 1 and that destroySprite nulls the pointer.
TEST_F(SpriteTest, CreateSpriteTextureSizes) {
  struct Case {
    int width, height, flags, square, texWidth, texHeight;
  };
  const Case cases[] = {
      {100, 30, 1, 0, 128, 32},  {100, 30, 1, 1, 128, 128}, {100, 30, 0, 1, 100, 30},
      {128, 128, 1, 0, 128, 128}, {0, 1, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    g_textureSquareInEffect = c.square;
    Sprite* s = nullptr;
    ASSERT_TRUE(createSprite(&s, c.width, c.height, c.flags));
    EXPECT_EQ(s->texWidth, c.texWidth) << c.width << "x" << c.height << " flags " << c.flags << " sq " << c.square;
    EXPECT_EQ(s->texHeight, c.texHeight) << c.width << "x" << c.height << " flags " << c.flags << " sq " << c.square;
    EXPECT_EQ(s->anchorX, 1);
    destroySprite(&s);
    EXPECT_EQ(s, nullptr);
  }
  // createSprite reads this global, so it is set back to 0 to keep later tests on unsquared
  // textures.
  g_textureSquareInEffect = 0;
}

// At a screen scale of 1.5, the render texture is sized in display pixels: 640 * 1.5 = 960 and 360
// * 1.5 = 540. The recorded image size stays at the requested 640 x 360.
TEST_F(SpriteTest, RenderSpriteInDisplayPixelsKeepsRequestedSize) {
  g_screenScale = 1.5f;
  Sprite* s = nullptr;
  ASSERT_TRUE(createRenderSprite(&s, 640, 360, 8));
  EXPECT_EQ(s->texWidth, 960);
  EXPECT_EQ(s->texHeight, 540);
  EXPECT_EQ(s->imageWidth, 640);
  EXPECT_EQ(s->imageHeight, 360);
  EXPECT_EQ(s->resolutionKind, 0);
  EXPECT_NE(s->renderSurface, nullptr);
  destroySprite(&s);
}

// Sprite 1 is loaded before sprite 0, yet both stage entries map each number to itself. The order
// map still puts 1 first, whatever the load order.
TEST_F(SpriteTest, NewSpritesJoinTheStageByNumberAndCommitSwaps) {
  ASSERT_TRUE(load(1, 16, 8));
  ASSERT_TRUE(load(0, 16, 8));
  EXPECT_EQ(g_spriteSlots[1].pending, kPendingAttached);
  EXPECT_EQ(g_spriteGroups[0][0], 0);
  EXPECT_EQ(g_spriteGroups[0][1], 1);
  // Descending keys: sprite 1 is drawn first, sprite 0 in front of it.
  ASSERT_EQ(g_spriteOrder[0].size(), 2u);
  EXPECT_EQ(g_spriteOrder[0].begin()->second, 1);
  Sprite* loaded = backSprite(1);
  // The commit swaps the pair: the loaded back object becomes the front one, the pending bits
  // clear, and a fresh textureless back object takes its place.
  commitSprite(1, g_spriteSlots[1]);
  EXPECT_EQ(frontSprite(1), loaded);
  EXPECT_EQ(g_spriteSlots[1].pending, 0u);
  EXPECT_NE(backSprite(1), nullptr);
  EXPECT_EQ(backSprite(1)->textures[0], nullptr);
}

// When only kPendingState is pending, the commit copies the back object's state into the existing
// front object. The front pointer stays the same, and only x is seen to change.
TEST_F(SpriteTest, StateChangeCommitsWithoutSwap) {
  ASSERT_TRUE(load(3, 16, 8));
  commitSprite(3, g_spriteSlots[3]);
  Sprite* front = frontSprite(3);
  backSprite(3)->x = 12.0f;
  g_spriteSlots[3].pending = kPendingState;
  commitSprite(3, g_spriteSlots[3]);
  EXPECT_EQ(frontSprite(3), front);
  EXPECT_EQ(front->x, 12.0f);
}

TEST_F(SpriteTest, NewImageReleasesTheOldTexturesAtTheCommit) {
  ASSERT_TRUE(load(4, 16, 8));
  commitSprite(4, g_spriteSlots[4]);
  GpuTexture* old = frontSprite(4)->textures[0];
  // A second load into a shown sprite adds kPendingNewImage. The old texture pointer stays on the
  // front object until the commit.
  ASSERT_TRUE(load(4, 32, 8));
  EXPECT_EQ(g_spriteSlots[4].pending, kPendingAttached | kPendingNewImage);
  EXPECT_EQ(frontSprite(4)->textures[0], old);  // still shown until the commit
  commitSprite(4, g_spriteSlots[4]);
  EXPECT_EQ(frontSprite(4)->imageWidth, 32);
  // After the swap, the back object holds no textures.
  EXPECT_EQ(backSprite(4)->textures[0], nullptr);
}

TEST_F(SpriteTest, DeletingAGroupDeletesMembersAndTheirMembers) {
  for (int n : {5, 6, 7, 8}) ASSERT_TRUE(load(n, 4, 4));
  for (int n : {5, 6, 7, 8}) commitSprite(n, g_spriteSlots[n]);
  // 6 is a member of group 5, 7 a member of group 6; 8 stays on the stage.
  auto moveInto = [](int n, int group) {
    g_spriteGroups[0].erase(n);
    g_spriteOrder[0].erase(n);
    for (Sprite* s : g_sprites[n]) s->parent = group;
    registerSpriteOrder(g_spriteSlots[n], n, group);
  };
  moveInto(6, 5);
  moveInto(7, 6);
  // This effect is set just before the delete so the test can show that the delete keeps slot
  // effects.
  g_spriteSlots[5].effectGray = 1;
  g_spriteSlots[5].pending = kPendingDelete;
  commitSprite(5, g_spriteSlots[5]);
  // Deleting group 5 removes the objects of 6 through the group and of 7 through group 6. Sprite 8
  // stays, since it is not in that chain.
  for (int n : {5, 6, 7}) {
    EXPECT_EQ(g_sprites[n][0], nullptr) << n;
    EXPECT_EQ(g_sprites[n][1], nullptr) << n;
  }
  EXPECT_EQ(g_spriteSlots[5].effectGray, 1);  // effects survive for the next image
  EXPECT_TRUE(g_spriteGroups[5].empty());
  EXPECT_FALSE(g_spriteGroups[0].contains(5));
  EXPECT_NE(frontSprite(8), nullptr);
  // Sprite 0 is never a group: deleting it leaves the stage's members.
  ASSERT_TRUE(load(0, 4, 4));
  commitSprite(0, g_spriteSlots[0]);
  g_spriteSlots[0].pending = kPendingDelete;
  commitSprite(0, g_spriteSlots[0]);
  EXPECT_NE(frontSprite(8), nullptr);
}

// Each of sprites 10 and 11 is registered as a member of the other. Deleting 10 must end and
// remove both of them, not walk the cycle forever.
TEST_F(SpriteTest, GroupsThatListEachOtherAreDeletedOnce) {
  for (int n : {10, 11}) ASSERT_TRUE(load(n, 4, 4));
  registerSpriteOrder(g_spriteSlots[11], 11, 10);
  registerSpriteOrder(g_spriteSlots[10], 10, 11);
  g_spriteSlots[10].pending = kPendingDelete;
  commitSprite(10, g_spriteSlots[10]);
  EXPECT_EQ(g_sprites[10][0], nullptr);
  EXPECT_EQ(g_sprites[11][0], nullptr);
}

TEST_F(SpriteTest, DeleteAndReloadInOneFrameKeepsTheSpriteWithDefaults) {
  ASSERT_TRUE(load(9, 8, 8));
  commitSprite(9, g_spriteSlots[9]);
  backSprite(9)->alpha = 10;
  g_spriteSlots[9].order = 3;
  g_spriteSlots[9].pending = kPendingDelete;
  // A reload while a delete is pending replaces the delete with a fresh attach. It resets order to
  // 0, and the commit leaves default state: alpha 255, not 10, and the sprite back on the stage.
  ASSERT_TRUE(load(9, 8, 8));
  EXPECT_EQ(g_spriteSlots[9].pending, kPendingAttached | kPendingNewImage);
  EXPECT_EQ(g_spriteSlots[9].order, 0);
  commitSprite(9, g_spriteSlots[9]);
  ASSERT_NE(frontSprite(9), nullptr);
  EXPECT_EQ(frontSprite(9)->alpha, 255);
  EXPECT_EQ(g_spriteGroups[0][9], 9);
}

TEST_F(SpriteTest, CommitInAGroupWalkSkipsPastADeletedMember) {
  for (int n : {20, 21, 22}) ASSERT_TRUE(load(n, 4, 4));
  g_spriteSlots[21].pending = kPendingDelete;
  SpriteMemberMap& stage = g_spriteGroups[0];
  int visited = 0;
  // The loop advances only through the iterator that commitSpriteInGroup returns. Erasing 21 from
  // the stage during the walk therefore does not break it: all 3 members are visited and 2 remain.
  for (auto at = stage.begin(); at != stage.end();) {
    ++visited;
    at = commitSpriteInGroup(at->first, g_spriteSlots[at->first], stage, at);
  }
  EXPECT_EQ(visited, 3);
  EXPECT_EQ(stage.size(), 2u);
  EXPECT_EQ(g_sprites[21][0], nullptr);
}

}  // namespace

namespace {

// Loads in jump mode leave 1 x 1 blanks; the rebuild after the run loads what each
// slot recorded last, keeps the state of the last commands and swaps at the next commit.
TEST_F(SpriteTest, RebuildAfterAJumpLoadsTheLastImageWithTheLastState) {
  const std::string folder = dir_ + "images";
  std::filesystem::create_directories(folder);
  std::filesystem::path before = std::filesystem::current_path();
  // The working directory is moved into the image folder so the bare file names below resolve
  // there. It is restored at the end of the test.
  std::filesystem::current_path(folder);
  for (int size : {10, 20, 30}) {
    Image* image = createImage(size, size / 2, 32);
    // Each pixel is opaque with the size in its lowest byte, so the 30-pixel image reads
    // 0xFF00001E.
    for (int i = 0; i < image->pixelCount; ++i) image->pixels[i] = 0xFF000000u | uint32_t(size);
    ASSERT_EQ(saveImage(("p" + std::to_string(size) + ".png").c_str(), image, 1, 32, 1, 0), 1);
    freeImage(&image);
  }
  g_jumpMode = 1;
  for (int size : {10, 20, 30}) {
    ASSERT_EQ(loadImageIntoSprite(5, g_spriteSlots[5], ("p" + std::to_string(size) + ".png").c_str(), 0, 0), 1);
    backSprite(5)->x = float(size);
    commitSprite(5, g_spriteSlots[5]);
    // In jump mode, every load leaves a 1-pixel-wide blank, whichever file was named.
    EXPECT_EQ(frontSprite(5)->imageWidth, 1);
  }
  ASSERT_EQ(loadImageIntoSprite(6, g_spriteSlots[6], "missing.png", 0, 0), 1);  // not read while jumping
  commitSprite(6, g_spriteSlots[6]);
  g_jumpMode = 0;
  // The rebuild loads the last recorded file, p30.png, for slot 5. The commit then shows it with x
  // 30 from the last command, and no pending bits remain.
  restoreSprites(true);
  commitSprite(5, g_spriteSlots[5]);
  Sprite* s = frontSprite(5);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->imageWidth, 30);
  EXPECT_EQ(s->x, 30.0f);
  ASSERT_NE(s->textures[0], nullptr);
  EXPECT_EQ(s->pixels[0], 0xFF00001Eu);
  EXPECT_EQ(g_spriteSlots[5].pending, 0u);
  // The image that no longer exists: the sprite is gone rather than blank.
  EXPECT_EQ(g_sprites[6][0], nullptr);
  EXPECT_FALSE(g_spriteGroups[0].contains(6));
  std::filesystem::current_path(before);
}

}  // namespace

namespace {

// A reset keeps the managed sprite textures and makes group render targets again, empty.
TEST_F(SpriteTest, DeviceResetKeepsSpriteTexturesAndEmptiesGroupTargets) {
  ASSERT_TRUE(load(1, 16, 16));
  commitSprite(1, g_spriteSlots[1]);
  GpuTexture* texture = frontSprite(1)->textures[0];
  SpriteSlot& group = g_spriteSlots[2];
  ASSERT_TRUE(createRenderSprite(&backSprite(2), 32, 32, 0));
  // Using operator[] creates empty member and order maps for group 2, so it exists as a group
  // before it is attached.
  g_spriteGroups[2];
  g_spriteOrder[2];
  attachSprite(&backSprite(2), &frontSprite(2), group, 2, 0);
  group.faceOrKind[0] = static_cast<char>(kSourceGroup);
  commitSprite(2, group);
  GpuTexture* target = frontSprite(2)->textures[0];
  ASSERT_NE(target, nullptr);
  // The name is taken now because the reset releases this texture, and the recorded calls are
  // matched by name.
  const std::string targetName = gpuTextureName(target);
  ASSERT_EQ(gpuSetRenderTarget(g_pDevice, 0, frontSprite(2)->renderSurface), kGpuOk);
  // The group target is filled with a colour so the test can show that the reset leaves it empty
  // rather than keeping the old contents.
  ASSERT_EQ(gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFF336699u, 1.0f), kGpuOk);
  gpuStartRecording();
  ASSERT_EQ(resetDevice(), 1);
  EXPECT_EQ(frontSprite(1)->textures[0], texture);
  ASSERT_NE(frontSprite(2)->renderSurface, nullptr);
  EXPECT_THAT(gpuRecordedCalls(), testing::Contains("Release " + targetName));
  // The pixel starts at 1, so reading 0 proves the read-back wrote a cleared pixel.
  uint32_t pixel = 1;
  const GpuRect corner{0, 0, 1, 1};
  ASSERT_EQ(gpuReadSurface(g_pDevice, frontSprite(2)->renderSurface, &corner, &pixel, 4), kGpuOk);
  EXPECT_EQ(pixel, 0u);
  gpuStopRecording();
}

// Objects are cut from shared blocks: each zero-filled, aligned and apart from the others,
// a freed one given out again zero-filled, and more than the blocks hold come from the heap.
TEST(SpriteMemory, ObjectsAreZeroedApartReusedAndNeverRunOut) {
  // Asking for more objects than twice kSpriteCount uses up the shared blocks, so the rest must
  // come from the heap.
  constexpr int kMany = 2 * kSpriteCount + 200;
  static const Sprite kZero{};
  std::vector<Sprite*> objects;
  for (int i = 0; i < kMany; ++i) {
    Sprite* s = zeroedSpriteMemory();
    ASSERT_NE(s, nullptr) << i;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % alignof(Sprite), 0u) << i;
    EXPECT_EQ(std::memcmp(s, &kZero, sizeof(Sprite)), 0) << i;
    // Every object is filled with 0xAB so that one given out again must have been zeroed by
    // zeroedSpriteMemory itself.
    std::memset(static_cast<void*>(s), 0xAB, sizeof(Sprite));
    objects.push_back(s);
  }
  std::vector<Sprite*> sorted = objects;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 1; i < sorted.size(); ++i)
    EXPECT_GE(reinterpret_cast<uintptr_t>(sorted[i]) - reinterpret_cast<uintptr_t>(sorted[i - 1]), sizeof(Sprite));
  for (Sprite* s : objects) releaseSpriteMemory(s);
  for (int i = 0; i < 3; ++i) {
    Sprite* again = zeroedSpriteMemory();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::memcmp(again, &kZero, sizeof(Sprite)), 0);
    objects[i] = again;
  }
  for (int i = 0; i < 3; ++i) releaseSpriteMemory(objects[i]);
}

// A change of the screen aspect places every live sprite again.
TEST_F(SpriteTest, AspectChangeMarksEverySpriteDirty) {
  ASSERT_TRUE(load(3, 8, 8));
  commitSprite(3, g_spriteSlots[3]);
  // The dirty flag is cleared on every object of the sprite, so the 1 read afterwards comes only
  // from markAllSpritesDirty.
  for (Sprite* s : g_sprites[3]) s->transformDirty = 0;
  markAllSpritesDirty();
  for (Sprite* s : g_sprites[3]) EXPECT_EQ(s->transformDirty, 1);
}

}  // namespace
