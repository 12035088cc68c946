// A monitor that changes its mode while staying connected (another program running xrandr)
// reaches the window as a display change, on a real X server.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "e2e/x_server.h"
#include "platform/events.h"
#include "platform/window.h"

namespace {

// Gives the server's first output a new, smaller mode, as `xrandr --output ... --mode` does.
bool switchToSmallerMode(const std::string& name) {
  Display* d = XOpenDisplay(name.c_str());
  if (!d) return false;
  const Window root = DefaultRootWindow(d);
  XRRScreenResources* res = XRRGetScreenResources(d, root);
  bool switched = false;
  if (res && res->ncrtc > 0 && res->noutput > 0) {
    char modeName[] = "320x240";
    XRRModeInfo info;
    std::memset(&info, 0, sizeof info);
    info.width = 320, info.height = 240, info.hTotal = 320, info.vTotal = 240;
    info.dotClock = 320 * 240 * 60;
    info.name = modeName, info.nameLength = static_cast<unsigned>(std::strlen(modeName));
    const RRMode mode = XRRCreateMode(d, root, &info);
    XRRAddOutputMode(d, res->outputs[0], mode);
    switched = XRRSetCrtcConfig(d, res, res->crtcs[0], CurrentTime, 0, 0, mode, RR_Rotate_0, res->outputs, 1) ==
               RRSetConfigSuccess;
  }
  if (res) XRRFreeScreenResources(res);
  XCloseDisplay(d);
  return switched;
}

// Pumps messages for the given time; how many display changes came.
int displayChangesWithin(uint32_t ms) {
  int changes = 0;
  const uint32_t end = SDL_GetTicks() + ms;
  while (SDL_GetTicks() < end) {
    WindowMessage m;
    while (platformPeekMessage(m))
      if (m.message == WM_DISPLAYCHANGE) ++changes;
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

  ASSERT_TRUE(switchToSmallerMode(name));
  const int changes = displayChangesWithin(1500);
  EXPECT_GE(changes, 1);
  EXPECT_LE(changes, 2) << "a burst of notifications is one display change per pump";

  platformDestroyWindow(window);
  platformQuitVideo();
  restoreVariable("SDL_VIDEODRIVER", oldDriver.empty() ? nullptr : oldDriver.c_str());
  restoreVariable("DISPLAY", oldDisplay ? savedDisplay.c_str() : nullptr);
  stopProgram(server);
}

}  // namespace
