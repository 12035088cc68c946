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

// Waits up to 60 s for `done`, handling the host's events in between.
bool waitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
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

// Takes the host's events: a dock request (its icon window into `icon`) and a withdraw of
// `window` (`withdrawn` set).
void takeEvents(Display* d, Window window, Window* icon, bool* withdrawn) {
  const Atom opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == ClientMessage && e.xclient.message_type == opcode && e.xclient.format == 32 &&
        e.xclient.data.l[1] == 0)
      *icon = static_cast<Window>(e.xclient.data.l[2]);
    if (e.type == UnmapNotify && e.xunmap.send_event && e.xunmap.window == window) *withdrawn = true;
  }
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
  for (int i = 0; i < 100 && !(d = XOpenDisplay(name.c_str())); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
    std::this_thread::sleep_for(std::chrono::seconds(3));
    takeEvents(d, window, &icon, &withdrawn);
    EXPECT_FALSE(withdrawn);
    EXPECT_EQ(icon, 0u);
    setIconic(d, window, false);
    std::this_thread::sleep_for(std::chrono::seconds(2));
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
    std::this_thread::sleep_for(std::chrono::seconds(2));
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
