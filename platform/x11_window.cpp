// The main window as the X server has it (see the header).
#include "platform/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>
#include <initializer_list>

namespace {

// SDL's connection and the window's X id; false when the window is not an X11 one.
bool x11Window(void* window, Display** display, Window* id) {
  if (!window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  *display = info.info.x11.display;
  *id = info.info.x11.window;
  return true;
}

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

bool hasUtf8Name(Display* display, Window w, const char* title) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool same = XGetWindowProperty(display, w, XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False,
                                       AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
                    data && format == 8 && after == 0 && count == std::strlen(title) &&
                    std::memcmp(data, title, count) == 0;
  if (data) XFree(data);
  return same;
}

// Below `at`: top-level windows, and the clients in a window manager's frames.
Window transientBelow(Display* display, Window at, Window owner, const char* title, int depth) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, at, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    Window transientFor = 0;
    if (XGetTransientForHint(display, children[i], &transientFor) && transientFor == owner &&
        hasUtf8Name(display, children[i], title))
      found = children[i];
    else if (depth < 2)
      found = transientBelow(display, children[i], owner, title, depth + 1);
  }
  if (children) XFree(children);
  return found;
}

// Runs act on the window transient for owner titled title; false when there is none. The
// window is another program's: it may go away at any moment, and the errors that brings are
// ignored (the default handler would end the process).
template <class Act>
bool withTransientWindow(void* owner, const char* title, Act act) {
  Display* display = nullptr;
  Window ownerId = 0;
  if (!x11Window(owner, &display, &ownerId)) return false;
  XSync(display, False);
  const XErrorHandler previous = XSetErrorHandler(ignoreXErrors);
  const Window found = transientBelow(display, DefaultRootWindow(display), ownerId, title, 0);
  if (found) act(display, found, ownerId);
  XSync(display, False);
  XSetErrorHandler(previous);
  return found != 0;
}

XEvent clientMessage(Display* display, Window w, const char* type) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display, type, False);
  e.xclient.format = 32;
  return e;
}

}  // namespace

bool x11CloseTransientWindow(void* owner, const char* title) {
  return withTransientWindow(owner, title, [](Display* display, Window w, Window) {
    XEvent e = clientMessage(display, w, "WM_PROTOCOLS");
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &e);
  });
}

bool x11ActivateTransientWindow(void* owner, const char* title) {
  return withTransientWindow(owner, title, [](Display* display, Window w, Window ownerId) {
    XEvent e = clientMessage(display, w, "_NET_ACTIVE_WINDOW");
    e.xclient.data.l[0] = 1;  // asked for by an application
    e.xclient.data.l[1] = CurrentTime;
    e.xclient.data.l[2] = static_cast<long>(ownerId);  // our window, active now
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XRaiseWindow(display, w);  // where no window manager takes the request
  });
}

bool x11WindowSize(void* window, int* width, int* height) {
  Display* display = nullptr;
  Window id = 0;
  XWindowAttributes a{};
  if (!x11Window(window, &display, &id) || !XGetWindowAttributes(display, id, &a) || a.width <= 0 || a.height <= 0)
    return false;
  *width = a.width;
  *height = a.height;
  return true;
}

bool x11PointerPos(void* window, int* x, int* y) {
  Display* display = nullptr;
  Window id = 0, root = 0, child = 0;
  int rootX = 0, rootY = 0;
  unsigned int buttons = 0;
  return x11Window(window, &display, &id) && XQueryPointer(display, id, &root, &child, &rootX, &rootY, x, y, &buttons);
}

bool x11WindowMaximized(void* window, bool* maximised) {
  Display* display = nullptr;
  Window id = 0;
  if (!x11Window(window, &display, &id)) return false;
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, id, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) != Success)
    return false;
  *maximised = false;
  if (data && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i)
      if (atoms[i] == vertical || atoms[i] == horizontal) *maximised = true;
  }
  if (data) XFree(data);
  return true;
}

bool x11WithdrawWindow(void* window) {
  Display* display = nullptr;
  Window id = 0;
  XWindowAttributes a{};
  if (!x11Window(window, &display, &id) || !XGetWindowAttributes(display, id, &a)) return false;
  XWithdrawWindow(display, id, XScreenNumberOfScreen(a.screen));
  // A window manager puts its windows into frames of its own and hands a withdrawn one back
  // to the root window once its frame is gone; without one it is the root's child already.
  for (int waited = 0; waited < 500; waited += 2) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, id, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (parent == root) break;
    SDL_Delay(2);
  }
  return true;
}

bool x11BoxKeyHeld(void* window, bool* held) {
  Display* display = nullptr;
  Window id = 0;
  if (!x11Window(window, &display, &id)) return false;
  char keys[32] = {};
  XQueryKeymap(display, keys);
  *held = false;
  for (const KeySym sym : {XK_Return, XK_KP_Enter, XK_Escape}) {
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (code != 0 && (keys[code / 8] & (1 << (code % 8)))) *held = true;
  }
  return true;
}
