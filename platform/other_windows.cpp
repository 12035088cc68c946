// Other programs' windows on the X display, reached on a connection of our own.
#include "platform/window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A window that goes between the lookup and a request is passed over.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The first `limit` items of a property of `type` (AnyPropertyType for any), or none.
std::vector<unsigned char> property(Display* d, Window w, const char* name, Atom type, long limit, int* format) {
  Atom actual = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned char> out;
  *format = 0;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, limit, False, type, &actual, format, &count, &after,
                         &data) == Success &&
      data && actual != None) {
    const size_t unit = *format == 32 ? sizeof(long) : static_cast<size_t>(*format / 8);
    out.assign(data, data + count * unit);
  }
  if (data) XFree(data);
  return out;
}

bool named(Display* d, Window w, const char* name) {
  int format = 0;
  const std::vector<unsigned char> title = property(d, w, "_NET_WM_NAME", AnyPropertyType, 256, &format);
  if (format == 8 && std::string(title.begin(), title.end()) == name) return true;
  char* old = nullptr;
  bool same = false;
  if (XFetchName(d, w, &old) && old) same = std::strcmp(old, name) == 0;
  if (old) XFree(old);
  XClassHint hint{};
  if (!same && XGetClassHint(d, w, &hint))
    same = (hint.res_class && std::strcmp(hint.res_class, name) == 0) ||
           (hint.res_name && std::strcmp(hint.res_name, name) == 0);
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return same;
}

std::vector<Window> children(Display* d, Window w) {
  Window root = 0, parent = 0, *list = nullptr;
  unsigned count = 0;
  std::vector<Window> out;
  if (XQueryTree(d, w, &root, &parent, &list, &count) && list) out.assign(list, list + count);
  if (list) XFree(list);
  return out;
}

// The window manager's client list; without one the root's children and theirs (a
// manager's frames hold the clients one level down).
std::vector<Window> topLevelWindows(Display* d) {
  const Window root = DefaultRootWindow(d);
  int format = 0;
  const std::vector<unsigned char> list = property(d, root, "_NET_CLIENT_LIST", XA_WINDOW, 4096, &format);
  std::vector<Window> out;
  if (format == 32 && !list.empty()) {
    const long* ids = reinterpret_cast<const long*>(list.data());
    for (size_t i = 0; i < list.size() / sizeof(long); ++i) out.push_back(static_cast<Window>(ids[i]));
    return out;
  }
  for (Window w : children(d, root)) {
    out.push_back(w);
    for (Window inner : children(d, w)) out.push_back(inner);
  }
  return out;
}

bool iconic(Display* d, Window w) {
  int format = 0;
  const std::vector<unsigned char> state = property(d, w, "WM_STATE", AnyPropertyType, 2, &format);
  return format == 32 && !state.empty() && reinterpret_cast<const long*>(state.data())[0] == IconicState;
}

void bringForward(Display* d, Window w) {
  if (iconic(d, w)) XMapWindow(d, w);  // a mapped window leaves the iconic state
  XRaiseWindow(d, w);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // from an application
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

}  // namespace

int platformBringForwardWindowNamed(const char* name) {
  // A video driver other than X11 asked for (offscreen, wayland) has no X display to look on.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver && !std::strstr(driver, "x11")) return 0;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 0;
  const XErrorHandler previous = XSetErrorHandler(ignoreXError);
  int found = 0;
  for (Window w : topLevelWindows(d)) {
    if (!named(d, w, name)) continue;
    bringForward(d, w);
    found = 1;
    break;
  }
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return found;
}
