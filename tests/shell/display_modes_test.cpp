// Display geometry: window-size presets, canvas, present rectangles, window limits,
// frame period and the Zoom-mode edge scrolling.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/motion/frame_commit.h"
#include "graphics/present.h"
#include "settings/settings.h"
#include "platform/events.h"
#include "script/core/line_loop.h"
#include "shell/display_modes.h"
#include "shell/main_window.h"
#include "shell/screen_command.h"
#include "shell/shell_texts.h"

namespace {

class DisplayModes : public testing::Test {
 protected:
  void SetUp() override {
    platformInitVideo();
    g_screenAspect = 0;
    g_screenAspect2 = 1;
    g_screenScale = 1.0f;
    g_resolution = 0;
    g_windowWidth = g_windowHeight = 0;
    g_windowChange = 0;
    g_fullScreen = 0;
    g_menuAttached = 0;
    g_useLocalLanguage = 0;
    g_frameMetrics = FrameMetrics{};
    g_frameExtraW = g_frameExtraH = g_frameTopH = 0;
  }
  void canvas(int w, int h) {
    g_canvasWidth = w;
    g_canvasHeight = h;
  }
};

struct SizeTableCase {
  int gameW, gameH, screenAspect, force;
  int firstW, firstH, lastW, lastH;
  int aspectAfter;
};

TEST_F(DisplayModes, WindowSizePresetsFollowTheGameRatio) {
  const SizeTableCase cases[] = {
      {1280, 720, 0, 1, 480, 270, 1920, 1080, 0},   // 16:9
      {1920, 1080, 1, 1, 400, 300, 1600, 1200, 1},  // 16:9 with the 4:3 choice
      {800, 600, 0, 1, 400, 300, 1600, 1200, 1},    // 4:3 forces the 4:3 choice
      {800, 600, 0, 0, 400, 300, 1600, 1200, 0},    //   unless not asked to
      {600, 800, 0, 1, 300, 400, 1200, 1600, 1},    // 3:4
      {720, 1280, 0, 1, 270, 480, 1080, 1920, 0},   // 9:16
      {1000, 700, 0, 1, 1000, 700, 1000, 700, 1},   // any other ratio: the game size
      {1000, 700, 0, 0, 1000, 700, 1000, 700, 0},
  };
  for (const SizeTableCase& c : cases) {
    g_screenAspect = c.screenAspect;
    int rw = 0, rh = 0;
    buildWindowSizeTable(c.gameW, c.gameH, c.force, &rw, &rh);
    SCOPED_TRACE(std::to_string(c.gameW) + "x" + std::to_string(c.gameH));
    EXPECT_EQ(g_windowSizes[0].width, c.firstW);
    EXPECT_EQ(g_windowSizes[0].height, c.firstH);
    EXPECT_EQ(g_windowSizes[9].width, c.lastW);
    EXPECT_EQ(g_windowSizes[9].height, c.lastH);
    EXPECT_EQ(g_screenAspect, c.aspectAfter);
  }
}

TEST_F(DisplayModes, ReducedRatioAndLabels) {
  int rw = 0, rh = 0;
  buildWindowSizeTable(1280, 720, 1, &rw, &rh);
  EXPECT_EQ(rw, 16);
  EXPECT_EQ(rh, 9);
  EXPECT_STREQ(g_windowSizes[0].label, " 480x 270");
  EXPECT_STREQ(g_windowSizes[9].label, "1920x1080");
  // A game size with no ratio (0) gives itself and no division.
  buildWindowSizeTable(0, 0, 0, &rw, &rh);
  EXPECT_EQ(g_windowSizes[0].width, 0);
}

TEST_F(DisplayModes, ChosenResolutionIsMarked) {
  g_resolution = 1280;
  updateCanvasGeometry(1280, 720, 1);
  EXPECT_EQ(std::string(g_windowSizes[5].label), std::string("1280x 720") + kMagnificationText);
  EXPECT_STREQ(g_windowSizes[4].label, "1024x 576");
  g_useLocalLanguage = 1;
  updateCanvasGeometry(1280, 720, 1);
  EXPECT_EQ(std::string(g_windowSizes[5].label), std::string("1280x 720") + kMagnificationTextLocal);
}

TEST_F(DisplayModes, FourThreeChoiceMakesTheGameHeightThreeQuarters) {
  g_screenAspect = 1;
  updateCanvasGeometry(1280, 720, 1);
  EXPECT_EQ(g_windowSizes[0].width, 400);  // the 4:3 list
  EXPECT_EQ(g_gameSize[0], 1280);
  EXPECT_EQ(g_gameSize[1], 960);
  EXPECT_EQ(g_canvasHeight, 960);
  // Without the screen command's aspect flag the height stays.
  g_screenAspect2 = 0;
  updateCanvasGeometry(1280, 720, 0);
  EXPECT_EQ(g_gameSize[1], 720);
}

TEST_F(DisplayModes, CanvasIsGameSizeTimesScaleRounded) {
  g_screenScale = 1.5f;
  g_fullScreen = 1;  // a window would be cut to the test machine's monitor
  updateCanvasGeometry(853, 480, 0);  // not 16:9: no forced 4:3 choice
  EXPECT_EQ(g_canvasWidth, 1280);  // 1279.5 rounds up
  EXPECT_EQ(g_canvasHeight, 720);
  EXPECT_EQ(g_canvasHalfW, 640);
  EXPECT_EQ(g_canvasPixels, 1280 * 720);
  EXPECT_FLOAT_EQ(g_canvasAspect, 1280.0f / 720.0f);
  // No stored window size: the client takes the canvas size.
  EXPECT_EQ(g_windowWidth, 1280);
  EXPECT_EQ(g_windowHeight, 720);
}

TEST_F(DisplayModes, FramePeriodFromRefreshRate) {
  const struct {
    int refresh;
    uint32_t num, den;
  } cases[] = {{60, 50, 3}, {75, 40, 3}, {0, 50, 3}, {1, 50, 3}, {144, 125, 18}, {59, 1000, 59}, {120, 25, 3}};
  for (const auto& c : cases) {
    uint32_t num = 0, den = 0;
    framePeriodFromRefresh(c.refresh, &num, &den);
    EXPECT_EQ(num, c.num) << c.refresh;
    EXPECT_EQ(den, c.den) << c.refresh;
  }
}

struct RectCase {
  int cw, ch, mw, mh;
  int frameW, frameH, caption;
  GpuRect original, normal, zoom;
  int overflowX, overflowY;
  int maxW, maxH;
};

bool sameRect(const GpuRect& a, const GpuRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string show(const GpuRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST_F(DisplayModes, PresentRectanglesAndWindowLimit) {
  const RectCase cases[] = {
      // 16:9 canvas on a 16:9 monitor: every mode fills it.
      {1280, 720, 1920, 1080, 0, 0, 0, {320, 180, 1600, 900}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 0, 0, 1920,
       1080},
      // 4:3 canvas on a 16:9 monitor: fitted by height, zoomed by width (vertical overflow).
      {800, 600, 1920, 1080, 0, 0, 0, {560, 240, 1360, 840}, {240, 0, 1680, 1080}, {0, -180, 1920, 1260}, 0, -360,
       1440, 1080},
      // The same with a sizing frame and caption: the limit keeps the aspect inside the monitor.
      {800, 600, 1920, 1080, 4, 4, 23, {560, 240, 1360, 840}, {240, 0, 1680, 1080}, {0, -180, 1920, 1260}, 0, -360,
       1397, 1048},
      // 16:9 canvas on a 4:3 monitor: fitted by width, zoomed by height (horizontal overflow).
      {1280, 720, 1024, 768, 0, 0, 0, {-128, 24, 1152, 744}, {0, 96, 1024, 672}, {-170, 0, 1195, 768}, -341, 0,
       1024, 576},
      // A canvas larger than the monitor: "Original" hangs over every edge.
      {2560, 1440, 1920, 1080, 0, 0, 0, {-320, -180, 2240, 1260}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 0, 0,
       1920, 1080},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.cw) + "x" + std::to_string(c.ch) + " on " + std::to_string(c.mw) + "x" +
                 std::to_string(c.mh) + " frame " + std::to_string(c.frameW));
    canvas(c.cw, c.ch);
    g_frameExtraW = c.frameW * 2;
    g_frameExtraH = c.frameH * 2 + c.caption;
    g_windowWidth = 640;
    g_windowHeight = 360;
    layoutDisplayRects(c.mw, c.mh);
    EXPECT_TRUE(sameRect(g_presentSrcRects[2], GpuRect{0, 0, c.cw, c.ch}));
    EXPECT_TRUE(sameRect(g_presentDstRects[1], GpuRect{0, 0, c.mw, c.mh}));
    EXPECT_TRUE(sameRect(g_presentDstRects[2], c.original)) << show(g_presentDstRects[2]);
    EXPECT_TRUE(sameRect(g_presentDstRects[3], c.normal)) << show(g_presentDstRects[3]);
    EXPECT_TRUE(sameRect(g_presentDstRects[4], c.zoom)) << show(g_presentDstRects[4]);
    EXPECT_EQ(g_zoomOverflow[0], c.overflowX);
    EXPECT_EQ(g_zoomOverflow[1], c.overflowY);
    EXPECT_EQ(g_maxClientSize[0], c.maxW);
    EXPECT_EQ(g_maxClientSize[1], c.maxH);
  }
  EXPECT_EQ(g_full1Sizes[0][0], 1280);
  EXPECT_EQ(g_full1Sizes[1][1], 600);
}

TEST_F(DisplayModes, WindowTooLargeForTheMonitorShrinksToTheLimit) {
  canvas(1280, 720);
  g_windowWidth = 1920;
  g_windowHeight = 1080;
  layoutDisplayRects(1366, 768);
  EXPECT_EQ(g_windowWidth, g_maxClientSize[0]);
  EXPECT_EQ(g_windowHeight, g_maxClientSize[1]);
  EXPECT_LT(g_outerWidth, 1367);
  // Full screen leaves the stored window size alone.
  g_fullScreen = 1;
  g_windowWidth = 1920;
  g_windowHeight = 1080;
  layoutDisplayRects(1366, 768);
  EXPECT_EQ(g_windowWidth, 1920);
}

TEST_F(DisplayModes, AspectChangeLaysTheGameOutAgainOnce) {
  g_fullScreen = 1;  // keeps the window size whatever monitor the test machine has
  g_gameSize[0] = 1280;
  g_gameSize[1] = 720;
  g_windowWidth = 1280;
  g_windowHeight = 720;
  g_aspectChanges = 0;
  changeScreenAspect(1);
  EXPECT_EQ(g_aspectChanges, 1);
  EXPECT_EQ(g_windowHeight, 960);  // the height follows the width
  EXPECT_EQ(g_gameSize[1], 960);
  EXPECT_EQ(g_canvasHeight, 960);
  changeScreenAspect(1);  // no change, no notice
  EXPECT_EQ(g_aspectChanges, 1);
  changeScreenAspect(0);
  EXPECT_EQ(g_aspectChanges, 2);
  EXPECT_EQ(g_windowHeight, 720);
  EXPECT_EQ(g_gameSize[1], 720);
  g_aspectChanges = 0;
}

TEST_F(DisplayModes, ZoomEdgesScrollInFourPixelStepsThenOne) {
  canvas(800, 600);
  g_monitorLeft = g_monitorTop = 0;
  g_monitorWidth = 1920;
  g_monitorHeight = 1080;
  layoutDisplayRects(1920, 1080);
  ASSERT_EQ(g_zoomOverflow[0], 0);
  ASSERT_EQ(g_zoomOverflow[1], -360);
  GpuRect& zoom = g_presentDstRects[kFullModeZoom];
  zoom.top = -6;
  zoom.bottom = -6 + 1440;
  const int redraws = g_redrawRequests;
  int tops[4];
  for (int& t : tops) {
    scrollZoomEdgesAt(960, 59);  // within 60 pixels of the top edge
    t = zoom.top;
  }
  EXPECT_EQ(tops[0], -2);
  EXPECT_EQ(tops[1], -1);
  EXPECT_EQ(tops[2], 0);
  EXPECT_EQ(tops[3], 0);  // at the limit
  EXPECT_EQ(zoom.bottom, 1440);
  EXPECT_EQ(g_redrawRequests - redraws, 3);
  // 60 is outside the top band; the bottom band is 40 pixels.
  scrollZoomEdgesAt(960, 60);
  EXPECT_EQ(zoom.top, 0);
  scrollZoomEdgesAt(960, 1041);
  EXPECT_EQ(zoom.top, -4);
  // No horizontal overflow: the side edges do nothing.
  scrollZoomEdgesAt(0, 500);
  EXPECT_EQ(zoom.left, 0);
}

}  // namespace
