// The overlay without a window: what it takes and when it asks for frames.
#include <gtest/gtest.h>

#include "platform/overlay.h"

namespace {

WindowMessage mouseMove(int x, int y) {
  WindowMessage m;
  m.message = WM_MOUSEMOVE;
  m.x = x;
  m.y = y;
  return m;
}

TEST(Overlay, NothingShownTakesNothingAndAsksForNoFrame) {
  overlayTakeRedraw();
  EXPECT_FALSE(overlayVisible());
  EXPECT_FALSE(overlayFeed(mouseMove(10, 5)));
  WindowMessage key;
  key.message = WM_KEYDOWN;
  key.wParam = 13;
  EXPECT_FALSE(overlayFeed(key));
  EXPECT_FALSE(overlayTakeRedraw());
  bool system = true;
  EXPECT_EQ(overlayTakeCommand(&system), 0);
}

TEST(Overlay, TooltipIsShownOnlyWhileTheCursorIsInItsRectangle) {
  overlayFeed(mouseMove(50, 50));
  overlaySetTooltip("tip", 0, 0, 10, 10);
  EXPECT_FALSE(overlayVisible());
  EXPECT_FALSE(overlayFeed(mouseMove(5, 5)));  // the game still gets the cursor
  EXPECT_TRUE(overlayVisible());
  EXPECT_TRUE(overlayTakeRedraw());
  EXPECT_FALSE(overlayFeed(mouseMove(20, 20)));
  EXPECT_FALSE(overlayVisible());
  overlaySetTooltip("", 0, 0, 0, 0);
  overlayTakeRedraw();
}

TEST(Overlay, StripAsksForAFrameWhenItComesAndWhenItGoes) {
  overlayTakeRedraw();
  overlayShowMenuStrip({{OverlayItem{1, kOverlaySubmenu, false, true, "Screen"}}, {}});
  EXPECT_TRUE(overlayMenuStripShown());
  EXPECT_TRUE(overlayVisible());
  EXPECT_TRUE(overlayTakeRedraw());
  overlayHideMenuStrip();
  EXPECT_FALSE(overlayVisible());
  EXPECT_TRUE(overlayTakeRedraw());
  overlayHideMenuStrip();
  EXPECT_FALSE(overlayTakeRedraw());
}

}  // namespace
