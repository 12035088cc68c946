// Docking follows the freedesktop system-tray protocol: the host owns the selection
// _NET_SYSTEM_TRAY_S<screen>; the icon window carries _XEMBED_INFO and is offered to the
// host with a SYSTEM_TRAY_REQUEST_DOCK client message. The host reparents and maps it.
#include "platform/tray_icon.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace {

// The value in the second data word of a _NET_SYSTEM_TRAY_OPCODE message that asks the host to
// dock the window named in the third word.
constexpr long kRequestDock = 0;
// The flags word of _XEMBED_INFO: with this bit set, the host maps the icon once it has reparented
// it.
constexpr long kXembedMapped = 1;
// Width and height of the icon window, also given to the host as its minimum and base size.
constexpr unsigned kIconSize = 24;

// Our own connection, opened at most once per run until platformCloseTray resets
// g_trayDisplayTried, so a failed XOpenDisplay is not tried again on every add.
Display* g_trayDisplay = nullptr;
bool g_trayDisplayTried = false;
// 0 while there is no icon; platformAddTrayIcon returns early when it is set, so one icon exists
// at most.
Window g_icon = 0;
// The window whose WM_TRAYICON messages the icon's clicks become; null while there is no icon.
void* g_owner = nullptr;
XErrorHandler g_previousHandler = nullptr;

// Errors on this connection (a host that left between the lookup and the request) are
// dropped; others go on to the handler that was there before (SDL's).
int onXError(Display* display, XErrorEvent* error) {
  // Xlib's error handler is one for the whole process, so SDL's connection passes through here
  // too; the display pointer tells the two apart.
  if (display == g_trayDisplay) return 0;
  return g_previousHandler ? g_previousHandler(display, error) : 0;
}

Display* trayDisplay() {
  // A failed or skipped attempt is remembered: later calls get null at once.
  if (g_trayDisplayTried) return g_trayDisplay;
  g_trayDisplayTried = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  // Only SDL's x11 driver; under any other driver there is no tray connection and so no icon.
  if (!driver || std::strcmp(driver, "x11") != 0) return nullptr;
  g_trayDisplay = XOpenDisplay(nullptr);
  if (g_trayDisplay) g_previousHandler = XSetErrorHandler(onXError);
  return g_trayDisplay;
}

// Buttons 1 to 3 become down or up kinds; any other button (the wheel's among them) gives 0, which
// platformPeekTrayMessage skips.
uint32_t mouseKind(const XButtonEvent& e, bool down) {
  switch (e.button) {
    case Button1: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Button2: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case Button3: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    default: return 0;
  }
}

}  // namespace

int platformAddTrayIcon(void* window, const char* tip) {
  if (g_icon) return 1;
  Display* display = trayDisplay();
  if (!display) return 0;
  const int screen = DefaultScreen(display);
  char name[32];
  std::snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", screen);
  const Window host = XGetSelectionOwner(display, XInternAtom(display, name, False));
  // No tray host on this screen: nothing has been created yet, so a later call can try again.
  if (host == None) return 0;

  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x3060C0;
  // Press and release are the only events platformPeekTrayMessage turns into messages; the rest
  // are read and dropped.
  attributes.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
  g_icon = XCreateWindow(display, RootWindow(display, screen), 0, 0, kIconSize, kIconSize, 0, CopyFromParent,
                         InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  if (!g_icon) return 0;
  XSizeHints hints{};
  hints.flags = PMinSize | PBaseSize;
  hints.min_width = hints.base_width = kIconSize;
  hints.min_height = hints.base_height = kIconSize;
  XSetWMNormalHints(display, g_icon, &hints);
  XStoreName(display, g_icon, tip ? tip : "");
  const long info[2] = {0, kXembedMapped};  // XEmbed version 0, mapped
  const Atom xembedInfo = XInternAtom(display, "_XEMBED_INFO", False);
  XChangeProperty(display, g_icon, xembedInfo, xembedInfo, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(info), 2);

  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = host;
  request.xclient.message_type = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = CurrentTime;
  request.xclient.data.l[1] = kRequestDock;
  request.xclient.data.l[2] = static_cast<long>(g_icon);
  // With no event mask the message goes to the client that made the host window, the tray host
  // itself.
  XSendEvent(display, host, False, NoEventMask, &request);
  // Sends the request now, and any error from a host that has just gone passes through onXError
  // before we return; 1 means sent, not docked.
  XSync(display, False);
  g_owner = window;
  return 1;
}

void platformHideToTray(void* window) {
  if (!window) return;
  SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
  SDL_HideWindow(sdlWindow);
  // SDL leaves a window alone that the window manager unmapped when iconifying it.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Off X11 the window is only hidden by SDL.
  if (SDL_GetWindowWMInfo(sdlWindow, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  // Withdrawing tells the window manager too, so a window it had iconified, which SDL would leave
  // alone, also leaves the task bar.
  XWithdrawWindow(display, info.info.x11.window, DefaultScreen(display));
  XFlush(display);
}

void platformDeleteTrayIcon() {
  if (!g_icon || !g_trayDisplay) return;
  XDestroyWindow(g_trayDisplay, g_icon);
  // The window is gone on the server before the icon counts as gone.
  XSync(g_trayDisplay, False);
  g_icon = 0;
  g_owner = nullptr;
}

bool platformTrayIconShown() { return g_icon != 0; }

int platformPeekTrayMessage(WindowMessage& msg) {
  if (!g_trayDisplay) return 0;
  // Drains every pending event: those of other windows or kinds are dropped, not kept for later.
  while (XPending(g_trayDisplay) > 0) {
    XEvent e;
    XNextEvent(g_trayDisplay, &e);
    if (!g_icon || e.xany.window != g_icon) continue;
    if (e.type != ButtonPress && e.type != ButtonRelease) continue;
    const uint32_t kind = mouseKind(e.xbutton, e.type == ButtonPress);
    if (kind == 0) continue;
    msg = WindowMessage{};
    msg.message = WM_TRAYICON;
    msg.lParam = kind;
    msg.window = g_owner;
    return 1;
  }
  return 0;
}

void platformCloseTray() {
  // The icon is destroyed while the connection still exists.
  platformDeleteTrayIcon();
  if (!g_trayDisplay) return;
  // SDL's handler is put back before the connection closes, so errors from then on reach it again.
  XSetErrorHandler(g_previousHandler);
  XCloseDisplay(g_trayDisplay);
  g_trayDisplay = nullptr;
  // A later platformAddTrayIcon opens a fresh connection.
  g_trayDisplayTried = false;
}
