// The tray icon on a real X server. The test is the tray host: it owns the screen's tray
// selection on a connection of its own, takes the engine's dock request and clicks the icon.
// Xvfb has no window manager: the test iconifies and de-iconifies the engine's window as
// one does (unmapping and mapping it), and sees the engine withdraw its window (the
// synthetic unmap notice a withdraw sends to the root).
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "game_fixture.h"
#include "x_server.h"

namespace {

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Waits for `done` (up to the children's guard), handling the host's events in between.
bool waitFor(const std::function<bool()>& done) {
  return awaitReady(done, kChildGuardSeconds, -1, std::chrono::milliseconds(100));
}

long cardinal(Display* d, Window w, const char* property, int index) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long value = -1;
  if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 8, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 32 && static_cast<int>(count) > index)
    value = reinterpret_cast<long*>(data)[index];
  if (data) XFree(data);
  return value;
}

// The engine's top-level window: a child of the root carrying the engine's process id.
Window engineWindow(Display* d, pid_t engine) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes a;
      if (cardinal(d, children[i], "_NET_WM_PID", 0) == engine && XGetWindowAttributes(d, children[i], &a) &&
          a.width >= 320)
        found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

std::string windowTitle(Display* d, Window w) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(d, w, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

bool viewable(Display* d, Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// Iconifies (unmaps) or de-iconifies (maps) the engine's window, as a window manager does.
void setIconic(Display* d, Window w, bool iconic) {
  if (iconic) XUnmapWindow(d, w);
  else XMapWindow(d, w);
  XSync(d, False);
}

// Takes the host's events: a dock request (its icon window into `icon`), a withdraw of
// `window` (`withdrawn` set) and the answer to a ping (its number into `answered`).
void takeEvents(Display* d, Window window, Window* icon, bool* withdrawn, long* answered = nullptr) {
  const Atom opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
  const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False), ping = XInternAtom(d, "_NET_WM_PING", False);
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == ClientMessage && e.xclient.message_type == opcode && e.xclient.format == 32 &&
        e.xclient.data.l[1] == 0)
      *icon = static_cast<Window>(e.xclient.data.l[2]);
    if (e.type == UnmapNotify && e.xunmap.send_event && e.xunmap.window == window) *withdrawn = true;
    if (e.type == ClientMessage && e.xclient.message_type == protocols && e.xclient.format == 32 &&
        static_cast<Atom>(e.xclient.data.l[0]) == ping && answered)
      *answered = e.xclient.data.l[1];
  }
}

// Waits until the engine has taken and handled every event sent to it before (up to the
// guard): a check that something does not happen then follows what the engine did, however
// slow a loaded machine makes it, rather than a fixed time. SDL answers a ping
// (_NET_WM_PING, sent back to the root) while it takes the window's events; the engine
// handles what it took before it takes events again, and reads the tray icon's events
// whenever the window's are all taken. So the answer to a second ping, sent once the first
// was answered, comes only after all that came before the first has been handled.
bool engineCaughtUp(Display* d, Window window, Window* icon, bool* withdrawn) {
  static long serial = 0;
  for (int round = 0; round < 2; ++round) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "_NET_WM_PING", False));
    e.xclient.data.l[1] = ++serial;
    e.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(d, window, False, NoEventMask, &e);
    XSync(d, False);
    long answered = 0;
    if (!waitFor([&] {
          takeEvents(d, window, icon, withdrawn, &answered);
          return answered == serial;
        }))
      return false;
  }
  return true;
}

void sendButton(Display* d, Window icon, bool press) {
  XEvent e{};
  e.xbutton.type = press ? ButtonPress : ButtonRelease;
  e.xbutton.display = d;
  e.xbutton.window = icon;
  e.xbutton.root = DefaultRootWindow(d);
  e.xbutton.button = Button1;
  e.xbutton.x = e.xbutton.y = 10;
  e.xbutton.same_screen = True;
  XSendEvent(d, icon, False, press ? ButtonPressMask : ButtonReleaseMask, &e);
  XSync(d, False);
}

TEST(TrayOnXServer, MinimiseDocksAnIconWhoseClickBringsTheWindowBack) {
  if (commandOutput("command -v Xvfb 2>&1").empty()) GTEST_SKIP() << "Xvfb is not installed";
  TestGame game;
  const std::string work = game.root() + "/work/";
  commandOutput("mkdir -p '" + work + "'");
  game.addScript("script/0.txt", "screen 320, 240, 320, 2\ndraw\nsetWindowText 'ready'\n*idle\nsleep 20\ngoto *idle\n");
  ASSERT_TRUE(game.pack());

  std::string name;
  const pid_t server = startXServer(work, &name);
  ASSERT_GT(server, 0);
  Display* d = nullptr;
  awaitReady([&] { return (d = XOpenDisplay(name.c_str())) != nullptr; }, kChildGuardSeconds, server);
  if (!d) {
    stopProgram(server);
    FAIL() << "no X server";
  }
  XSetErrorHandler(ignoreXError);
  const pid_t engine = startProgram(
      TestGame::engineBinary(), {},
      {{"DISPLAY", name},
       {"SDL_VIDEODRIVER", "x11"},
       {"ENGINE_TEST_SETTINGS", "TaskTray=1;ResolutionWindow=0;WindowWidth=320;WindowHeight=240;VSyncWait=0"}},
      game.gameFolder(), work + "engine.log");
  auto report = [&] { return readWholeFile(work + "engine.log"); };

  Window window = 0;
  EXPECT_TRUE(waitFor([&] { return (window = engineWindow(d, engine)) != 0 && viewable(d, window); })) << report();
  // The script names the window once it has drawn: its message loop runs from then on.
  EXPECT_TRUE(waitFor([&] { return window != 0 && windowTitle(d, window) == "ready"; })) << report();

  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  Window icon = 0;
  bool withdrawn = false;
  // No tray host: an iconified window stays iconified (not withdrawn), and no icon comes.
  if (window) {
    setIconic(d, window, true);
    EXPECT_TRUE(engineCaughtUp(d, window, &icon, &withdrawn)) << report();
    EXPECT_FALSE(withdrawn);
    EXPECT_EQ(icon, 0u);
    setIconic(d, window, false);
    EXPECT_TRUE(engineCaughtUp(d, window, &icon, &withdrawn)) << report();
  }

  // The test becomes the tray host.
  const Window host = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 30, 0, 0, 0);
  XSetSelectionOwner(d, XInternAtom(d, "_NET_SYSTEM_TRAY_S0", False), host, CurrentTime);
  XSync(d, False);
  withdrawn = false;
  if (window) {
    setIconic(d, window, true);
    EXPECT_TRUE(waitFor([&] {
      takeEvents(d, window, &icon, &withdrawn);
      return icon != 0 && withdrawn;
    })) << "icon " << icon << " withdrawn " << withdrawn << "\n" << report();
  }
  if (icon) {
    EXPECT_EQ(cardinal(d, icon, "_XEMBED_INFO", 0), 0);  // version
    EXPECT_EQ(cardinal(d, icon, "_XEMBED_INFO", 1), 1);  // mapped
    // A right click does nothing; a left click brings the window back and takes the icon away.
    XEvent right{};
    right.xbutton.type = ButtonRelease;
    right.xbutton.window = icon;
    right.xbutton.button = Button3;
    XSendEvent(d, icon, False, ButtonReleaseMask, &right);
    XSync(d, False);
    EXPECT_TRUE(engineCaughtUp(d, window, &icon, &withdrawn)) << report();
    EXPECT_FALSE(viewable(d, window));
    sendButton(d, icon, true);
    sendButton(d, icon, false);
    EXPECT_TRUE(waitFor([&] { return viewable(d, window); })) << report();
    XWindowAttributes a;
    EXPECT_TRUE(waitFor([&] { return !XGetWindowAttributes(d, icon, &a); })) << "the icon is still there";
  }
  XCloseDisplay(d);
  stopProgram(engine);
  stopProgram(server);
}

}  // namespace
