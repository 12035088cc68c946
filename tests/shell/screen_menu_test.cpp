// The Screen menu's model: offered presets, shader cuts, checks and labels, and the
// handlers of the items that only change settings.
#include "shell/screen_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "graphics/device.h"
#include "graphics/device_settings.h"
#include "graphics/present.h"
#include "settings/settings.h"
#include "platform/events.h"
#include "script/core/line_loop.h"
#include "shell/display_modes.h"
#include "shell/main_window.h"

namespace {

// Each test starts from fixed settings: SetUp copies the globals the menu reads into saved_ before
// overwriting them, and TearDown writes them back in the same order, so the two lists and the
// tuple's element types must stay in step when a setting is added.
class ScreenMenuModel : public testing::Test {
 protected:
  void SetUp() override {
    platformInitVideo();
    installScreenMenuHooks();
    saved_ = {g_useLocalLanguage, g_screenAspect, g_screenAspect2, g_fullScreen, g_fullMode, g_windowChange,
              g_windowPos, g_windowMost, g_windowMenu, g_menuLock1, g_menuAttached, g_interpolation,
              g_vsyncWait, g_pixelShaderVersion, g_canReadScanline, g_frameExtraW, g_frameExtraH,
              g_monitorWidth, g_monitorHeight};
    // Language 0 gives the labels checked below, such as "Zoom" and "Fixed size(...)"; full mode
    // 3, filter 2 and wait 1 are the values whose items 43, 52 and 61 the checks expect.
    g_useLocalLanguage = 0;
    g_screenAspect = 0;
    g_screenAspect2 = 1;
    g_fullScreen = 0;
    g_fullMode = 3;
    g_windowChange = 0;
    g_windowPos = 0;
    g_windowMost = 0;
    g_windowMenu = 1;
    g_menuLock1 = 1;
    g_menuAttached = 0;
    g_interpolation = 2;
    g_vsyncWait = 1;
    g_pixelShaderVersion = 3;
    g_canReadScanline = 1;
    g_frameExtraW = g_frameExtraH = 0;
    int rw = 0, rh = 0;
    // Builds the preset sizes from a 1280 x 720 base, and the out-sizes are not used; the tests
    // below expect ids 11 and 12 to be 480 x 270 and 640 x 360, and id 16 to be 1280 x 720.
    buildWindowSizeTable(1280, 720, 1, &rw, &rh);
    // Set after the table so each test can change the monitor without rebuilding the table; 1366 x
    // 768 admits every preset up to id 16.
    g_monitorWidth = 1366;
    g_monitorHeight = 768;
  }
  // The settings go back as they were: the tests that follow in this executable open
  // windows and devices from them.
  void TearDown() override {
    std::tie(g_useLocalLanguage, g_screenAspect, g_screenAspect2, g_fullScreen, g_fullMode, g_windowChange,
             g_windowPos, g_windowMost, g_windowMenu, g_menuLock1, g_menuAttached, g_interpolation, g_vsyncWait,
             g_pixelShaderVersion, g_canReadScanline, g_frameExtraW, g_frameExtraH, g_monitorWidth,
             g_monitorHeight) = saved_;
  }
  // Unary plus turns each declared type into a plain value type, so the tuple holds copies of the
  // settings and not references to them.
  std::tuple<decltype(+g_useLocalLanguage), decltype(+g_screenAspect), decltype(+g_screenAspect2),
             decltype(+g_fullScreen), decltype(+g_fullMode), decltype(+g_windowChange), decltype(+g_windowPos),
             decltype(+g_windowMost), decltype(+g_windowMenu), decltype(+g_menuLock1), decltype(+g_menuAttached),
             decltype(+g_interpolation), decltype(+g_vsyncWait), decltype(+g_pixelShaderVersion),
             decltype(+g_canReadScanline), decltype(+g_frameExtraW), decltype(+g_frameExtraH),
             decltype(+g_monitorWidth), decltype(+g_monitorHeight)>
      saved_;
  // Ids of a menu's items in order, with separators left out, so the expected lists need not count
  // them.
  static std::vector<int> ids(int menu) {
    std::vector<int> out;
    for (int k = 0; k < g_screenMenus[menu].count; ++k)
      if (g_screenMenus[menu].items[k].kind != kItemSeparator) out.push_back(g_screenMenus[menu].items[k].id);
    return out;
  }
  // Ids of the checked items only; an empty vector means that nothing is checked.
  static std::vector<int> checked(int menu) {
    std::vector<int> out;
    for (int k = 0; k < g_screenMenus[menu].count; ++k)
      if (g_screenMenus[menu].items[k].checked) out.push_back(g_screenMenus[menu].items[k].id);
    return out;
  }
};

TEST_F(ScreenMenuModel, PresetsThatFitTheMonitorAndTheirFrame) {
  const struct {
    int monitorW, monitorH, frameW, frameH;
    std::vector<int> sizeIds;
  } cases[] = {
      // 480x270 and 640x360 always; the rest only below the monitor with the frame.
      {1366, 768, 0, 0, {10, 11, 12, 13, 14, 15, 16}},
      {1366, 768, 16, 48, {10, 11, 12, 13, 14, 15}},
      {320, 200, 0, 0, {10, 11, 12}},
      {4000, 3000, 0, 0, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
  };
  // With a 16 x 48 frame, 1280 x 720 needs 1296 x 768 on a 1366 x 768 monitor; the height is not
  // below 768, so id 16 goes. On 320 x 200, ids 11 and 12 stay even though neither fits.
  for (const auto& c : cases) {
    g_monitorWidth = c.monitorW;
    g_monitorHeight = c.monitorH;
    g_frameExtraW = c.frameW;
    g_frameExtraH = c.frameH;
    // Rebuilt for each case, after the monitor and frame are set, because the offer is read from
    // the built menu.
    buildScreenMenu(0);
    std::vector<int> got = ids(kMenuWindowSize);
    EXPECT_EQ(got, c.sizeIds) << c.monitorW << "x" << c.monitorH << " frame " << c.frameW << "," << c.frameH;
  }
  g_frameExtraW = g_frameExtraH = 0;
}

// Versions 0 and 1 get only ids 50 to 52; version 2 adds 53 to 56, and version 3 adds 57.
TEST_F(ScreenMenuModel, FiltersFollowThePixelShaderVersion) {
  const struct {
    int version;
    std::vector<int> filterIds;
  } cases[] = {
      {0, {50, 51, 52}},
      {1, {50, 51, 52}},
      {2, {50, 51, 52, 53, 54, 55, 56}},
      {3, {50, 51, 52, 53, 54, 55, 56, 57}},
  };
  for (const auto& c : cases) {
    g_pixelShaderVersion = c.version;
    buildScreenMenu(0);
    EXPECT_EQ(ids(kMenuInterpolation), c.filterIds) << c.version;
  }
}

TEST_F(ScreenMenuModel, ItemsAndChecksFollowTheSettings) {
  // With no readable scan line and no second aspect, the first build offers no aspect choice in
  // the mode menu, and item 62 is disabled.
  g_canReadScanline = 0;
  g_screenAspect2 = 0;
  buildScreenMenu(0);
  // In a window, the bar carries lock item 99 after the Screen menu.
  EXPECT_EQ(ids(kMenuBar), (std::vector<int>{kMenuScreen, 99}));
  EXPECT_STREQ(findMenuItem(99)->label, "\x81\x7E");  // fixed bar: the multiplication sign
  EXPECT_EQ(ids(kMenuScreen), (std::vector<int>{2, 3, 4, 5, 6, 7, 70, 80}));
  EXPECT_EQ(ids(kMenuScreenMode), (std::vector<int>{1, 2}));  // no aspect choice
  EXPECT_EQ(checked(kMenuScreenMode), std::vector<int>{1});
  // The checked ids follow the SetUp values: full mode 3 is id 43, filter 2 is id 52 and wait 1 is
  // id 61.
  EXPECT_EQ(checked(kMenuFullMode), std::vector<int>{43});
  EXPECT_EQ(checked(kMenuInterpolation), std::vector<int>{52});
  EXPECT_EQ(checked(kMenuVSync), std::vector<int>{61});
  EXPECT_FALSE(findMenuItem(62)->enabled);  // no scan line: no software wait
  EXPECT_STREQ(findMenuItem(44)->label, "Zoom");

  // In full screen with the aspect on, the lock item leaves the bar and the mode menu checks both
  // 2 and 4.
  g_fullScreen = 1;
  g_screenAspect2 = 1;
  g_screenAspect = 1;
  buildScreenMenu(0);
  EXPECT_EQ(ids(kMenuBar), std::vector<int>{kMenuScreen});  // no lock item in full screen
  EXPECT_EQ(checked(kMenuScreenMode), (std::vector<int>{2, 4}));
}

TEST_F(ScreenMenuModel, ClientSizeChecksItsPresetAndLabelsTheFixedItem) {
  buildScreenMenu(0);
  // Item 10 is relabelled with the client size, and the matching preset, id 16, is checked.
  setWindowSize(1280, 720);  // a drag to 1280 x 720
  EXPECT_STREQ(findMenuItem(10)->label, "Fixed size(1280x720)");
  EXPECT_EQ(checked(kMenuWindowSize), std::vector<int>{16});
  // 1000 x 563 matches no preset, so no item is checked and g_checkedSizeItem falls to 0.
  setWindowSize(1000, 563);  // no preset
  EXPECT_EQ(checked(kMenuWindowSize), std::vector<int>{});
  EXPECT_EQ(g_checkedSizeItem, 0);
  // With g_windowChange set, 640 x 360 checks both the fixed item 10 and preset 12.
  g_windowChange = 1;
  setWindowSize(640, 360);
  EXPECT_EQ(checked(kMenuWindowSize), (std::vector<int>{10, 12}));
  setWindowSize(0, 480);  // one size only: no relabel
  EXPECT_STREQ(findMenuItem(10)->label, "Fixed size(640x360)");
}

// Each case sets the setting, sends one item id and reads the setting back. Items 30 and 31 set
// the window position to 0 and 1, items 32 and 99 toggle their setting, items 41 and 44 store full
// mode 1 and 4, and items 52 and 61 leave the value unchanged.
TEST_F(ScreenMenuModel, HandlersOfSettingItems) {
  const struct {
    int id;
    int* setting;
    int before, after;
  } cases[] = {
      {31, &g_windowPos, 0, 1},  {30, &g_windowPos, 1, 0},      {32, &g_windowMost, 0, 1},
      {32, &g_windowMost, 1, 0}, {41, &g_fullMode, 3, 1},       {44, &g_fullMode, 3, 4},
      {52, &g_interpolation, 2, 2},  // the current filter again: nothing happens
      {61, &g_vsyncWait, 1, 1},      {99, &g_menuLock1, 1, 0},  {99, &g_menuLock1, 0, 1},
  };
  for (const auto& c : cases) {
    *c.setting = c.before;
    handleScreenMenuCommand(c.id);
    EXPECT_EQ(*c.setting, c.after) << "item " << c.id;
  }
}

TEST_F(ScreenMenuModel, SystemItemsSwitchAndFixTheBar) {
  // With the bar and the lock on from SetUp, both system items start checked and the lock item
  // starts enabled.
  addSystemMenuItems();
  EXPECT_TRUE(g_systemMenuItems[0].checked && g_systemMenuItems[1].checked && g_systemMenuItems[1].enabled);
  g_menuAttached = 1;
  handleSystemMenuItem(kSystemItemMenuBar);  // bar off: detached, the lock greyed
  EXPECT_EQ(g_windowMenu, 0);
  EXPECT_EQ(g_menuAttached, 0);
  EXPECT_FALSE(g_systemMenuItems[0].checked);
  EXPECT_FALSE(g_systemMenuItems[1].enabled);
  handleSystemMenuItem(kSystemItemMenuLock);  // the lock alone, the bar stays off
  EXPECT_EQ(g_menuLock1, 0);
  EXPECT_EQ(g_menuAttached, 0);
  // The lock goes back on before the bar, so turning the bar on attaches the menu again.
  handleSystemMenuItem(kSystemItemMenuLock);
  handleSystemMenuItem(kSystemItemMenuBar);  // bar on with the lock: attached again
  EXPECT_EQ(g_windowMenu, 1);
  EXPECT_EQ(g_menuAttached, 1);
  g_menuAttached = 0;
}

}  // namespace
