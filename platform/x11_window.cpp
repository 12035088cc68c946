// The main window as the X server has it (see the header).
#include "platform/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

}  // namespace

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
