// SDL reports monitors coming and going but not a monitor that changes its mode (another
// program running xrandr). SDL's own X connection does not pass those RandR notifications
// on, so a second connection that hears nothing else asks for them.
#include "platform/display_modes.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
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

namespace {

// The part of the window's rectangle (screen coordinates) that lies on the CRTC.
long long overlap(const PlatformRect& w, const XRRCrtcInfo& c) {
  const long long width = std::min<long long>(w.right, c.x + static_cast<long long>(c.width)) - std::max<long long>(w.left, c.x);
  const long long height = std::min<long long>(w.bottom, c.y + static_cast<long long>(c.height)) - std::max<long long>(w.top, c.y);
  return width > 0 && height > 0 ? width * height : 0;
}

int refreshOf(const XRRScreenResources& res, RRMode mode) {
  for (int i = 0; i < res.nmode; ++i) {
    const XRRModeInfo& m = res.modes[i];
    if (m.id != mode || m.hTotal == 0 || m.vTotal == 0) continue;
    return static_cast<int>(std::lround(static_cast<double>(m.dotClock) / (static_cast<double>(m.hTotal) * m.vTotal)));
  }
  return 0;
}

}  // namespace

bool currentMonitorMode(void* window, PlatformRect* rect, int* refreshRate) {
  if (!g_display) return false;
  const Window root = DefaultRootWindow(g_display);
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(g_display, root);
  if (!res) return false;
  PlatformRect w{0, 0, 0, 0};
  if (window) {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(static_cast<SDL_Window*>(window), &x, &y);
    SDL_GetWindowSize(static_cast<SDL_Window*>(window), &width, &height);
    w = PlatformRect{x, y, x + width, y + height};
  }
  RRCrtc primary = 0;
  if (const RROutput output = XRRGetOutputPrimary(g_display, root)) {
    if (XRROutputInfo* info = XRRGetOutputInfo(g_display, res, output)) {
      primary = info->crtc;
      XRRFreeOutputInfo(info);
    }
  }
  bool found = false;
  long long best = -1;
  for (int i = 0; i < res->ncrtc; ++i) {
    XRRCrtcInfo* c = XRRGetCrtcInfo(g_display, res, res->crtcs[i]);
    if (!c) continue;
    if (c->mode != 0 && c->width > 0 && c->height > 0) {
      // The window's monitor wins, then the primary one, then the first.
      const long long score = overlap(w, *c) * 2 + (res->crtcs[i] == primary ? 1 : 0);
      if (score > best) {
        best = score;
        found = true;
        *rect = PlatformRect{c->x, c->y, c->x + static_cast<int>(c->width), c->y + static_cast<int>(c->height)};
        if (refreshRate) *refreshRate = refreshOf(*res, c->mode);
      }
    }
    XRRFreeCrtcInfo(c);
  }
  XRRFreeScreenResources(res);
  return found;
}

void forgetDisplayModes() {
  if (g_display) XCloseDisplay(g_display);
  g_display = nullptr;
}
