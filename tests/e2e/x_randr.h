// Display-mode switches on a test X server (Xvfb), as another program running xrandr makes them.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>
#include <string>

// Gives the server's first output a new mode of width x height and shrinks or grows the
// screen to it, as `xrandr --output ... --mode` does. (Xvfb offers no mode but its start
// size, and one added by name is forgotten at the next query: the mode is made and set
// through one set of screen resources.) True when the server took it.
inline bool switchScreenMode(const std::string& display, int width, int height) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const Window root = DefaultRootWindow(d);
  XRRScreenResources* res = XRRGetScreenResources(d, root);
  bool switched = false;
  if (res && res->ncrtc > 0 && res->noutput > 0) {
    std::string name = std::to_string(width) + "x" + std::to_string(height) + "_test";
    XRRModeInfo info;
    std::memset(&info, 0, sizeof info);
    info.width = static_cast<unsigned>(width), info.height = static_cast<unsigned>(height);
    info.hTotal = info.width, info.vTotal = info.height;
    info.dotClock = static_cast<unsigned long>(width) * static_cast<unsigned long>(height) * 60;
    info.name = name.data(), info.nameLength = static_cast<unsigned>(name.size());
    const RRMode mode = XRRCreateMode(d, root, &info);
    XRRAddOutputMode(d, res->outputs[0], mode);
    // The screen follows the mode at 96 dots per inch, as xrandr keeps it; it holds the
    // mode at every step, so a larger one is set first and a smaller one after the mode.
    const bool grows = width > DisplayWidth(d, DefaultScreen(d)) || height > DisplayHeight(d, DefaultScreen(d));
    XGrabServer(d);
    if (grows) XRRSetScreenSize(d, root, width, height, width * 254 / 960, height * 254 / 960);
    switched = XRRSetCrtcConfig(d, res, res->crtcs[0], CurrentTime, 0, 0, mode, RR_Rotate_0, res->outputs, 1) ==
               RRSetConfigSuccess;
    if (switched && !grows) XRRSetScreenSize(d, root, width, height, width * 254 / 960, height * 254 / 960);
    XUngrabServer(d);
    XSync(d, False);
  }
  if (res) XRRFreeScreenResources(res);
  XCloseDisplay(d);
  return switched;
}
