// The launch dialog's rules: screen fit, first-start resolution, the resolution kept
// across an aspect change, and the ":DBD" mark.
#include "shell/launch_settings.h"

#include <gtest/gtest.h>

#include "persist/settings_defaults.h"
#include "shell/diagnostics_report.h"
#include "shell/display_modes.h"

namespace {

class LaunchRules : public testing::Test {
 protected:
  void SetUp() override {
    int rw = 0, rh = 0;
    g_screenAspect = 0;
    buildWindowSizeTable(1280, 720, 1, &rw, &rh);  // 480x270 .. 1920x1080
  }
  void TearDown() override { g_freeMemoryMB = g_videoMemoryMB = 0; }
};

TEST_F(LaunchRules, ScreenFitKeepsThePresetRatio) {
  EXPECT_EQ(screenFitFor(1920, 1080).width, 1920);
  EXPECT_EQ(screenFitFor(1280, 1024).width, 1280);  // a tall screen: width-bound
  EXPECT_EQ(screenFitFor(1280, 1024).height, 720);
  EXPECT_EQ(screenFitFor(2560, 1080).width, 1920);  // a wide screen: height-bound
}

TEST_F(LaunchRules, FirstStartResolution) {
  const struct {
    int gameW, assetW;
    bool firstStart;
    uint32_t freeMB, videoMB;
    int fitW, resolution, windowWidth;
    int wantResolution, wantWindowWidth;
  } cases[] = {
      // The game's width equals the asset width: the window keeps the game size.
      {1280, 1280, true, 8000, 1024, 1920, 1280, 0, 1280, 1280},
      // Little memory or video memory: the same.
      {1280, 1920, true, 1000, 1024, 1920, 1280, 0, 1280, 1280},
      {1280, 1920, true, 8000, 128, 1920, 1280, 0, 1280, 1280},
      // Otherwise the largest preset below min(fit, 1366).
      {1280, 1920, true, 8000, 1024, 1920, 1280, 0, 1280, 1280},
      {1280, 1920, true, 8000, 1024, 1280, 1280, 0, 1024, 1024},  // a 1280 screen: 1024
      {960, 1920, true, 8000, 1024, 1280, 960, 0, 960, 960},
      {640, 1920, true, 8000, 1024, 1280, 640, 0, 640, 640},
      // A later start keeps the resolution; one no preset has becomes the game width.
      {1280, 1920, false, 8000, 1024, 1920, 1600, 700, 1600, 700},
      {1280, 1920, false, 8000, 1024, 1920, 1000, 700, 1280, 700},
  };
  for (const auto& c : cases) {
    g_freeMemoryMB = c.freeMB;
    g_videoMemoryMB = c.videoMB;
    g_resolution = c.resolution;
    g_windowWidth = c.windowWidth;
    chooseLaunchResolution(c.gameW, c.assetW, c.firstStart, ScreenFit{c.fitW, c.fitW * 9 / 16});
    EXPECT_EQ(g_resolution, c.wantResolution) << c.gameW << " " << c.assetW << " fit " << c.fitW;
    EXPECT_EQ(g_windowWidth, c.wantWindowWidth) << c.gameW << " " << c.assetW << " fit " << c.fitW;
  }
}

TEST_F(LaunchRules, AspectChangeRemapsTheResolution) {
  const struct {
    int resolution;
    bool wide;
    int fitW, want;
  } cases[] = {
      {400, true, 1920, 480},    {1200, true, 1920, 1280}, {1400, true, 1920, 1440}, {1024, true, 1920, 1024},
      {480, false, 1920, 400},   {1024, false, 1920, 1024}, {1024, false, 800, 640},  {1280, false, 1280, 1280},
      {1280, false, 1200, 960},  {1366, false, 1280, 1280}, {1366, false, 1200, 1024}, {1600, false, 1440, 1440},
      {1600, false, 1400, 1200}, {1920, false, 1600, 1600}, {1920, false, 1500, 1440}, {800, false, 1920, 800},
  };
  for (const auto& c : cases)
    EXPECT_EQ(remapResolution(c.resolution, c.wide, c.fitW), c.want) << c.resolution << (c.wide ? " wide" : " narrow");
}

TEST_F(LaunchRules, DotByDotMark) {
  EXPECT_EQ(launchPresetLabel(5, 1280, 1920, 0), "1280x 720:DBD");
  EXPECT_EQ(launchPresetLabel(9, 1280, 1920, 0), "1920x1080");
  EXPECT_EQ(launchPresetLabel(9, 1280, 1920, 1), "1920x1080:DBD");  // the asset width with flag bit 0
  EXPECT_EQ(launchPresetLabel(0, 1280, 1920, 0), " 480x 270");
}

}  // namespace
