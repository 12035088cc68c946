// The launch dialog's rules: screen fit, first-start resolution, the resolution kept
// across an aspect change, and the ":DBD" mark.
#include "shell/launch_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/events.h"
#include "settings/settings.h"
#include "script/script.h"
#include "shell/diagnostics_report.h"
#include "shell/dialog_controls.h"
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

// The dialog's controls: a click reaches its wrapper through the window procedure, which
// writes the bound setting and calls back; the close box asks to quit and closes.
namespace {

int g_called = -1;
void remember(int value) { g_called = value; }

TEST(DialogControls, ClicksWriteTheirSettingsAndCallBack) {
  clearDialogControls();
  g_dpiScaleX = 1.5;
  g_dpiScaleY = 2.0;
  int mode = 0, flag = 7;
  const int group = makeDialogGroupBox("box", 10, 60, 510, 110);
  const int radio = makeDialogRadioButton(group, "r", 10, 20, &mode, 3, remember);
  const int check = makeDialogCheckBox(-1, "c", 10, 180, &flag, 1, 0, remember);
  const int push = makeDialogPushButton("p", 350, 175, 80, 20, remember, 6);
  // Positions at 96 dpi scaled per axis; inside the box from its corner.
  EXPECT_EQ(g_dialogControls[group].left, 15);
  EXPECT_EQ(g_dialogControls[radio].left, 15 + 15);
  EXPECT_EQ(g_dialogControls[radio].top, 120 + 40);
  EXPECT_EQ(g_dialogControls[push].width, 120);
  EXPECT_FALSE(g_dialogControls[radio].checked);
  const struct {
    int control;
    int wantMode, wantFlag, wantCalled;
  } clicks[] = {
      {radio, 3, 7, 3},  // the radio's value
      {check, 3, 1, 1},  // not on: on
      {check, 3, 0, 0},  // on: off
      {push, 3, 0, 6},   // the button's user value
  };
  for (const auto& c : clicks) {
    WindowMessage m;
    m.message = WM_COMMAND;
    m.wParam = static_cast<uint32_t>(c.control);
    g_called = -1;
    dialogWindowProc(m);
    EXPECT_EQ(mode, c.wantMode);
    EXPECT_EQ(flag, c.wantFlag);
    EXPECT_EQ(g_called, c.wantCalled);
  }
  EXPECT_TRUE(g_dialogControls[radio].checked);
  g_quitRequest = 0;
  g_dialogResult = 0;
  WindowMessage close;
  close.message = WM_CLOSE;
  dialogWindowProc(close);
  EXPECT_EQ(g_dialogResult, 2);
  EXPECT_EQ(g_quitRequest, 1);
  g_quitRequest = 0;
  clearDialogControls();
  g_dpiScaleX = g_dpiScaleY = 0;
}

// A combo box, a track bar and a description label in an open dialog, driven through the
// test hook: the chosen item lands in the text buffer and the int, the track bar's
// position x step (+ offset) in its callback and int, and the label shows the description
// of the control under the cursor.
int g_trackChange = -1;
void trackChanged(int value) { g_trackChange = value; }

TEST(DialogControls, ComboBoxTrackBarAndDescriptionThroughTheTestHook) {
  ASSERT_EQ(platformInitVideo(), 1);
  clearDialogControls();
  g_dpiScaleX = g_dpiScaleY = 1.0;
  char chosenText[8] = "";
  int chosen = -1, volume = -1;
  g_called = -1;
  const int label = makeDialogLabel(-1, "nothing yet", 10, 10, 300, 12);
  const int combo = makeDialogComboBox(-1, "speed", 10, 40, 120, 20, {"slow", "normal", "fast"}, 0,
                                       DialogComboBox{chosenText, sizeof chosenText, &chosen, remember});
  const int track = makeDialogTrackBar(-1, "volume", 10, 120, 200, 20, 0, 10, 0,
                                       DialogTrackBar{0, 5, 1, &volume, trackChanged});
  setDialogDescription(track, "how loud it plays", label);
  ControlDialog* dialog = platformOpenControlDialog("t", 320, 200, 12.0f, false, g_dialogControls);
  ASSERT_NE(dialog, nullptr);
  // One batch of input per stretch of frames: the list must be open and laid out before
  // its item can be clicked.
  for (const char* events : {"clickitem speed", "clickitem fast", "clickitem volume"}) {
    setenv("ENGINE_TEST_EVENTS", events, 1);
    platformResetTestEvents();
    for (int step = 0; step < 20; ++step) {
      dispatchDialogStep(dialog, platformControlDialogStep(dialog));
      platformSetDialogControls(dialog, g_dialogControls);
    }
  }
  unsetenv("ENGINE_TEST_EVENTS");
  platformResetTestEvents();
  platformCloseControlDialog(dialog);
  EXPECT_STREQ(chosenText, "fast");
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(g_called, 2);
  EXPECT_EQ(g_dialogControls[combo].value, 2);
  EXPECT_EQ(g_trackChange, 25);  // the middle of 0..10, times the step
  EXPECT_EQ(volume, 26);
  EXPECT_EQ(g_dialogControls[label].text, "how loud it plays");
  // A display change reported by a step asks for the resolution list to be rebuilt.
  g_dialogResult = 0;
  dispatchDialogStep(nullptr, kDialogDisplayChanged);
  EXPECT_EQ(g_dialogResult, 1);
  g_dialogResult = 0;
  clearDialogControls();
  g_dpiScaleX = g_dpiScaleY = 0;
}

}  // namespace
