// The window commands and clearBtn against the hovered button's tooltip: hiding the
// message window or clearing the buttons takes a shown tooltip away at once.
#include <gtest/gtest.h>

#include <cstring>

#include "settings/settings.h"
#include "platform/overlay.h"
#include "script/core/script_host.h"
#include "script/script.h"
#include "shell/buttons.h"
#include "shell/menu_strip.h"
#include "shell/window_commands.h"

namespace {

int32_t g_value = 0;
int32_t windowArgInt(void*, int) { return g_value; }

WindowMessage mouseAt(int x, int y) {
  WindowMessage m;
  m.message = WM_MOUSEMOVE;
  m.x = x;
  m.y = y;
  return m;
}

class TooltipGoes : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_scriptHost;
    g_scriptHost.getArgInt = windowArgInt;
    savedVisible_ = g_messWindowVisible;
    overlayHideMenuStrip();  // left by other tests: only the tooltip may show here
    overlayFeed(mouseAt(100, 100));
    ASSERT_FALSE(overlayVisible());
  }
  void TearDown() override {
    g_scriptHost = saved_;
    g_messWindowVisible = savedVisible_;
    deleteTooltipTool();
    overlayTakeRedraw();
  }
  // The cursor rests on a button whose tooltip is shown.
  static void hover() {
    static char text[] = "tip";
    g_tooltipTool = TooltipTool{true, 0, 0, 40, 40, text};
    refreshTooltip();
    overlayFeed(mouseAt(10, 10));
    ASSERT_TRUE(overlayVisible());
  }
  ScriptHostTable saved_{};
  int savedVisible_ = 0;
};

TEST_F(TooltipGoes, WhenTheMessageWindowIsHiddenAndNotWhenItShowsAgain) {
  hover();
  g_value = 3;
  cmd_setWindowVisible(nullptr);
  EXPECT_TRUE(overlayVisible());
  g_value = 0;
  cmd_setWindowVisible(nullptr);
  EXPECT_EQ(g_messWindowVisible, 0);
  EXPECT_FALSE(overlayVisible());
  EXPECT_FALSE(g_tooltipTool.present);
  g_value = 1;
  cmd_setWindowVisible(nullptr);
  EXPECT_FALSE(overlayVisible());
}

TEST_F(TooltipGoes, WhenTheButtonsAreCleared) {
  hover();
  cmd_clearBtn(nullptr);
  EXPECT_FALSE(overlayVisible());
  EXPECT_FALSE(g_tooltipTool.present);
}

}  // namespace
