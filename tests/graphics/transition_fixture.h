// Transition tests: a device (the recording fake or GL) on a canvas of the size asked,
// empty sprite tables, and the pattern registry filled by the device creation.
#pragma once
#include "graphics/screen_quads.h"
#include "graphics/transitions/transition_tables.h"
#include "graphics/transitions/patterns.h"
#include "images/blend.h"
#include "runtime/crc.h"
#include "shell/display_modes.h"
#include "sprite_fixture.h"

class TransitionTest : public DeviceTestBase {
 protected:
  void start(bool fake, int width, int height) {
    initImageTables();  // the rule ramps
    gpuUseFakeDriver(fake);
    g_canvasWidth = width;
    g_canvasHeight = height;
    g_canvasHalfW = width / 2;
    g_canvasHalfH = height / 2;
    g_canvasAspect = static_cast<float>(width) / static_cast<float>(height);
    ASSERT_EQ(createDevice(), 1);
    ASSERT_EQ(createRenderTargets(0), 1);
    updateScalingQuads();  // the shell does this with every canvas size
    g_screenScale = 1.0f;
    g_assetScale = g_invAssetScale = g_assetDrawScale = 1.0f;
    g_screenCenterX = static_cast<float>(width) / 2;
    g_screenCenterY = static_cast<float>(height) / 2;
    g_jumpMode = 0;
    clearSpriteTables();
  }
  void TearDown() override {
    clearSpriteTables();
    g_effectRunning = 0;
    DeviceTestBase::TearDown();
  }
};

// The registered draw of a pattern name (null when not registered).
inline TransitionDrawFn pattern(const char* name) {
  auto it = g_transitionPatterns.find(crc32_hash(name));
  return it == g_transitionPatterns.end() ? nullptr : it->second;
}
