// Where sprites land: quads, cells, placement, matrices and the screen rectangle.
#include <gmock/gmock.h>

#include <filesystem>

#include "graphics/sprites/sprite_images.h"
#include "settings/settings.h"
#include "shell/display_modes.h"
#include "sprite_fixture.h"

namespace {

// Target pixel of a quad point through world x view x projection and an 800 x 600 viewport.
void toPixel(const Sprite* s, float x, float y, float* px, float* py) {
  const float in[4] = {x, y, 0.0f, 1.0f};
  float a[4] = {}, b[4] = {}, c[4] = {};
  // The point is a row vector times a row-major 4 x 4 matrix, applied world, then view, then
  // projection.
  auto apply = [](const float* v, const float* m, float* out) {
    for (int j = 0; j < 4; ++j) out[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + v[3] * m[12 + j];
  };
  apply(in, s->worldMatrix, a);
  apply(a, s->viewMatrix, b);
  apply(b, s->projectionMatrix, c);
  *px = (c[0] / c[3]) * 400.0f + 400.0f;
  *py = -(c[1] / c[3]) * 300.0f + 300.0f;
}

// A 200 x 100 image with flags 1 gets a 256 x 128 texture, and its quad covers the whole texture.
// The image's own pixels must come out at 200 x 100 with their centre at 399.5, 299.5, half a
// pixel off 400, 300.
TEST_F(SpriteTest, ImageLandsCentredOnItsPositionAtScaleOne) {
  Sprite* s = nullptr;
  ASSERT_TRUE(createSprite(&s, 200, 100, 1));
  ASSERT_EQ(s->texWidth, 256);
  resetSpriteState(&s, 0);
  s->x = 400.0f;
  s->y = 300.0f;
  placeSprite3D(&s, &s, g_spriteSlots[0], 400.0f, 300.0f, 800.0f / 600.0f, 0, 0);
  // placeSprite3D clears the dirty flag once it has built the matrices.
  EXPECT_EQ(s->transformDirty, 0);
  const SpriteVertex* v = s->vertices[0];
  // The image's own pixels: 200 / 256 of the quad across, 100 / 128 down.
  const float imageRight = v[0].x + (v[2].x - v[0].x) * 200.0f / 256.0f;
  const float imageBottom = v[0].y + (v[1].y - v[0].y) * 100.0f / 128.0f;
  float left, top, right, bottom;
  toPixel(s, v[0].x, v[0].y, &left, &top);
  toPixel(s, imageRight, imageBottom, &right, &bottom);
  EXPECT_NEAR(right - left, 200.0f, 0.01f);
  EXPECT_NEAR(bottom - top, 100.0f, 0.01f);
  EXPECT_NEAR((left + right) / 2, 399.5f, 0.01f);
  EXPECT_NEAR((top + bottom) / 2, 299.5f, 0.01f);
  destroySprite(&s);
}

TEST_F(SpriteTest, PlacementCases) {
  struct Case {
    const char* what;
    float screenScale, x, screenW;
    int kind;
    uint32_t flags, running;
    float expectX, expectScale;
  };
  // In display pixels (kind 0) at scale 1.5, x 100.6 becomes 150.9; it snaps to 151 only when no
  // motion is running. In game pixels (kind 1), x 100 gives 150 at scale 1.5. A 200-wide screen at
  // scale 1 zooms by 2 about the 400 centre: 400 + (410 - 400) * 2 = 420. Either flag skips that
  // zoom.
  const Case cases[] = {
      {"display pixels snap", 1.5f, 100.6f, 100.0f, 0, 0, 0, 151.0f, 1.0f},
      {"display pixels while moving", 1.5f, 100.6f, 100.0f, 0, 0, 1, 150.9f, 1.0f},
      {"game pixels scale", 1.5f, 100.0f, 100.0f, 1, 0, 0, 150.0f, 1.5f},
      {"zoom 200 %", 1.0f, 410.0f, 200.0f, 1, 0, 0, 420.0f, 2.0f},
      {"zoom skipped by flag 0x20", 1.0f, 410.0f, 200.0f, 1, kSpriteNoScreenTransform, 0, 410.0f, 1.0f},
      {"zoom skipped by the window layer", 1.0f, 410.0f, 200.0f, 1, kSpriteNoWindowQuake, 0, 410.0f, 1.0f},
  };
  for (const Case& c : cases) {
    g_screenScale = c.screenScale;
    g_screenW[0] = c.screenW;
    Sprite* s = nullptr;
    ASSERT_TRUE(createSprite(&s, 16, 16, 0));
    resetSpriteState(&s, c.flags);
    s->x = c.x;
    s->resolutionKind = c.kind;
    s->transformDirty = 1;
    SpriteSlot slot{};
    slot.runningMotions = c.running;
    float x = 0, y = 0, sx = 1.0f, sy = 1.0f;
    EXPECT_TRUE(computeSpritePlacement(&x, &y, &sx, &sy, &s, &s, slot, 0, 0)) << c.what;
    EXPECT_NEAR(x, c.expectX, 1e-4) << c.what;
    EXPECT_NEAR(sx, c.expectScale, 1e-6) << c.what;
    // A second call without a new dirty mark returns false and leaves the placement as it was.
    EXPECT_FALSE(computeSpritePlacement(&x, &y, &sx, &sy, &s, &s, slot, 0, 0)) << c.what << ": not dirty";
    destroySprite(&s);
  }
  // g_screenW[0] is a global the cases change, so it is set back to 100.
  g_screenW[0] = 100.0f;
}

TEST_F(SpriteTest, SpriteQuakeMovesUnlessEffectSkipSaysNo) {
  for (int skip : {0, 1}) {
    g_effectSkip = skip;
    Sprite* s = nullptr;
    ASSERT_TRUE(createSprite(&s, 16, 16, 0));
    resetSpriteState(&s, 0);
    s->x = 50.0f;
    SpriteSlot slot{};
    slot.quakeOffsetX = 3.0f;
    slot.quakeAmplitudeX = 4;
    float x = 0, y = 0, sx = 1, sy = 1;
    ASSERT_TRUE(computeSpritePlacement(&x, &y, &sx, &sy, &s, &s, slot, 0, 0));
    // The quake offset of 3 is added to x 50 unless g_effectSkip is set.
    EXPECT_EQ(x, skip ? 50.0f : 53.0f);
    // A running quake keeps the matrices being rebuilt.
    EXPECT_EQ(computeSpritePlacement(&x, &y, &sx, &sy, &s, &s, slot, 0, 0), skip == 0);
    destroySprite(&s);
  }
  g_effectSkip = 0;
}

TEST_F(SpriteTest, CellsAreNumberedDownEachColumn) {
  // Layout 0x12 cuts the 64 x 96 image into 32 x 32 cells. Cells run down each column: 0 to 2 in
  // column 0 and 3 to 5 in column 1, so cell 5 sits in column 1, row 2.
  ASSERT_TRUE(load(2, 64, 96, 0x12));  // 3 rows, 2 columns
  Sprite* s = backSprite(2);
  // Passing true also gives the front object the cell number and the same texture coordinates.
  setSpriteCell(&frontSprite(2), &backSprite(2), 5, true);
  const float du = 32.0f / s->texWidth, dv = 32.0f / s->texHeight;
  EXPECT_FLOAT_EQ(s->vertices[0][0].u, du);
  EXPECT_FLOAT_EQ(s->vertices[0][2].u, 2 * du);
  EXPECT_FLOAT_EQ(s->vertices[0][0].v, 2 * dv);
  EXPECT_FLOAT_EQ(s->vertices[0][1].v, 3 * dv);
  EXPECT_EQ(frontSprite(2)->cell, 5);
  EXPECT_FLOAT_EQ(frontSprite(2)->vertices[0][1].v, 3 * dv);
}

TEST_F(SpriteTest, RectangleUsesTheFinalValueOfARunningMotion) {
  ASSERT_TRUE(load(30, 40, 20));
  Sprite** s = &backSprite(30);
  (*s)->x = 100.0f;
  (*s)->y = 50.0f;
  SpriteRect rect{};
  getSpriteRect(&rect, s, g_spriteSlots[30]);
  // The 40 x 20 image is centred on 100, 50, so its left edge is 100 - 20 = 80 and its top is 50 -
  // 10 = 40.
  EXPECT_EQ(rect.left, 80);
  EXPECT_EQ(rect.top, 40);
  EXPECT_EQ(rect.right, 120);
  EXPECT_EQ(rect.centreY, 50);
  Motion m{};
  m.endValue = 300;
  g_motionX[30].push_back(m);
  g_spriteSlots[30].runningMotions = 1;
  getSpriteRect(&rect, s, g_spriteSlots[30]);
  // With an X motion running, the rectangle uses its end value 300 in place of x, so left is 300 -
  // 20 = 280.
  EXPECT_EQ(rect.left, 280);
}

TEST_F(SpriteTest, RectangleOfValuesBeyondTheIntegerRangeIsHeldAtItsEnds) {
  // A save may hold any position, scale and anchor: each edge is held within the range.
  ASSERT_TRUE(load(31, 40, 20));
  Sprite** s = &backSprite(31);
  (*s)->x = 3e9f;
  (*s)->y = -3e9f;
  (*s)->scaleX = 1e30f;
  (*s)->anchorX = INT32_MAX;
  (*s)->anchorY = INT32_MIN;
  SpriteRect rect{};
  getSpriteRect(&rect, s, g_spriteSlots[31]);
  EXPECT_EQ(rect.left, INT32_MIN);
  EXPECT_EQ(rect.right, -1);
  EXPECT_EQ(rect.top, INT32_MAX);
  EXPECT_EQ(rect.bottom, INT32_MAX);
}

}  // namespace

namespace {

// The screen picture: the canvas read back, or the stage composed while jumping.
TEST_F(SpriteTest, ScreenPictureFromTheCanvasOrComposedWhileJumping) {
  // The stage canvas is filled with one colour, so any pixel of the read-back picture must carry
  // it.
  g_pStageSurface = g_pBackSurface;  // the stage canvas (the present path chooses it in a run)
  ASSERT_EQ(gpuSetRenderTarget(g_pDevice, 0, g_pStageSurface), kGpuOk);
  ASSERT_EQ(gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFF123456u, 1.0f), kGpuOk);
  Image* picture = nullptr;
  captureScreenImage(&picture, 0, 0, false);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, g_canvasWidth);
  EXPECT_EQ(picture->height, g_canvasHeight);
  EXPECT_EQ(picture->pixels[0], 0xFF123456u);
  // With a target size and the last argument true, the picture comes back at 32 pixels wide. It
  // still holds the uniform colour.
  captureScreenImage(&picture, 32, 18, true);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 32);
  EXPECT_EQ(picture->pixels[5 * 32 + 5], 0xFF123456u);

  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  Image* red = createImage(4, 2, 32);
  for (int i = 0; i < 8; ++i) red->pixels[i] = 0xFFFF0000u;
  ASSERT_EQ(saveImage("red.png", red, 1, 32, 1, 0), 1);
  freeImage(&red);
  ASSERT_EQ(loadImageIntoSprite(7, g_spriteSlots[7], "red.png", 0, 0), 1);
  commitSprite(7, g_spriteSlots[7]);
  frontSprite(7)->x = 10.0f;  // centre anchor: the image covers x 8..11, y 299..300
  frontSprite(7)->y = 300.0f;
  // While jumping, the picture is composed from the sprites at the game size, not read from the
  // canvas.
  g_gameSize[0] = 800;
  g_gameSize[1] = 600;
  g_jumpMode = 1;
  captureScreenImage(&picture, 0, 0, false);
  g_jumpMode = 0;
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 800);
  // The low 24 bits are compared so the alpha of the composed pixels does not matter. The red
  // shows at x 8 on row 299 but not at x 7 or on row 301.
  EXPECT_EQ(picture->pixels[299 * 800 + 8] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(picture->pixels[299 * 800 + 7] & 0xFFFFFF, 0u);
  EXPECT_EQ(picture->pixels[301 * 800 + 8] & 0xFFFFFF, 0u);
  freeImage(&picture);
  std::filesystem::current_path(before);
}

}  // namespace
