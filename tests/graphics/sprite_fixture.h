// Sprite tests on the recording fake of the gpu layer: a device with an 800 x 600 game
// screen, empty sprite tables before and after each test, and helpers that make pixel
// buffers as image loads hand them over.
#pragma once
#include <cstring>

#include "device_fixture.h"
#include "graphics/screen_transform.h"
#include "graphics/sprites/sprite_commit.h"
#include "graphics/sprites/sprite_geometry.h"
#include "graphics/sprites/sprites.h"
#include "images/image.h"
#include "shell/screen_command.h"

inline void clearSpriteTables() {
  releaseAllSprites();
  std::memset(g_spriteSlots, 0, sizeof g_spriteSlots);
}

class SpriteTest : public DeviceTestBase {
 protected:
  void SetUp() override {
    DeviceTestBase::SetUp();
    gpuUseFakeDriver(true);
    ASSERT_EQ(createDevice(), 1);
    ASSERT_EQ(createRenderTargets(0), 1);
    g_screenScale = 1.0f;
    g_assetScale = g_invAssetScale = g_assetDrawScale = 1.0f;
    g_screenCenterX = 400.0f;
    g_screenCenterY = 300.0f;
    g_jumpMode = 0;
    clearSpriteTables();
  }
  void TearDown() override {
    clearSpriteTables();
    g_screenScale = 1.0f;
    g_jumpMode = 0;
    DeviceTestBase::TearDown();
  }
  // A buffer of the allocImagePixels layout filled with a pattern of (x, y).
  static uint32_t* pixels(int width, int height) {
    uint32_t* p = allocImagePixels(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) p[y * width + x] = 0xFF000000u | uint32_t(y & 0xFF) << 8 | uint32_t(x & 0xFF);
    return p;
  }
  // Builds a width x height image into the back object of n and attaches it.
  static bool load(int n, int width, int height, int layout = 0, uint32_t flags = 0) {
    uint32_t* p = pixels(width, height);
    if (!buildSpriteTextures(&backSprite(n), p, width, height, layout, 1, flags)) {
      freeImagePixels(p);
      return false;
    }
    attachSprite(&backSprite(n), &frontSprite(n), g_spriteSlots[n], n, flags);
    g_spriteSlots[n].faceOrKind[0] = 0;
    return true;
  }
};
