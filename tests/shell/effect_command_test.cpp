// The effect command's driver on the test clock with a counting present: what the frames
// see (total, softness, elapsed), the final frame, skip and jump modes, kinds without
// handlers and the read-ahead modes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/present.h"
#include "graphics/transitions/transition_tables.h"
#include "images/lookahead.h"
#include "settings/settings.h"
#include "platform/clock.h"
#include "runtime/cpu.h"
#include "platform/events.h"
#include "script/core/line_loop.h"
#include "script/host/command_table.h"
#include "script/core/script_host.h"
#include "shell/effect_command.h"
#include "shell/input_wait.h"
#include "shell/main_window.h"
#include "script/script.h"

namespace {

struct Frame {
  int drawIndex;
  uint32_t elapsed, total;
  int easing, running;
};
std::vector<Frame> g_frames;

// Each frame takes 10 ms of the test clock.
int countingPresent(int drawIndex, uint32_t elapsed, uint32_t total, int easing) {
  g_frames.push_back({drawIndex, elapsed, total, easing, g_effectRunning});
  clockStepTestTime(10);
  return 1;
}

int32_t g_args[7];
const char* g_text = "";
int32_t fakeArgInt(void*, int i) { return g_args[i]; }
const char* argString(void*, int) { return g_text; }

class EffectCommand : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platformInitVideo(), 1);
    WindowMessage drain;
    while (platformPeekMessage(drain)) {
    }
    *g_pMsg = WindowMessage{};
    saved_ = g_scriptHost;
    savedPresent_ = g_pPresent;
    g_scriptHost.getArgInt = fakeArgInt;
    g_scriptHost.getArgString = argString;
    g_pPresent = countingPresent;
    g_frames.clear();
    clockUseTestTime(true, 1000);
    g_skipMode = g_skipping = g_jumpMode = 0;
    g_effectCancel = 1;
    g_lookaHead = 0;
    g_workerCount = 1;
    setCommandName("before");
  }
  void TearDown() override {
    g_scriptHost = saved_;
    g_pPresent = savedPresent_;
    clockUseTestTime(false);
    g_skipMode = g_skipping = g_jumpMode = 0;
    g_lookaHead = 0;
    g_workerCount = 1;
  }
  // kind, duration, easing, softness, read-ahead flag
  static void effect(int kind, int duration, int easing, int softness, int readAhead, const char* text = "") {
    g_args[1] = kind;
    g_args[2] = duration;
    g_args[3] = easing;
    g_args[5] = softness;
    g_args[6] = readAhead;
    g_text = text;
    cmd_effect(nullptr);
  }
  ScriptHostTable saved_;
  PresentFn savedPresent_;
};

TEST(EffectValues, SoftnessTotalAndReadAheadMode) {
  struct {
    int softness, running;
  } softness[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 1}, {3, 2}, {17, 16}, {600, 599}};
  for (auto c : softness) EXPECT_EQ(effectSoftness(c.softness), c.running) << c.softness;
  struct {
    int32_t duration;
    uint32_t total;
  } totals[] = {{0, 2}, {1, 3}, {2, 2}, {3, 3}, {1000, 1002}, {1001, 1003}, {-50, 2}};
  for (auto c : totals) EXPECT_EQ(effectTotal(c.duration), c.total) << c.duration;
  EXPECT_EQ(lookaheadModeFor(0, 4), kLookaheadNone);
  EXPECT_EQ(lookaheadModeFor(1, 1), kLookaheadAfter);
  EXPECT_EQ(lookaheadModeFor(-1, 0), kLookaheadAfter);
  EXPECT_EQ(lookaheadModeFor(1, 2), kLookaheadDuring);
}

TEST_F(EffectCommand, FramesSeeTheTotalAndSoftnessThenOnePlainFrameEnds) {
  effect(1, 100, 3, 3, 0);
  ASSERT_GE(g_frames.size(), 3u);
  const Frame last = g_frames.back();
  g_frames.pop_back();
  uint32_t previous = 0;
  for (const Frame& f : g_frames) {
    EXPECT_EQ(f.drawIndex, 1);
    EXPECT_EQ(f.total, 102u);
    EXPECT_EQ(f.easing, 3);
    EXPECT_EQ(f.running, 2);
    EXPECT_LT(f.elapsed, 102u);
    EXPECT_GE(f.elapsed, previous);
    previous = f.elapsed;
  }
  EXPECT_EQ(g_frames.size(), 11u);  // 0, 10, ... 100 ms
  EXPECT_EQ(last.drawIndex, 0);
  EXPECT_EQ(last.elapsed, 0u);
  EXPECT_EQ(last.total, 0u);
  EXPECT_EQ(last.running, 0);
  EXPECT_EQ(g_effectRunning, 0);
  EXPECT_STREQ(currentCommandName, "effect");
}

// Time passes between the loop's reads of the clock (the message pump): a frame never sees
// an elapsed time of the total, which a fade would turn into alpha 0.
TEST_F(EffectCommand, TimeSpentInThePumpNeverGivesAFrameTheTotal) {
  // Each row: ms that pass at every read of the clock, and a duration whose total a read
  // taken after the loop's own test would reach.
  struct Case {
    uint32_t step;
    int duration;
  } cases[] = {{2, 2}, {2, 15}, {3, 18}, {3, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    g_frames.clear();
    clockStepTestTimeOnRead(c.step);
    effect(1, c.duration, 0, 0, 0);
    clockStepTestTimeOnRead(0);
    ASSERT_FALSE(g_frames.empty());
    for (size_t i = 0; i + 1 < g_frames.size(); ++i) EXPECT_LT(g_frames[i].elapsed, g_frames[i].total) << i;
    EXPECT_EQ(g_frames.back().drawIndex, 0);
  }
}

TEST_F(EffectCommand, SkipAndJumpModesOnlyCommit) {
  for (int* mode : {&g_skipMode, &g_skipping, &g_jumpMode}) {
    *mode = 1;
    effect(1, 100, 0, 0, 1);
    *mode = 0;
  }
  EXPECT_TRUE(g_frames.empty());
  EXPECT_STREQ(currentCommandName, "before");
}

TEST_F(EffectCommand, KindsWithoutHandlersAndNegativeDurationsShowTheFinalFrameAtOnce) {
  effect(5, 1000, 0, 0, 0);
  effect(-1, 1000, 0, 0, 0);
  ASSERT_EQ(g_frames.size(), 2u);
  for (const Frame& f : g_frames) EXPECT_EQ(f.drawIndex, 0);
  g_frames.clear();
  effect(1, -1000, 0, 0, 0);  // runs as a duration of 0: one 2 ms frame
  ASSERT_EQ(g_frames.size(), 2u);
  EXPECT_EQ(g_frames[0].total, 2u);
}

TEST_F(EffectCommand, ReadAheadRunsAfterTheEffectWithOneWorkerAndOnAThreadWithMore) {
  effect(0, 20, 0, 0, 1);  // LookaHead 0: none
  EXPECT_STREQ(currentCommandName, "effect");
  g_lookaHead = 1;
  effect(0, 20, 0, 0, 1);
  EXPECT_STREQ(currentCommandName, "lookahead");
  g_workerCount = 2;
  effect(0, 20, 0, 0, 1);  // on a thread that is waited for before the command returns
  EXPECT_STREQ(currentCommandName, "effect");
  LookaheadThreadJob job;
  waitLookaheadThread(&job, nullptr);  // nothing left to wait for: returns at once
}

// A quit that comes while the read-ahead is waited for is kept for the script.
TEST_F(EffectCommand, AQuitWhileWaitingForTheReadAheadIsKept) {
  g_lookaHead = 1;
  g_workerCount = 2;
  const int32_t budget = 0;
  LookaheadThreadJob job;
  job.budget = &budget;
  startLookaheadThread(&job);
  job.state = 1;  // the wait begins while the pass still runs (it may already be done)
  WindowMessage quit;
  quit.message = WM_QUIT;
  ASSERT_EQ(platformPostMessage(quit), 1);
  g_quitRequest = 0;
  waitLookaheadThread(&job, pumpMessage);
  EXPECT_EQ(g_quitRequest, 1);
  g_quitRequest = 0;
}

}  // namespace
