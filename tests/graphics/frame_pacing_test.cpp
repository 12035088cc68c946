// Frame pacing on the test clock and the lost-device path, on the recording fake of the
// gpu layer.
#include "device_fixture.h"
#include "graphics/frame_pacing.h"
#include "platform/clock.h"
#include "shell/display_modes.h"

namespace {

class FramePacingTest : public DeviceTestBase {
 protected:
  void SetUp() override {
    DeviceTestBase::SetUp();
    gpuUseFakeDriver(true);
    ASSERT_EQ(createDevice(), 1);
    ASSERT_EQ(createRenderTargets(0), 1);
    clockUseTestTime(true, 1000);
    g_framePeriodNum = 50;  // 60 Hz
    g_framePeriodDen = 3;
    g_limiterLastTime = 1000;
    g_limiterDebt = 0;
    g_deviceLost = 0;
  }
  void TearDown() override {
    clockUseTestTime(false);
    g_vsyncWait = 2;
    g_framePeriodNum = 50;
    g_framePeriodDen = 3;
    g_deviceLost = 0;
    DeviceTestBase::TearDown();
  }
  // Milliseconds the limiter slept for one frame.
  static uint32_t waited() {
    const uint32_t before = timeGetTime();
    waitForFrame();
    return timeGetTime() - before;
  }
};

TEST_F(FramePacingTest, SixtyHertzFramesAlternateWholeMillisecondsAroundThePeriod) {
  EXPECT_EQ(waited(), 17u);
  EXPECT_EQ(waited(), 17u);
  EXPECT_EQ(waited(), 16u);  // three frames in exactly 50 ms
  EXPECT_EQ(timeGetTime(), 1050u);
}

TEST_F(FramePacingTest, LatenessCarriesIntoTheNextFrameButNeverMoreThanOnePeriod) {
  struct Case {
    uint32_t work;  // ms the frame took before its wait
    int debt;       // debt carried in
    uint32_t firstWait, secondWait;
  } cases[] = {
      {0, 0, 17, 17},
      {27, 0, 0, 7},    // 10 ms late: the next wait is shorter by as much
      {37, 0, 0, 17},   // 20 ms late: more than a period, so the debt is dropped
      {0, -30, 17, 17}, // an early frame's negative debt is dropped
  };
  for (const Case& c : cases) {
    g_limiterLastTime = timeGetTime();
    g_limiterDebt = c.debt;
    clockStepTestTime(c.work);
    EXPECT_EQ(waited(), c.firstWait) << c.work << " " << c.debt;
    EXPECT_EQ(waited(), c.secondWait) << c.work << " " << c.debt;
  }
}

// A 60 Hz beam on the test clock: about 1 ms of vertical blank at scan line 0 per period.
GpuResult sixtyHertzBeam(int32_t* inVBlank, uint32_t* scanLine) {
  const uint32_t phase = timeGetTime() * 3 % 50;
  *inVBlank = phase < 3;
  *scanLine = phase < 3 ? 0 : phase * 10;
  return kGpuOk;
}

TEST_F(FramePacingTest, ThirtyFramesPerSecondStillPresentAtTheNextVerticalBlank) {
  g_framePeriodNum = 100;  // LimitFPS 30
  g_framePeriodDen = 3;
  EXPECT_EQ(waited(), 34u);  // no blank is ever seen: the period alone paces
  gpuSetRasterHook(sixtyHertzBeam);
  clockSetTestTime(3000);  // in a blank: it passes, then the next one ends the wait
  g_limiterLastTime = 3000;
  g_limiterDebt = 0;
  EXPECT_EQ(waited(), 17u);
  gpuSetRasterHook(nullptr);
}

TEST_F(FramePacingTest, VSyncWaitZeroNeverWaits) {
  g_vsyncWait = 0;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g_pPresent(0, 0, 0, 0), 1);
  EXPECT_EQ(clockTestSleptMs(), 0u);
  g_vsyncWait = 2;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g_pPresent(0, 0, 0, 0), 1);
  EXPECT_GE(clockTestSleptMs(), 4 * 16u);
}

int g_lostCalls = 0, g_resetCalls = 0;

TEST_F(FramePacingTest, LostDeviceWaitsThenResetsAndPlugInsAreTold) {
  g_lostCalls = g_resetCalls = 0;
  g_pluginDeviceEntries.push_back({[] { ++g_resetCalls; }, [] { ++g_lostCalls; }});
  g_vsyncWait = 0;
  gpuInjectFault(kGpuFaultPresent, kGpuErrDeviceLost, 0, 1);
  gpuInjectFault(kGpuFaultTestCooperativeLevel, kGpuErrDeviceLost, 0, 2);
  EXPECT_EQ(g_pPresent(0, 0, 0, 0), 1);  // lost in this frame
  EXPECT_EQ(g_pPresent(0, 0, 0, 0), 1);  // still lost: nothing drawn, nothing presented
  EXPECT_EQ(g_deviceLost, 1);
  EXPECT_EQ(g_lostCalls, 0);
  gpuInjectFault(kGpuFaultTestCooperativeLevel, kGpuErrDeviceNotReset, 0, 1);
  gpuStartRecording();
  EXPECT_EQ(g_pPresent(0, 0, 0, 0), 1);  // reset now
  EXPECT_EQ(g_deviceLost, 0);
  EXPECT_EQ(g_lostCalls, 1);
  EXPECT_EQ(g_resetCalls, 1);
  EXPECT_EQ(gpuRecordedCallsStartingWith("Reset").size(), 1u);
  EXPECT_TRUE(gpuRecordedCallsStartingWith("Present").empty());
  ASSERT_NE(g_pBackTexture, nullptr);
  // The canvases were made anew (their address may come back from the allocator).
  EXPECT_FALSE(gpuRecordedCallsStartingWith("CreateTexture").empty());
  EXPECT_EQ(g_pPresent(0, 0, 0, 0), 1);
  EXPECT_EQ(gpuRecordedCallsStartingWith("Present").size(), 1u);
  EXPECT_EQ(g_quitRequest, 0);
}

TEST_F(FramePacingTest, FailuresThatCannotBeRecoveredEndTheRun) {
  struct Case {
    GpuFaultPoint point;
    GpuResult result;
    const char* message;
  } cases[] = {
      {kGpuFaultReset, kGpuErrDriverInternalError, "DeviceReset D3DERR_DRIVERINTERNALERROR"},
      {kGpuFaultTestCooperativeLevel, kGpuErrDriverInternalError, "TestCooperativeLevel 39"},
      {kGpuFaultPresent, kGpuErrDriverInternalError, "DeviceReset2 D3DERR_DRIVERINTERNALERROR"},
  };
  g_vsyncWait = 0;
  for (const Case& c : cases) {
    g_quitRequest = 0;
    g_deviceLost = 0;
    gpuClearFaults();
    if (c.point != kGpuFaultPresent) {
      gpuInjectFault(kGpuFaultPresent, kGpuErrDeviceLost, 0, 1);
      if (c.point == kGpuFaultReset) gpuInjectFault(kGpuFaultTestCooperativeLevel, kGpuErrDeviceNotReset, 0, 1);
    }
    gpuInjectFault(c.point, c.result, 0, 1);
    EXPECT_EQ(g_pPresent(0, 0, 0, 0), 0) << c.message;
    EXPECT_EQ(g_quitRequest, 1) << c.message;
    EXPECT_NE(report().find(c.message), std::string::npos) << c.message << "\n" << report();
    if (!g_pBackBuffer) {
      gpuClearFaults();
      ASSERT_EQ(resetDevice(), 1);
    }
  }
}

}  // namespace
