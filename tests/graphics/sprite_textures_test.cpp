// Tiling of sprite images under the texture rules, and the texture writers.
#include <gmock/gmock.h>

#include <filesystem>

#include "graphics/sprites/sprite_images.h"
#include "graphics/texture_writes.h"
#include "images/image_cache.h"
#include "settings/settings.h"
#include "platform/gpu_fake.h"
#include "sprite_fixture.h"

namespace {

class SpriteTilesTest : public SpriteTest {
 protected:
  void TearDown() override {
    for (Sprite*& s : objects_) destroySprite(&s);
    g_maxTextureSize = 8192;
    g_deviceMaxTextureWidth = g_deviceMaxTextureHeight = 8192;
    g_texturePow2InEffect = g_textureSquareInEffect = 0;
    g_mipMapInEffect = 1;
    SpriteTest::TearDown();
  }
  Sprite* build(int width, int height, int layout = 0, uint32_t flags = 0) {
    uint32_t* p = pixels(width, height);
    Sprite* s = nullptr;
    if (!buildSpriteTextures(&s, p, width, height, layout, 1, flags)) {
      freeImagePixels(p);
      return nullptr;
    }
    objects_.push_back(s);
    return s;
  }
  std::vector<Sprite*> objects_;
};

TEST_F(SpriteTilesTest, WideImageTakesTwoTilesPlacedByTheCentreAnchor) {
  g_maxTextureSize = 2048;
  Sprite* s = build(3000, 100);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->tileCount, 2);
  EXPECT_EQ(s->tileWidth[0], 2048);
  EXPECT_EQ(s->tileTexWidth[0], 2048);
  EXPECT_EQ(s->tileWidth[1], 952);
  EXPECT_EQ(s->tileTexWidth[1], 1024);
  EXPECT_FLOAT_EQ(s->vertices[1][2].x - s->vertices[1][0].x, 1.0f);
  EXPECT_NEAR(s->vertices[0][0].x, -1.4648f, 1e-4);
  // The image's right edge: 952 of the second quad's 1024 texels.
  const float right = s->vertices[1][0].x + (s->vertices[1][2].x - s->vertices[1][0].x) * 952.0f / 1024.0f;
  EXPECT_NEAR(right, 1.4648f, 1e-4);
  // The anchor change lays the same quads out (texture coordinates stay).
  setSpriteAnchor(&s, 1.0f, 1.0f);
  EXPECT_NEAR(s->vertices[0][0].x, -1.4648f, 1e-4);
  EXPECT_FLOAT_EQ(s->vertices[1][2].x - s->vertices[1][0].x, 1.0f);
}

TEST_F(SpriteTilesTest, CellSheetUsesTheDeviceLimit) {
  g_maxTextureSize = 2048;
  g_deviceMaxTextureWidth = g_deviceMaxTextureHeight = 4096;
  Sprite* s = build(4096, 256, 0x30);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->tileCount, 1);
  EXPECT_EQ(s->cellWidth, 1024);
  EXPECT_FLOAT_EQ(s->vertices[0][2].u, 0.25f);
  setSpriteCell(nullptr, &s, 2, false);
  EXPECT_FLOAT_EQ(s->vertices[0][0].u, 0.5f);
  EXPECT_FLOAT_EQ(s->vertices[0][2].u, 0.75f);
}

TEST_F(SpriteTilesTest, TooManyTilesIsReportedAndLeavesTheBufferWithTheCaller) {
  g_maxTextureSize = 16;
  uint32_t* p = pixels(17 * 16, 16 * 16);
  Sprite* s = nullptr;
  EXPECT_FALSE(buildSpriteTextures(&s, p, 17 * 16, 16 * 16, 0, 1, 0));
  EXPECT_EQ(s, nullptr);
  freeImagePixels(p);
  EXPECT_THAT(report(), testing::HasSubstr("Sprite Size Over 17,16"));
}

TEST_F(SpriteTilesTest, TextureRules) {
  struct Case {
    int pow2, square, width, height, texWidth, texHeight;
  };
  const Case cases[] = {
      {0, 0, 301, 99, 302, 100}, {1, 0, 301, 99, 512, 128}, {1, 1, 301, 99, 512, 512}, {0, 1, 301, 99, 302, 302},
  };
  for (const Case& c : cases) {
    g_texturePow2InEffect = c.pow2;
    g_textureSquareInEffect = c.square;
    Sprite* s = build(c.width, c.height);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texWidth, c.texWidth) << c.pow2 << c.square;
    EXPECT_EQ(s->texHeight, c.texHeight) << c.pow2 << c.square;
  }
}

TEST_F(SpriteTilesTest, SameSizeReloadReusesTexturesOnlyForTheSameLayoutAndLevels) {
  Sprite* s = build(64, 32);
  ASSERT_NE(s, nullptr);
  GpuTexture* first = s->textures[0];
  uint32_t* p = pixels(64, 32);
  ASSERT_TRUE(buildSpriteTextures(&s, p, 64, 32, 0, 1, 0));
  EXPECT_EQ(s->textures[0], first);
  EXPECT_EQ(s->pixels, p);
  gpuStartRecording();
  p = pixels(64, 32);
  ASSERT_TRUE(buildSpriteTextures(&s, p, 64, 32, 0x10, 1, 0));  // two columns: new quads
  EXPECT_EQ(gpuRecordedCallsStartingWith("CreateTexture").size(), 1u);
  p = pixels(64, 32);
  ASSERT_TRUE(buildSpriteTextures(&s, p, 64, 32, 0x10, 1, kSpriteMipMapped));  // two levels now
  EXPECT_EQ(gpuRecordedCallsStartingWith("CreateTexture").size(), 2u);
  EXPECT_EQ(s->textureLevels, 2);
  gpuStopRecording();
}

// Whether every corner of every tile of s holds colour.
bool cornersHold(const Sprite* s, uint32_t colour) {
  for (int i = 0; i < s->tileCount; ++i)
    for (const SpriteVertex& v : s->vertices[i])
      if (v.color != colour) return false;
  return true;
}

// Applying an alpha leaves tiles alone that hold its colour already, so each way of
// (re)making the tiles must leave the alpha's next application knowing what they hold:
// a new image keeps the alpha but whitens its tiles, a copy takes the source's tiles.
TEST_F(SpriteTilesTest, AlphaReachesEveryCornerAfterEachWayOfMakingTheTiles) {
  g_maxTextureSize = 256;
  Sprite* s = build(600, 100);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->tileCount, 3);
  s->alpha = 128;
  applySpriteAlpha(s, nullptr, false);
  EXPECT_TRUE(cornersHold(s, 0x80FFFFFFu));

  uint32_t* p = pixels(300, 100);  // a new image: two new tiles, white
  ASSERT_TRUE(buildSpriteTextures(&objects_[0], p, 300, 100, 0, 1, 0));
  s = objects_[0];
  ASSERT_EQ(s->tileCount, 2);
  EXPECT_EQ(s->alpha, 128);
  EXPECT_TRUE(cornersHold(s, 0xFFFFFFFFu));
  applySpriteAlpha(s, nullptr, false);
  EXPECT_TRUE(cornersHold(s, 0x80FFFFFFu));

  p = pixels(40, 40);  // one tile, and one tile again in the same textures
  ASSERT_TRUE(buildSpriteTextures(&objects_[0], p, 40, 40, 0, 1, 0));
  applySpriteAlpha(objects_[0], nullptr, false);
  EXPECT_TRUE(cornersHold(objects_[0], 0x80FFFFFFu));
  p = pixels(40, 40);
  ASSERT_TRUE(buildSpriteTextures(&objects_[0], p, 40, 40, 0, 1, 0));
  applySpriteAlpha(objects_[0], nullptr, false);
  EXPECT_TRUE(cornersHold(objects_[0], 0x80FFFFFFu));

  // The twin takes the alpha over all of its own tiles, also when it has more.
  Sprite* twin = build(600, 100);
  ASSERT_NE(twin, nullptr);
  objects_[0]->alpha = 64;
  applySpriteAlpha(objects_[0], twin, true);
  EXPECT_EQ(twin->alpha, 64);
  EXPECT_TRUE(cornersHold(twin, 0x40FFFFFFu));

  // A copy takes the source's tiles and colours them with its alpha; a reset whitens.
  Sprite* copy = build(40, 40);
  ASSERT_NE(copy, nullptr);
  copySpriteState(&copy, &objects_[0]);
  EXPECT_TRUE(cornersHold(copy, 0x40FFFFFFu));
  resetSpriteState(&copy, 0);
  EXPECT_TRUE(cornersHold(copy, 0xFFFFFFFFu));
  copy->alpha = 64;
  applySpriteAlpha(copy, nullptr, false);
  EXPECT_TRUE(cornersHold(copy, 0x40FFFFFFu));
}

// Level `level` of a texture as 32-bit words (A8R8G8B8).
std::vector<uint32_t> levelWords(GpuTexture* t, int level) {
  GpuLockedRect locked{};
  EXPECT_EQ(gpuLockRect(t, level, &locked, nullptr, 0), kGpuOk);
  uint32_t w = 0, h = 0;
  gpuGetTextureSize(t, &w, &h);
  w >>= level;
  h >>= level;
  std::vector<uint32_t> out(size_t(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    std::memcpy(&out[y * w], static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch, w * 4);
  gpuUnlockRect(t, level);
  return out;
}

TEST_F(SpriteTilesTest, WriterPadsRowsAndRowsBelowWithTransparentBlack) {
  GpuTexture* t = nullptr;
  uint32_t tw = 512, th = 256;
  ASSERT_EQ(createTexture(&t, &tw, &th, 2), 1);
  // Fill with garbage so the padding has to be written.
  for (int level : {0, 1}) {
    GpuLockedRect locked{};
    ASSERT_EQ(gpuLockRect(t, level, &locked, nullptr, 0), kGpuOk);
    std::memset(locked.bits, 0x5A, size_t(locked.pitch) * (th >> level));
    gpuUnlockRect(t, level);
  }
  uint32_t* p = pixels(300, 200);
  const int32_t w = 300, h = 200, texW = 512, texH = 256;
  writeTexture2(&t, p, 0, &w, &h, &texW, &texH);
  std::vector<uint32_t> words = levelWords(t, 0);
  EXPECT_EQ(words[0], p[0]);
  EXPECT_EQ(words[199 * 512 + 299], p[199 * 300 + 299]);
  EXPECT_EQ(words[10 * 512 + 300], 0u);
  EXPECT_EQ(words[200 * 512], 0u);
  EXPECT_EQ(words[255 * 512 + 511], 0u);
  // Level 1: rows of 150 pixels taken from a 150-wide image.
  uint32_t* half = pixels(150, 100);
  writeTexture2(&t, half, 1, &w, &h, &texW, &texH);
  words = levelWords(t, 1);
  EXPECT_EQ(words[99 * 256 + 149], half[99 * 150 + 149]);
  EXPECT_EQ(words[99 * 256 + 150], 0u);
  EXPECT_EQ(words[127 * 256], 0u);
  // A size larger than the level is cut at the level's edge, and a level the texture
  // does not have is reported without a write.
  const int32_t big = 4096;
  uint32_t* large = allocImagePixels(4096, 4096);
  std::memset(large, 0x11, size_t(4096) * 4096 * 4);
  writeTexture2(&t, large, 0, &big, &big, &big, &big);
  writeTexture2(&t, large, 3, &w, &h, &texW, &texH);
  EXPECT_THAT(report(), testing::HasSubstr("writeTexture2 LockRect"));
  freeImagePixels(large);
  freeImagePixels(half);
  freeImagePixels(p);
  gpuReleaseTexture(t);
}

TEST_F(SpriteTilesTest, TiledImageUploadsEachTileFromItsPlace) {
  g_maxTextureSize = 64;
  Sprite* s = build(100, 70);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->tileCount, 4);
  const std::vector<uint32_t> tile3 = levelWords(s->textures[3], 0);  // 64-wide texture of 36 x 6 pixels
  EXPECT_EQ(s->tileTexWidth[3], 64);
  EXPECT_EQ(s->tileTexHeight[3], 8);
  EXPECT_EQ(tile3[0], s->pixels[64 * 100 + 64]);
  EXPECT_EQ(tile3[5 * 64 + 35], s->pixels[69 * 100 + 99]);
  EXPECT_EQ(tile3[5 * 64 + 36], 0u);
  EXPECT_EQ(tile3[7 * 64], 0u);
}

TEST_F(SpriteTilesTest, MipMappedSpriteHasASecondLevelFromItsPixels) {
  Sprite* s = build(64, 32, 0, kSpriteMipMapped);
  ASSERT_NE(s, nullptr);
  const std::vector<uint32_t> level1 = levelWords(s->textures[0], 1);
  ASSERT_EQ(level1.size(), 32u * 16u);
  EXPECT_NE(level1[15 * 32 + 31], 0u);
}

TEST_F(SpriteTilesTest, MaskFailureReleasesOnlyTheMaskTextures) {
  Sprite* s = build(32, 32);
  ASSERT_NE(s, nullptr);
  uint32_t* mask = pixels(32, 32);
  gpuInjectFault(kGpuFaultCreateTexture, kGpuErrOutOfVideoMemory);
  EXPECT_FALSE(writeMaskTextures(&s, mask, 32, 32));
  gpuClearFaults();
  ASSERT_EQ(objects_[0], s);
  EXPECT_NE(s->textures[0], nullptr);
  EXPECT_EQ(s->maskTextures[0], nullptr);
  EXPECT_TRUE(writeMaskTextures(&s, mask, 32, 32));
  EXPECT_NE(s->maskTextures[0], nullptr);
  freeImagePixels(mask);
}

}  // namespace

namespace {

// A cached picture is copied into the object's buffer and its textures in one pass;
// both must hold the picture, with the texture's padding cleared.
TEST_F(SpriteTilesTest, CachedPictureReachesPixelsAndTextures) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  Image* image = createImage(37, 21, 32);
  for (int i = 0; i < image->pixelCount; ++i) image->pixels[i] = 0x80000000u | uint32_t(i * 2654435761u >> 8);
  ASSERT_EQ(saveImage("pic.png", image, 1, 32, 1, 0), 1);
  g_cacheMaxSize = 1 << 20;
  for (int pass = 0; pass < 3; ++pass) {
    ASSERT_EQ(loadImageIntoSprite(1, g_spriteSlots[1], "pic.png", 0, 0), 1) << pass;
    Sprite* s = currentSprite(1);
    ASSERT_EQ(std::memcmp(s->pixels, image->pixels, size_t(image->pixelCount) * 4), 0) << pass;
    const std::vector<uint32_t> words = levelWords(s->textures[0], 0);
    for (int y = 0; y < 21; ++y) ASSERT_EQ(std::memcmp(&words[y * s->texWidth], &image->pixels[y * 37], 37 * 4), 0);
    EXPECT_EQ(words[s->texWidth - 1], 0u) << pass;  // 37 wide in a 38-wide texture
    if (pass == 1) commitSprite(1, g_spriteSlots[1]);  // the next load builds new textures
  }
  g_cacheMaxSize = 0;
  purgeImageCache({});
  freeImage(&image);
  std::filesystem::current_path(before);
}

}  // namespace

namespace {

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A thousand sprites of 8192 x 8192 under a texture memory that holds one of them, and a
// driver refusing a texture outright: a report per sprite that cannot be made, and the
// sprites made before and after still work.
TEST_F(SpriteTilesTest, SpritesPastTheTextureMemoryAreReportedOneByOne) {
  gpuSetTextureBudget(300u << 20);
  int made = 0;
  for (int n = 0; n < kSpriteCount; ++n) made += createRenderSprite(&g_sprites[n][0], 8192, 8192, 0) ? 1 : 0;
  EXPECT_EQ(made, 1);
  EXPECT_EQ(g_sprites[1][0], nullptr);
  EXPECT_EQ(occurrences(report(), "CreateTexture RenderTarget D3DERR_OUTOFVIDEOMEMORY"), size_t(kSpriteCount - 1));
  // The memory of a released sprite is free again (a managed texture counts its CPU copy).
  destroySprite(&g_sprites[0][0]);
  EXPECT_TRUE(createSpriteTexture(&g_sprites[0][0], 4096, 8192, 0));
  destroySprite(&g_sprites[0][0]);
  gpuInjectFault(kGpuFaultCreateTexture, kGpuErrOutOfVideoMemory, 0, 1);
  EXPECT_FALSE(createSpriteTexture(&g_sprites[2][0], 64, 64, 0));
  EXPECT_EQ(g_sprites[2][0], nullptr);
  EXPECT_NE(build(64, 64), nullptr);
  gpuSetTextureBudget(0);
}

}  // namespace
