// A monitor that changes its mode while staying connected (another program running xrandr)
// reaches the window as a display change, and the monitor's rectangle is the new mode's, on
// a real X server.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "e2e/x_randr.h"
#include "e2e/x_server.h"
#include "platform/events.h"
#include "platform/window.h"

namespace {

// Pumps messages for the given time and at least 20 pumps (a loaded machine pumps seldom),
// or (untilOne) until a display change has come and then that much more (up to the
// server's guard: the server's notice may come late on a loaded machine); how many display
// changes came.
int displayChangesWithin(uint32_t ms, bool untilOne = false) {
  int changes = 0, pumps = 0;
  bool counting = !untilOne;  // the last `ms` have begun
  uint32_t end = SDL_GetTicks() + (untilOne ? kChildGuardSeconds * 1000 : ms);
  while (SDL_GetTicks() < end || (counting && pumps < 20)) {
    WindowMessage m;
    while (platformPeekMessage(m))
      if (m.message == WM_DISPLAYCHANGE) ++changes;
    ++pumps;
    if (!counting && changes > 0) {
      counting = true;
      pumps = 0;
      end = SDL_GetTicks() + ms;
    }
    SDL_Delay(10);
  }
  return changes;
}

void restoreVariable(const char* name, const char* value) {
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

TEST(DisplayModes, ModeChangeByAnotherProgramIsADisplayChange) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  const std::string work = testing::TempDir() + "display_modes_" + std::to_string(getpid()) + "/";
  mkdir(work.c_str(), 0755);
  std::string name;
  const pid_t server = startXServer(work, &name);
  if (server <= 0 || !xSocketExists(std::stoi(name.substr(1)))) {
    stopProgram(server);
    GTEST_SKIP() << "no X server could start";
  }
  const std::string oldDriver = getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "";
  const char* oldDisplay = getenv("DISPLAY");
  const std::string savedDisplay = oldDisplay ? oldDisplay : "";
  platformQuitVideo();
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", name.c_str(), 1);
  ASSERT_EQ(platformInitVideo(), 1);
  void* window = platformCreateWindow("modes", 64, 64, 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(displayChangesWithin(300), 0);  // nothing before the change
  PlatformRect before{};
  EXPECT_EQ(platformGetMonitorRect(window, &before), 1);
  EXPECT_EQ(before.right - before.left, 640);
  EXPECT_EQ(before.bottom - before.top, 480);

  ASSERT_TRUE(switchScreenMode(name, 320, 240));
  const int changes = displayChangesWithin(500, true);
  EXPECT_GE(changes, 1);
  EXPECT_LE(changes, 2) << "a burst of notifications is one display change per pump";
  for (void* w : {window, static_cast<void*>(nullptr)}) {
    PlatformRect after{};
    EXPECT_EQ(platformGetMonitorRect(w, &after), 1);
    EXPECT_EQ(after.right - after.left, 320);
    EXPECT_EQ(after.bottom - after.top, 240);
  }

  platformDestroyWindow(window);
  platformQuitVideo();
  restoreVariable("SDL_VIDEODRIVER", oldDriver.empty() ? nullptr : oldDriver.c_str());
  restoreVariable("DISPLAY", oldDisplay ? savedDisplay.c_str() : nullptr);
  stopProgram(server);
}

}  // namespace
