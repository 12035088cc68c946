// The input wait: window messages and notices turned into (id, code, phase) results.
#include <gtest/gtest.h>

#include <string>

#include "graphics/present.h"
#include "graphics/transitions/transition_tables.h"
#include "settings/settings.h"
#include "platform/events.h"
#include "platform/keycodes.h"
#include "script/core/line_loop.h"
#include "shell/display_modes.h"
#include "shell/input_wait.h"
#include "shell/main_window.h"
#include "script/script.h"

namespace {

struct Got {
  int32_t id = -99, code = -99, phase = -99;
  bool operator==(const Got& o) const { return id == o.id && code == o.code && phase == o.phase; }
};

std::ostream& operator<<(std::ostream& os, const Got& g) {
  return os << "(" << g.id << ", " << g.code << ", " << g.phase << ")";
}

std::string g_typedText;  // the text result of the last pass

Got wait(int skipKeys = 0) {
  Got g;
  g_typedText.clear();
  pollEvent(&g.id, &g.code, &g.phase, skipKeys, &g_typedText);
  return g;
}

void post(uint32_t kind, uint32_t wParam = 0, int32_t wheel = 0, const std::string& text = {}) {
  WindowMessage m;
  m.message = kind;
  m.wParam = wParam;
  m.wheelDelta = wheel;
  m.text = text;
  ASSERT_EQ(platformPostMessage(m), 1);
}

class InputWait : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platformInitVideo(), 1);
    WindowMessage drain;
    while (platformPeekMessage(drain)) {
    }
    *g_pMsg = WindowMessage{};
    g_quitRequest = 0;
    g_closeRequest = g_aspectChanges = g_fullScreenChanges = g_copyDataReceived = 0;
    g_skipMode = g_skipping = g_autoMode = g_modeChange = g_jumpMode = 0;
    g_btnNow = g_btnPressed = -1;
    g_wheelStep = 120;
    g_wheelSum = 0;
    g_systemActive = 2;
    g_effectRunning = 0;
    g_fullScreen = 0;
    g_cursorClear = 0;
  }
};

const Got kNothing{256, 256, 256};

TEST_F(InputWait, NothingHappened) { EXPECT_EQ(wait(), kNothing); }

TEST_F(InputWait, MessagesBecomeResults) {
  const struct {
    uint32_t kind, key;
    Got expected;
  } cases[] = {
      {WM_LBUTTONDOWN, 0, {-1, 1, 2}},  {WM_LBUTTONUP, 0, {-1, 1, 3}},
      {WM_RBUTTONDOWN, 0, {-1, 2, 2}},  {WM_RBUTTONUP, 0, {-1, 2, 3}},
      {WM_MBUTTONDOWN, 0, {-1, 4, 2}},  {WM_MBUTTONUP, 0, {-1, 4, 3}},
      {WM_KEYDOWN, 'A', {-1, 65, 2}},   {WM_KEYUP, 'A', {-1, 65, 3}},
      {WM_KEYDOWN, VK_RETURN, {-1, 13, 2}}, {WM_KEYUP, VK_RETURN, {-1, 13, 3}},
      {WM_KEYDOWN, VK_CONTROL, {-1, 17, 2}},  // eventWait: Ctrl is a key like any other
      {WM_KEYDOWN, VK_ESCAPE, {-1, 27, 2}},
      {WM_SYSKEYDOWN, VK_F10, {-1, 121, 2}}, {WM_SYSKEYUP, VK_F10, {-1, 121, 3}},
  };
  for (const auto& c : cases) {
    post(c.kind, c.key);
    EXPECT_EQ(wait(), c.expected) << std::hex << c.kind << " " << std::dec << c.key;
    // The message was consumed: the next pass has nothing.
    EXPECT_EQ(wait(), kNothing);
  }
}

TEST_F(InputWait, ArrowKeysWithoutButtonsGiveNothing) {
  post(WM_KEYDOWN, VK_UP);
  EXPECT_EQ(wait(), kNothing);
}

TEST_F(InputWait, WheelStepsAndPartialTurns) {
  post(WM_MOUSEWHEEL, 0, 120);
  EXPECT_EQ(wait(), (Got{-1, 0, 5}));  // away from the player
  post(WM_MOUSEWHEEL, 0, -120);
  EXPECT_EQ(wait(), (Got{-1, 0, 4}));  // towards the player
  // A delta of 40 with a step of 40 is one step at once.
  g_wheelStep = 40;
  post(WM_MOUSEWHEEL, 0, 40);
  EXPECT_EQ(wait(), (Got{-1, 0, 5}));
  // With a step of 120 the unanswered message is added again on every pass.
  g_wheelStep = 120;
  post(WM_MOUSEWHEEL, 0, 40);
  EXPECT_EQ(wait(), kNothing);
  EXPECT_EQ(wait(), kNothing);
  EXPECT_EQ(wait(), (Got{-1, 0, 5}));
  // Page-wise scrolling: no wheel at all.
  g_wheelStep = 0;
  post(WM_MOUSEWHEEL, 0, 120);
  EXPECT_EQ(wait(), kNothing);
  EXPECT_EQ(wheelStepFor(0xFFFFFFFFu), 0);
  EXPECT_EQ(wheelStepFor(0), 40);
  EXPECT_EQ(wheelStepFor(1), 120);
}

TEST_F(InputWait, CloseRequestIsReportedOnce) {
  post(WM_CLOSE);
  EXPECT_EQ(wait(), (Got{261, 261, 0}));
  EXPECT_EQ(wait(), kNothing);
  EXPECT_EQ(g_quitRequest, 0);  // closing does not end the run
}

TEST_F(InputWait, ClosingAMinimisedWindowHasPhaseOne) {
  post(WM_SIZE, SIZE_MINIMIZED);
  EXPECT_EQ(wait(), kNothing);
  EXPECT_EQ(g_windowState, 1);
  post(WM_CLOSE);
  EXPECT_EQ(wait(), (Got{261, 261, 1}));
  post(WM_SIZE, SIZE_RESTORED);
  EXPECT_EQ(wait(), kNothing);
  EXPECT_EQ(g_windowState, 0);
}

TEST_F(InputWait, WindowStateMovesThroughMaximiseAndRestore) {
  const struct {
    uint32_t size;
    int state;
  } steps[] = {{SIZE_MAXIMIZED, 2}, {SIZE_RESTORED, 4}, {SIZE_RESTORED, 0}, {SIZE_MINIMIZED, 1}, {SIZE_RESTORED, 0}};
  g_windowState = 0;
  for (const auto& s : steps) {
    post(WM_SIZE, s.size);
    wait();
    EXPECT_EQ(g_windowState, s.state) << s.size;
  }
}

// The icon's messages: only a left-button release on the icon of a minimised window
// brings it back, and only with "TaskTray" on. (Without an X tray host no icon is made and
// the window is never hidden; the docking itself is tested on Xvfb.)
TEST_F(InputWait, TrayIconLeftClickRestoresTheMinimisedState) {
  auto trayMessage = [](uint32_t kind) {
    WindowMessage m;
    m.message = WM_TRAYICON;
    m.lParam = kind;
    ASSERT_EQ(platformPostMessage(m), 1);
  };
  const int savedTaskTray = g_taskTray;
  const struct {
    int taskTray;
    uint32_t kind;
    int state;
  } cases[] = {{1, WM_LBUTTONUP, 0}, {1, WM_RBUTTONUP, 1}, {1, WM_LBUTTONDOWN, 1}, {0, WM_LBUTTONUP, 1}};
  for (const auto& c : cases) {
    g_taskTray = c.taskTray;
    g_windowState = 0;
    post(WM_SIZE, SIZE_MINIMIZED);
    EXPECT_EQ(wait(), kNothing);
    EXPECT_EQ(g_windowState, 1);
    trayMessage(c.kind);
    EXPECT_EQ(wait(), kNothing);
    EXPECT_EQ(g_windowState, c.state) << c.taskTray << " " << c.kind;
  }
  g_taskTray = savedTaskTray;
  g_windowState = 0;
}

TEST_F(InputWait, ShiftAndTabSwitchReadingModesWhileTheMessageWindowShows) {
  g_messWindowVisible = 1;
  post(WM_KEYUP, VK_SHIFT);
  EXPECT_EQ(wait(), (Got{-1, 16, 3}));
  EXPECT_EQ(g_autoMode, 1);
  EXPECT_EQ(wait(), (Got{257, 0, 1}));  // auto mode started
  post(WM_KEYUP, VK_SHIFT);
  wait();
  EXPECT_EQ(wait(), (Got{257, 1, 0}));  // auto mode stopped
  // Tab starts skip mode only over read text (or with "AlreadyReadSkip").
  g_alreadyRead = 0;
  g_alreadyReadSkip = 0;
  post(WM_KEYUP, VK_TAB);
  wait();
  EXPECT_EQ(g_skipMode, 0);
  g_alreadyRead = 1;
  post(WM_KEYUP, VK_TAB);
  wait();
  EXPECT_EQ(g_skipMode, 1);
  EXPECT_EQ(wait(), (Got{257, 0, 2}));  // skip mode started
  g_alreadyRead = 0;
  g_messWindowVisible = 0;
  g_skipMode = g_skipping = 0;
  // With the message window hidden the keys are plain keys.
  post(WM_KEYUP, VK_SHIFT);
  EXPECT_EQ(wait(), (Got{-1, 16, 3}));
  EXPECT_EQ(wait(), kNothing);
}

bool g_fakeMaximised = false;
int fakeMonitor(void*, PlatformRect* rect) {
  *rect = PlatformRect{0, 0, 1920, 1080};
  return 1;
}
bool fakeMaximised(void*) { return g_fakeMaximised; }

// Sizing by hand keeps the canvas aspect between the smallest preset and the largest
// client area for the monitor; the first sizing after a restore from maximised takes the
// height from the width; a maximised window is placed on its monitor.
TEST_F(InputWait, ResizingByHandKeepsTheCanvasAspectWithinItsLimits) {
  const MonitorQueries savedQueries = g_monitorQueries;
  g_monitorQueries = {fakeMonitor, fakeMaximised};
  g_canvasAspect = 16.0f / 9.0f;
  g_windowSizes[0].width = 480;
  g_windowSizes[0].height = 270;
  g_maxClientSize[0] = 1600;
  g_maxClientSize[1] = 900;
  g_frameExtraW = 8;
  g_monitorLeft = 0;
  g_monitorWidth = 1920;
  const struct {
    int state;
    bool maximised;
    int w, h, expectW, expectH, expectState, expectLeft;
  } cases[] = {
      {0, false, 800, 600, 800, 450, 0, -1},      {0, false, 1000, 450, 800, 450, 0, -1},
      {0, false, 1280, 720, 1280, 720, 0, -1},    {0, false, 100, 100, 480, 270, 0, -1},
      {0, false, 1920, 1080, 1600, 900, 0, -1},   {0, false, 2000, 900, 1600, 900, 0, -1},
      {4, false, 1000, 900, 1000, 563, 0, -1},    {2, true, 1500, 800, 1422, 800, 2, (1920 - 1422 - 8) / 2},
      {2, true, 1400, 1000, 1400, 788, 2, -4},
  };
  for (const auto& c : cases) {
    g_windowState = c.state;
    g_fakeMaximised = c.maximised;
    g_clientLeft = -1;
    WindowMessage m;
    m.message = WM_SIZING;
    m.x = c.w;
    m.y = c.h;
    ASSERT_EQ(platformPostMessage(m), 1);
    EXPECT_EQ(wait(), kNothing);
    EXPECT_EQ(g_windowWidth, c.expectW) << c.w << "x" << c.h;
    EXPECT_EQ(g_windowHeight, c.expectH) << c.w << "x" << c.h;
    EXPECT_EQ(g_windowState, c.expectState) << c.w << "x" << c.h;
    EXPECT_EQ(g_clientLeft, c.expectLeft) << c.w << "x" << c.h;
  }
  g_monitorQueries = savedQueries;
  g_windowState = 0;
  g_frameExtraW = 0;
  g_maxClientSize[0] = g_maxClientSize[1] = 0;
}

TEST_F(InputWait, QuitLeavesTheResultsUntouched) {
  post(WM_QUIT);
  Got g = wait();
  EXPECT_EQ(g, (Got{-99, -99, -99}));
  EXPECT_EQ(g_quitRequest, 1);
}

TEST_F(InputWait, DroppedFileGivesItsPath) {
  post(WM_DROPFILES, 0, 0, "/tmp/a file.txt");
  Got g = wait();
  EXPECT_EQ(g, (Got{259, 259, 259}));
  EXPECT_EQ(g_typedText, "/tmp/a file.txt");
}

TEST_F(InputWait, LongDroppedPathIsCutWithoutSplittingACharacter) {
  // "あ" is two bytes in the engine's code page: 129 of them make 258 bytes, then "x" and
  // one more "あ" would straddle the 260-byte limit.
  std::string path;
  for (int i = 0; i < 129; ++i) path += "あ";
  path += "xあ";
  post(WM_DROPFILES, 0, 0, path);
  EXPECT_EQ(wait(), (Got{259, 259, 259}));
  EXPECT_EQ(g_typedText.size(), 259u);
  EXPECT_EQ(g_typedText.back(), 'x');
}

TEST_F(InputWait, CtrlIsTheSkipKeyOnlyWithSkipKeys) {
  post(WM_KEYDOWN, VK_CONTROL);
  EXPECT_EQ(wait(1), (Got{-1, 1, 3}));
  EXPECT_EQ(g_skipping, 1);
  // The message stays: a held Ctrl keeps skipping until another message comes.
  EXPECT_EQ(wait(1), (Got{-1, 1, 3}));
  post(WM_KEYUP, VK_CONTROL);
  EXPECT_EQ(wait(1), (Got{-1, 17, 3}));
  EXPECT_EQ(g_skipping, 0);
}

TEST_F(InputWait, RightClickInSkipModeStopsItAndReportsTheChange) {
  g_skipMode = 1;
  post(WM_RBUTTONUP);
  EXPECT_NE(wait().id, 257);  // the change is reported by the next pass
  EXPECT_EQ(wait(), (Got{257, 2, 0}));
  EXPECT_EQ(g_skipMode, 0);
  EXPECT_EQ(wait(), kNothing);
}

TEST_F(InputWait, NoticesInOrder) {
  g_closeRequest = 2;  // closed while minimised
  g_aspectChanges = 1;
  g_fullScreenChanges = 1;
  g_screenAspect = 1;
  g_fullScreen = 0;
  EXPECT_EQ(wait(), (Got{261, 261, 1}));
  EXPECT_EQ(wait(), (Got{262, 262, 1}));
  EXPECT_EQ(wait(), (Got{258, 258, 0}));
  EXPECT_EQ(wait(), kNothing);
  g_screenAspect = 0;
}

TEST_F(InputWait, AltEnterDuringATransitionIsIgnored) {
  g_effectRunning = 1;
  post(WM_SYSKEYDOWN, VK_RETURN);
  EXPECT_EQ(wait(), kNothing);
  EXPECT_EQ(g_fullScreen, 0);
  EXPECT_EQ(g_fullScreenChanges, 0);
}

TEST_F(InputWait, AltEnterTogglesFullScreenAndIsReportedAsANotice) {
  post(WM_SYSKEYDOWN, VK_RETURN);
  EXPECT_EQ(wait(), (Got{258, 258, 1}));  // the key itself is not reported
  EXPECT_EQ(g_fullScreen, 1);
  g_fullScreen = 0;
}

TEST_F(InputWait, PumpMessageEndsOnQuit) {
  EXPECT_EQ(pumpMessage(), 1);
  post(WM_KEYDOWN, 'A');
  EXPECT_EQ(pumpMessage(), 1);
  post(WM_QUIT);
  EXPECT_EQ(pumpMessage(), 0);
}

TEST_F(InputWait, EffectLoopStopsOnCloseAndOnAWheelTurnTowardsThePlayer) {
  g_effectCancel = 1;
  post(WM_CLOSE);
  runEffectLoop(0, 60000, 0);  // would take a minute unless cut short
  EXPECT_EQ(g_closeRequest, 1);  // left for the input wait
  EXPECT_EQ(g_pMsg->message, static_cast<uint32_t>(WM_NULL));
  g_closeRequest = 0;
  post(WM_MOUSEWHEEL, 0, -120);
  runEffectLoop(0, 60000, 0);
  EXPECT_EQ(g_pMsg->message, static_cast<uint32_t>(WM_MOUSEWHEEL));  // this stop keeps the message
  post(WM_KEYDOWN, VK_RETURN);
  runEffectLoop(0, 60000, 0);
  EXPECT_EQ(g_pMsg->message, static_cast<uint32_t>(WM_NULL));
}

}  // namespace
