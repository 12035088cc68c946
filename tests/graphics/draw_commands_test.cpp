// The draw commands' frame decisions and saveScreenShot's value checks, on the recording
// fake of the gpu layer with the test clock.
#include "device_fixture.h"
#include "graphics/frame_pacing.h"
#include "graphics/screen_transform.h"
#include "graphics/sprites/sprites.h"
#include "platform/clock.h"

namespace {

// Each test starts on the fake gpu driver with a device and render targets, the test clock at 5000
// ms, and vsync wait, redraw requests and jump mode cleared. The screen buffer value is saved for
// TearDown. Recording starts last, so presents() counts only calls the test makes, not the ones
// from creating the device.
class DrawCommandsTest : public DeviceTestBase {
 protected:
  void SetUp() override {
    DeviceTestBase::SetUp();
    gpuUseFakeDriver(true);
    ASSERT_EQ(createDevice(), 1);
    ASSERT_EQ(createRenderTargets(0), 1);
    clockUseTestTime(true, 5000);
    g_vsyncWait = 0;
    g_redrawRequests = 0;
    g_jumpMode = 0;
    screenBuffer_ = g_screenBuf;
    gpuStartRecording();
  }
  void TearDown() override {
    g_screenBuf = screenBuffer_;  // each commit flips it; later tests expect it as it was
    clockUseTestTime(false);
    g_jumpMode = 0;
    g_redrawRequests = 0;
    DeviceTestBase::TearDown();
  }
  // Counts the recorded gpu calls whose names begin with "Present" since gpuStartRecording; the
  // count only grows within a test.
  static size_t presents() { return gpuRecordedCallsStartingWith("Present").size(); }
  int screenBuffer_ = 0;
};

// clockTestSleptMs is a running total, so going from 1 to 2 means the third draw2 slept another
// millisecond. The second draw2 presented once after cmd_fresh and left no redraw request behind.
TEST_F(DrawCommandsTest, Draw2PresentsOnceAfterFreshThenOnlySleeps) {
  cmd_draw2(nullptr);
  EXPECT_EQ(presents(), 0u);
  EXPECT_EQ(clockTestSleptMs(), 1u);
  cmd_fresh(nullptr);
  cmd_draw2(nullptr);
  EXPECT_EQ(presents(), 1u);
  EXPECT_EQ(g_redrawRequests, 0);
  cmd_draw2(nullptr);
  EXPECT_EQ(presents(), 1u);
  EXPECT_EQ(clockTestSleptMs(), 2u);
}

// While something moves (here a sprite quake) draw2 presents instead of sleeping.
TEST_F(DrawCommandsTest, Draw2PresentsWhileSomethingMoves) {
  // Any sprite quake entry is enough for screenNeedsFrame; clearing the map makes the next draw2
  // sleep instead of presenting.
  g_spriteQuakes[1] = 1;
  EXPECT_TRUE(screenNeedsFrame());
  cmd_draw2(nullptr);
  EXPECT_EQ(presents(), 1u);
  EXPECT_EQ(clockTestSleptMs(), 0u);
  g_spriteQuakes.clear();
  EXPECT_FALSE(screenNeedsFrame());
  cmd_draw2(nullptr);
  EXPECT_EQ(presents(), 1u);
  EXPECT_EQ(clockTestSleptMs(), 1u);
}

// draw presents, draw3 adds no present, and draw under jump mode neither presents nor sleeps.
TEST_F(DrawCommandsTest, DrawPresentsUnlessJumpingAndDraw3OnlyCommits) {
  cmd_draw(nullptr);
  EXPECT_EQ(presents(), 1u);
  cmd_draw3(nullptr);
  EXPECT_EQ(presents(), 1u);
  g_jumpMode = 1;
  cmd_draw(nullptr);
  EXPECT_EQ(presents(), 1u);
  EXPECT_EQ(clockTestSleptMs(), 0u);
}

TEST_F(DrawCommandsTest, ScreenShotValuesOutsideTheirRangesAreReportedAndReplaced) {
  // Each case gives a format and three inputs, the values expected after the check, and how many
  // report lines it adds. For example, {1, 16, 12, 0} expects depth 0, level 9 and two reports,
  // while {4, 1, 0, 0} replaces only the depth, with one report.
  struct Case {
    int format, depth, level, option;
    int wantDepth, wantLevel, wantOption;
    int reports;
  } cases[] = {
      {1, 24, 9, 0, 24, 9, 0, 0},     {1, 16, 12, 0, 0, 9, 0, 2},    {1, 32, -1, 2, 32, 9, 0, 2},
      {2, 8, 101, 3, 8, 100, 1, 2},   {2, 0, 100, 2, 0, 100, 2, 0},  {0, 24, 55, 7, 24, 55, 7, 0},
      {4, 1, 0, 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // The report keeps growing across cases, so only the text added after this offset is counted
    // for the case.
    const size_t before = report().size();
    int depth = c.depth, level = c.level, option = c.option;
    checkScreenShotValues(c.format, &depth, &level, &option);
    EXPECT_EQ(depth, c.wantDepth) << c.format << " " << c.depth;
    EXPECT_EQ(level, c.wantLevel) << c.format << " " << c.level;
    EXPECT_EQ(option, c.wantOption) << c.format << " " << c.option;
    const std::string added = report().substr(before);
    int lines = 0;
    // Each report line is counted by its "script/" text, searching again one character past the
    // last hit.
    for (size_t at = added.find("script/"); at != std::string::npos; at = added.find("script/", at + 1)) ++lines;
    EXPECT_EQ(lines, c.reports) << added;
  }
}

}  // namespace
