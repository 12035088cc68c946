// SDL reports monitors coming and going but not a monitor that changes its mode (another
// program running xrandr). SDL's own X connection does not pass those RandR notifications
// on, so a second connection that hears nothing else asks for them.
#include "platform/display_modes.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

namespace {

Display* g_display = nullptr;  // the watching connection, while video runs on X11
int g_randrEventBase = 0;

bool isModeChange(const XEvent& x) {
  if (x.type == g_randrEventBase + RRScreenChangeNotify) return true;
  return x.type == g_randrEventBase + RRNotify &&
         reinterpret_cast<const XRRNotifyEvent&>(x).subtype == RRNotify_CrtcChange;
}

}  // namespace

void watchDisplayModes() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (g_display || !driver || std::strcmp(driver, "x11") != 0) return;
  g_display = XOpenDisplay(nullptr);
  if (!g_display) return;
  int errorBase = 0;
  if (!XRRQueryExtension(g_display, &g_randrEventBase, &errorBase)) {
    forgetDisplayModes();
    return;
  }
  XRRSelectInput(g_display, DefaultRootWindow(g_display), RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask);
  XFlush(g_display);
}

bool displayModesChanged() {
  if (!g_display) return false;
  bool changed = false;
  while (XPending(g_display)) {
    XEvent x;
    XNextEvent(g_display, &x);
    if (isModeChange(x)) changed = true;
  }
  return changed;
}

void forgetDisplayModes() {
  if (g_display) XCloseDisplay(g_display);
  g_display = nullptr;
}
