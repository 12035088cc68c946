// The control dialog in-process on the headless driver: what a step reports.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "platform/control_dialog.h"
#include "platform/events.h"
#include "platform/font_lookup.h"

namespace {

// A display change (a monitor came, went or changed) reaches the dialog's owner once,
// in a step of its own.
TEST(ControlDialog, ADisplayChangeIsReportedOnce) {
  ASSERT_EQ(platformInitVideo(), 1);
  ControlDialog* dialog = platformOpenControlDialog("t", 200, 100, 12.0f, false, {});
  ASSERT_NE(dialog, nullptr);
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_DISPLAYEVENT;
  e.display.event = SDL_DISPLAYEVENT_CONNECTED;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  EXPECT_EQ(platformControlDialogStep(dialog), kDialogDisplayChanged);
  EXPECT_EQ(platformControlDialogStep(dialog), kDialogNothing);
  platformCloseControlDialog(dialog);
  fontLookupShutdown();  // the dialog's font lookup leaves fontconfig's caches behind
}

}  // namespace
