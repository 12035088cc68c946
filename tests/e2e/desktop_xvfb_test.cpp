// The engine on a desktop as a player has one: Xvfb with a window manager (openbox), the
// pointer and keys driven by xdotool. A maximised window, a monitor that changes its mode,
// the pointer read while it moves, and the left and right modifier keys.
#include <gtest/gtest.h>
#include <signal.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "game_fixture.h"
#include "x_randr.h"
#include "x_server.h"

namespace {

// Xvfb of 1280 x 1024 with openbox, a connection to it, and the engine started on it;
// everything ends with the test.
class OnDesktop : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"Xvfb", "openbox", "xdotool"})
      if (commandOutput(std::string("command -v ") + program + " 2>&1").empty())
        GTEST_SKIP() << program << " is not installed";
    work_ = game_.root() + "/work/";
    commandOutput("mkdir -p '" + work_ + "'");
    server_ = startXServer(work_, &display_, "1280x1024");
    ASSERT_GT(server_, 0);
    ASSERT_TRUE(
        awaitReady([&] { return (x_ = XOpenDisplay(display_.c_str())) != nullptr; }, kChildGuardSeconds, server_));
    manager_ = startWindowManager(display_, work_, windowManagerConfig());
    ASSERT_GT(manager_, 0);
    const Atom check = XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False);
    ASSERT_TRUE(awaitReady([&] { return windowProperty(DefaultRootWindow(x_), check) != 0; }, kChildGuardSeconds,
                           manager_))
        << readWholeFile(work_ + "openbox.log");
  }
  // The window manager's settings file: "" its own.
  virtual std::string windowManagerConfig() { return {}; }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
    stopProgram(engine_);
    stopProgram(manager_);
    stopProgram(server_);
  }

  // The first 32-bit item of a window's property, 0 when it has none.
  unsigned long windowProperty(Window w, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    if (XGetWindowProperty(x_, w, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        data && count > 0 && format == 32)
      value = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return value;
  }

  // Starts the engine on the game's Lua script `lua` (run from the own script) with the
  // test settings, its message boxes answered at once unless answerBoxes is false. False
  // (the test has then failed) when it does not start.
  bool launch(const std::string& lua, const std::string& settings, bool answerBoxes = true) {
    game_.addScript("script/0.txt", "loadLua \"main.lua\"\nend\n");
    game_.addFile("main.lua", lua);
    if (!game_.pack()) {
      ADD_FAILURE() << "the game does not pack";
      return false;
    }
    engine_ = startEngineOnX(TestGame::engineBinary(), display_, "VSyncWait=0;ResolutionWindow=0;" + settings,
                             game_.gameFolder(), work_ + "engine.log", answerBoxes, env_);
    if (engine_ <= 0) {
      ADD_FAILURE() << "the engine does not start";
      return false;
    }
    return true;
  }
  // Starts the game as launch does and waits for its window to show the title "ready".
  bool startGame(const std::string& lua, const std::string& settings, bool answerBoxes = true) {
    if (!launch(lua, settings, answerBoxes)) return false;
    const std::string found = visibleWindowOf(display_, engine_);
    window_ = std::strtoul(found.c_str(), nullptr, 10);
    if (window_ == 0 || !awaitTitle("ready")) {
      ADD_FAILURE() << "no window titled \"ready\": " << found << report();
      return false;
    }
    return true;
  }

  std::string xdotool(const std::string& args) {
    // A guard: a --sync that waits for something that never comes does not hold the test.
    return commandOutput("DISPLAY=" + display_ + " timeout " + std::to_string(kChildGuardSeconds) + " xdotool " + args +
                         " 2>&1");
  }
  std::string report() { return readWholeFile(work_ + "engine.log"); }
  // The first window xdotool's search finds, waiting for one; 0 when none comes.
  Window findWindow(const std::string& search) {
    return std::strtoul(windowFound(display_, search).c_str(), nullptr, 10);
  }
  bool viewable(Window w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(x_, w, &a) && a.map_state == IsViewable;
  }
  // The window a click at the screen point (x, y) goes to: the deepest one shown there.
  Window windowAt(int x, int y) {
    const Window root = DefaultRootWindow(x_);
    Window at = root, child = 0;
    int ax = 0, ay = 0;
    while (XTranslateCoordinates(x_, root, at, x, y, &ax, &ay, &child) && child != 0) at = child;
    return at;
  }
  // Clicks the game's window at (x, y) of it once nothing else shows there: a box just
  // answered stays on the screen in its frame until the window manager has taken it away,
  // and a click on that frame is the window manager's.
  void clickOnGame(int x, int y) {
    const Box game = windowBox();
    const int screenX = game.left + x, screenY = game.top + y;
    EXPECT_TRUE(await([&] { return windowAt(screenX, screenY) == window_; }))
        << "window " << windowAt(screenX, screenY) << " lies over the game's at " << x << "," << y;
    xdotool("mousemove " + std::to_string(screenX) + " " + std::to_string(screenY) + " click 1");
  }

  std::string utf8Name(Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(x_, w, XInternAtom(x_, "_NET_WM_NAME", False), 0, 64, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 8)
      name.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return name;
  }
  // The game window's title (SDL sets WM_NAME in the locale's encoding, which SDL's box
  // turns to UTF-8: the UTF-8 name is read first).
  std::string title() {
    std::string text = utf8Name(window_);
    if (!text.empty()) return text;
    char* name = nullptr;
    if (XFetchName(x_, window_, &name) && name) text = name;
    if (name) XFree(name);
    return text;
  }
  // Waits for the window's title to become `want` while the engine runs (up to the guard).
  bool awaitTitle(const std::string& want) {
    return awaitReady([&] { return title() == want; }, kChildGuardSeconds, engine_, std::chrono::milliseconds(20));
  }
  // The window's title once it is no longer `from`, waiting while the engine runs (up to the
  // guard): a game that names one outcome in its title is read as soon as it has named it.
  std::string titleAfter(const std::string& from) {
    std::string now;
    awaitReady([&] { return (now = title()) != from; }, kChildGuardSeconds, engine_, std::chrono::milliseconds(20));
    return now;
  }
  // Waits for the condition (up to the guard).
  template <class Condition>
  bool await(Condition condition) {
    return awaitReady(condition, kChildGuardSeconds);
  }

  // The engine window's place on the screen and its size (the window manager's frame left out).
  struct Box {
    int left, top, width, height;
  };
  Box windowBox(Window w = 0) {
    if (w == 0) w = window_;
    XWindowAttributes a{};
    XGetWindowAttributes(x_, w, &a);
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(x_, w, DefaultRootWindow(x_), 0, 0, &left, &top, &child);
    return Box{left, top, a.width, a.height};
  }

  // Asks the window manager to maximise the window or to restore it.
  void maximise(bool on) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window_;
    e.xclient.message_type = XInternAtom(x_, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(x_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] = static_cast<long>(XInternAtom(x_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[3] = 1;
    XSendEvent(x_, DefaultRootWindow(x_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x_);
  }

  // The screen's size now (it follows mode switches).
  std::pair<int, int> screenSize() {
    XWindowAttributes a{};
    XGetWindowAttributes(x_, DefaultRootWindow(x_), &a);
    return {a.width, a.height};
  }
  // The colour (0xRRGGBB) of the screen at (x, y); all bits set off the screen.
  unsigned long screenPixel(int x, int y) {
    const auto [width, height] = screenSize();
    if (x < 0 || y < 0 || x >= width || y >= height) return ~0ul;
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFul;
    XDestroyImage(image);
    return pixel;
  }

  TestGame game_;
  std::vector<std::pair<std::string, std::string>> env_;  // for the engine's environment
  std::string work_, display_;
  pid_t server_ = -1, manager_ = -1, engine_ = -1;
  Display* x_ = nullptr;
  Window window_ = 0;
};

// The picture: a game of width x height in four quarters of red, green, blue and white.
constexpr unsigned long kQuarters[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

bool addQuarters(TestGame& game, int width, int height) {
  const std::string file = game.root() + "/quarters.png";
  const std::string quarter = "-size " + std::to_string(width / 2) + "x" + std::to_string(height / 2);
  shell("convert " + quarter + " xc:'#FF0000' xc:'#00FF00' +append \\( " + quarter +
        " xc:'#0000FF' xc:'#FFFFFF' +append \\) -append PNG24:'" + file + "'");
  return game.packData({{"img/quarters.png", readWholeFile(file)}});
}

// After "ready" in the title, names each left click's place in game coordinates there:
// "<count>:<x>,<y>".
constexpr char kClickTitles[] =
    "setWindowText('ready')\n"
    "local clicks = 0\n"
    "while true do\n"
    "  local id, code, phase = eventWait()\n"
    "  if id == -1 and code == 1 and phase == 2 then\n"
    "    local x, y = getCursorPos()\n"
    "    clicks = clicks + 1\n"
    "    setWindowText(clicks .. ':' .. x .. ',' .. y)\n"
    "  end\n"
    "end\n";

// The quarters of 640 x 360, and after "ready" the title names the keys and left clicks the
// game gets, in order: "got click 27/2 ...".
constexpr char kKeysAndClicksNamed[] =
    "screen(640, 360, 640, 10)\nsp(0, 'img/quarters.png', 0, 0)\ndraw()\nsetWindowText('ready')\n"
    "local got = 'got'\n"
    "while true do local id, code, phase = eventWait() draw()\n"
    "  if code == 1 and phase == 2 then got = got .. ' click'\n"
    "  elseif code > 4 and (phase == 2 or phase == 3) then got = got .. ' ' .. code .. '/' .. phase end\n"
    "  if got ~= 'got' then setWindowText(got) end\n"
    "end\n";

// Shows the picture and names each left click's place in the title.
std::string clickReporter(int width, int height) {
  // Flags: no launch dialog (2), the game's own aspect whatever the 4:3 setting (8).
  return "screen(" + std::to_string(width) + ", " + std::to_string(height) + ", " + std::to_string(width) +
         ", 10)\n"
         "sp(0, 'img/quarters.png', 0, 0)\n"
         "draw()\n" +
         std::string(kClickTitles);
}

}  // namespace

namespace {

class PictureOnDesktop : public OnDesktop {
 protected:
  // Starts a game of width x height showing the quarters in a window of that size.
  // Starts a game of width x height showing the quarters, in a window of that size or of
  // the size given.
  bool startPicture(int width, int height, int windowWidth = 0, int windowHeight = 0) {
    gameWidth_ = width, gameHeight_ = height;
    if (!addQuarters(game_, width, height)) {
      ADD_FAILURE() << "no picture";
      return false;
    }
    return startGame(clickReporter(width, height),
                     "WindowWidth=" + std::to_string(windowWidth ? windowWidth : width) +
                         ";WindowHeight=" + std::to_string(windowHeight ? windowHeight : height));
  }
  // The picture's place on the screen: (left, top) and the size it is shown at; checks
  // that each quarter shows its colour near its corner, that nothing of the picture lies
  // beyond its edges and that the menu bar lies right above it, then clicks at its corners and centre: the game reads them as its own
  // corners and (near) centre.
  void expectPictureAt(int left, int top, int width, int height, const char* state) {
    SCOPED_TRACE(state);
    const int right = left + width - 1, bottom = top + height - 1;
    const struct {
      int x, y;
      unsigned long colour;
    } inside[] = {{left + 4, top + 4, kQuarters[0]},
                  {right - 4, top + 4, kQuarters[1]},
                  {left + 4, bottom - 4, kQuarters[2]},
                  {right - 4, bottom - 4, kQuarters[3]}};
    // The frame drawn last may still be on its way: the picture and the bar (painted from
    // the window's second frame) are given time to settle.
    const bool settled = await([&] {
      for (const auto& p : inside)
        if (screenPixel(p.x, p.y) != p.colour) return false;
      return screenPixel(left + width / 2, top - 10) != 0;
    });
    for (const auto& p : inside)
      EXPECT_EQ(screenPixel(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
    if (!settled) return;
    // Beside and below the picture (on the screen): no colour of it.
    for (const auto& p : {std::pair{left - 3, top + 4}, std::pair{right + 3, bottom - 4},
                          std::pair{left + 4, bottom + 3}, std::pair{right - 4, bottom + 3}}) {
      const unsigned long c = screenPixel(p.first, p.second);
      for (unsigned long q : kQuarters) EXPECT_NE(c, q) << "beyond the picture at " << p.first << "," << p.second;
    }
    // Right above it, the window's own menu bar: painted, neither black nor the picture.
    const unsigned long bar = screenPixel(left + width / 2, top - 10);
    EXPECT_NE(bar, 0ul) << "no bar above the picture";
    for (unsigned long q : kQuarters) EXPECT_NE(bar, q) << "the picture where the bar belongs";
    // Game points scale from the picture's corner, rounded down.
    const auto gameX = [&](int x) { return (x - left) * gameWidth_ / width; };
    const auto gameY = [&](int y) { return (y - top) * gameHeight_ / height; };
    const struct {
      int x, y;
    } clicks[] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}, {left + width / 2, top + height / 2}};
    for (const auto& c : clicks) {
      xdotool("mousemove " + std::to_string(c.x) + " " + std::to_string(c.y) + " click 1");
      ++clicks_;
      const std::string want =
          std::to_string(clicks_) + ":" + std::to_string(gameX(c.x)) + "," + std::to_string(gameY(c.y));
      EXPECT_TRUE(awaitTitle(want)) << "click at " << c.x << "," << c.y << " read as " << title();
    }
  }
  // Maximises the window and restores it, checking the picture in each state. Maximised,
  // the picture has the game's aspect in the window below the bar: as wide as the window at
  // its left when the window is wider than that, else as high as it, centred. With iconTrip
  // the maximised window is also minimised and brought back.
  void maximiseAndRestore(bool iconTrip = false) {
    const Box normal = windowBox();
    ASSERT_EQ(normal.width, gameWidth_);
    ASSERT_EQ(normal.height, gameHeight_ + 20);  // the menu bar's band above the picture
    expectPictureAt(normal.left, normal.top + 20, gameWidth_, gameHeight_, "normal");

    // The size and the place come in separate steps (the window manager moves the frame
    // after the resize): as wide as the screen, the window is in place at its left edge.
    maximise(true);
    ASSERT_TRUE(await([&] {
      const Box b = windowBox();
      return b.width == 1280 && b.left == 0;
    })) << report();
    const Box maximised = windowBox();
    const int available = maximised.height - 20;
    const bool heightCut = 1280 * gameHeight_ <= available * gameWidth_;
    const int width = heightCut ? 1280 : static_cast<int>(available * gameWidth_ / float(gameHeight_) + 0.5f);
    const int height = heightCut ? static_cast<int>(1280 * gameHeight_ / float(gameWidth_) + 0.5f) : available;
    const int left = maximised.left + (heightCut ? 0 : (1280 - width) / 2);
    expectPictureAt(left, maximised.top + 20, width, height, "maximised");
    if (iconTrip) {
      // Minimised and brought back, it is maximised as before.
      xdotool("windowminimize --sync " + std::to_string(window_));
      xdotool("windowactivate --sync " + std::to_string(window_));
      expectPictureAt(left, maximised.top + 20, width, height, "maximised again");
    }

    // Restored where it was before.
    maximise(false);
    ASSERT_TRUE(await([&] {
      const Box b = windowBox();
      return b.width == gameWidth_ && b.left == normal.left && b.top == normal.top;
    })) << report();
    const Box restored = windowBox();
    EXPECT_EQ(restored.height, gameHeight_ + 20);
    expectPictureAt(restored.left, restored.top + 20, gameWidth_, gameHeight_, "restored");
  }
  int gameWidth_ = 0, gameHeight_ = 0;
  int clicks_ = 0;
};

// Maximised, the window manager keeps the window as large as the screen: the picture keeps
// its aspect at the window's full width (its height cut) at the left, right below the
// window's own menu bar, and clicks on it read as the game's points, also after a trip to its
// icon. Restored, the window is the picture's size again.
TEST_F(PictureOnDesktop, AMaximisedWindowShowsThePictureWhereClicksLand) {
  if (!startPicture(640, 360)) return;
  maximiseAndRestore(true);
}

// A tall game: maximised, its width is cut, and the picture is centred.
TEST_F(PictureOnDesktop, AMaximisedWindowCentresATallPicture) {
  if (!startPicture(360, 640)) return;
  maximiseAndRestore();
}

// Another program switches the monitor from 1280 x 1024 to 1024 x 768 under a game whose
// window was as wide as the screen: the window shrinks to the largest that fits and stays on
// the screen, and clicks on the picture read as before.
// A banner-shaped game without flag 8 is shown as 4:3 (800 x 600): on a desktop its first
// window has that shape too, under the menu bar, and a click below the banner's own height
// reads as the point it is on.
TEST_F(OnDesktop, ABannerGameShownAs43HasA43WindowOnTheDesktop) {
  if (!startGame(std::string("screen(800, 200, 800, 2)\ndraw()\n") + kClickTitles, "WindowWidth=800")) return;
  const Box box = windowBox();
  EXPECT_EQ(box.width, 800);
  EXPECT_EQ(box.height, 620);  // the menu bar's band above the picture
  xdotool("mousemove " + std::to_string(box.left + 400) + " " + std::to_string(box.top + 20 + 450) + " click 1");
  EXPECT_TRUE(awaitTitle("1:400,450")) << title() << report();
}

TEST_F(PictureOnDesktop, TheWindowFollowsTheMonitorIntoASmallerMode) {
  if (!startPicture(640, 360, 1280, 720)) return;
  const Box before = windowBox();
  ASSERT_EQ(before.width, 1280);
  ASSERT_EQ(before.height, 740);

  ASSERT_TRUE(switchScreenMode(display_, 1024, 768));
  // The size and the place come in separate steps (the window manager moves the frame after
  // the resize), so the check waits for both.
  ASSERT_TRUE(await([&] {
    const Box b = windowBox();
    return b.width == 1024 && b.left >= 0 && b.top >= 0 && b.left + b.width <= 1024 && b.top + b.height <= 768;
  })) << windowBox().left << "," << windowBox().top << " " << windowBox().width << report();
  const Box after = windowBox();
  EXPECT_EQ(after.height, 596);
  EXPECT_GE(after.left, 0);
  EXPECT_GE(after.top, 0);
  EXPECT_LE(after.left + after.width, 1024);
  EXPECT_LE(after.top + after.height, 768);
  expectPictureAt(after.left, after.top + 20, 1024, 576, "after the switch");
}

// The pointer as the script reads it is where it is now: a loop that only draws sees it
// move, a move is read back at once, and a glide starts where the pointer is.
TEST_F(OnDesktop, TheCursorIsReadWhereItIsNow) {
  const char* lua =
      "screen(640, 360, 640, 2)\n"
      "draw()\n"
      "setWindowText('ready')\n"
      "local x, y = getCursorPos()\n"
      "while not (x == 200 and y == 150) do\n"
      "  draw()\n"
      "  x, y = getCursorPos()\n"
      "end\n"
      "local seen = 'moved ' .. x .. ',' .. y\n"
      "setCursorPos(100, 100, 0)\n"
      "x, y = getCursorPos()\n"
      "seen = seen .. ' set ' .. x .. ',' .. y\n"
      // A glide of some 1.4 s from (300, 200): every point on its way lies right of it.
      "setCursorPos(300, 200, 0)\n"
      "setCursorPos(500, 300, 50)\n"
      "local least = 10000\n"
      "repeat\n"
      "  x, y = getCursorPos()\n"
      "  if x < least then least = x end\n"
      "until x == 500 and y == 300\n"
      "setWindowText(seen .. ' glide from ' .. least .. ' to ' .. x .. ',' .. y)\n"
      "while true do eventWait() end\n";
  if (!startGame(lua, "WindowWidth=640;WindowHeight=360")) return;
  const Box box = windowBox();
  // The picture starts below the window's own menu bar.
  xdotool("mousemove " + std::to_string(box.left + 200) + " " + std::to_string(box.top + 20 + 150));
  EXPECT_TRUE(awaitTitle("moved 200,150 set 100,100 glide from 300 to 500,300")) << title();
}

// Each side of Shift, Ctrl and Alt is held on its own: its own code and the plain one read
// as held, the other side's does not.
TEST_F(OnDesktop, EachSideOfAModifierKeyIsReadOnItsOwn) {
  const char* lua =
      "screen(320, 240, 320, 2)\n"
      "draw()\n"
      "setWindowText('ready')\n"
      "local codes = {160, 161, 162, 163, 164, 165, 16, 17, 18}\n"
      "local last = 'none'\n"
      "while true do\n"
      "  draw()\n"
      "  local held = {}\n"
      "  for _, code in ipairs(codes) do\n"
      "    if getPushKey(code) == -128 then held[#held + 1] = code end\n"
      "  end\n"
      "  local text = #held == 0 and 'none' or table.concat(held, ' ')\n"
      "  if text ~= last then setWindowText(text) last = text end\n"
      "end\n";
  if (!startGame(lua, "WindowWidth=320;WindowHeight=240")) return;
  xdotool("windowfocus --sync " + std::to_string(window_));
  const struct {
    KeySym key;
    const char* held;
  } cases[] = {{XK_Shift_L, "160 16"}, {XK_Shift_R, "161 16"}, {XK_Control_L, "162 17"},
               {XK_Control_R, "163 17"}, {XK_Alt_L, "164 18"},  {XK_Alt_R, "165 18"}};
  // The key alone, through XTest (xdotool would press the left key of the modifier with it).
  const auto press = [&](KeySym key, bool down) {
    XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, key), down ? True : False, CurrentTime);
    XFlush(x_);
  };
  for (const auto& c : cases) {
    press(c.key, true);
    EXPECT_TRUE(awaitTitle(c.held)) << XKeysymToString(c.key) << " read as " << title();
    press(c.key, false);
    ASSERT_TRUE(awaitTitle("none")) << XKeysymToString(c.key) << " still read as " << title();
  }
}

// The Screen menu on the window's own menu bar, opened with a click, takes the keys as a
// desktop menu does: Escape closes it, the arrows move through it and Return chooses, and
// none of them reaches the game. A click on the picture while the menu is open only closes
// it; the next click is the game's.
TEST_F(OnDesktop, TheScreenMenuTakesTheKeysWhileItIsOpen) {
  ASSERT_TRUE(addQuarters(game_, 640, 360));
  if (!startGame(kKeysAndClicksNamed, "WindowWidth=640;WindowHeight=360;MenuLock1=1")) return;
  xdotool("windowactivate --sync " + std::to_string(window_));
  const Box box = windowBox();  // the picture lies below the menu bar's band of 20 pixels
  // The menu's popup, under "Screen" at the bar's left, covers the picture's red corner.
  const auto menuOpen = [&] { return screenPixel(box.left + 30, box.top + 40) != kQuarters[0]; };
  const auto at = [&](int x, int y) { return std::to_string(box.left + x) + " " + std::to_string(box.top + y); };
  const auto openMenu = [&] {
    xdotool("mousemove " + at(20, 10) + " click 1");
    return await(menuOpen);
  };
  ASSERT_TRUE(await([&] { return !menuOpen(); })) << "the picture does not show";
  ASSERT_TRUE(openMenu()) << report();
  xdotool("key Escape");
  EXPECT_TRUE(await([&] { return !menuOpen(); })) << "Escape leaves the menu open";
  xdotool("mousemove " + at(320, 200) + " click 1");
  EXPECT_TRUE(awaitTitle("got click")) << title();

  // A click on the picture closes the menu and is the menu's.
  ASSERT_TRUE(openMenu()) << report();
  xdotool("mousemove " + at(320, 200) + " click 1");
  EXPECT_TRUE(await([&] { return !menuOpen(); }));
  xdotool("click 1");
  EXPECT_TRUE(awaitTitle("got click click")) << title();

  // "Window Size" (the second item), its submenu opened, closed by Escape and opened again,
  // and the preset below "Fixed size" and the separator: 480 x 270.
  ASSERT_TRUE(openMenu()) << report();
  xdotool("key Down Down Right Escape Right Down Return");
  EXPECT_TRUE(await([&] { return windowBox().width == 480; })) << windowBox().width << report();
  EXPECT_EQ(title(), "got click click");
}

// The window manager with its own settings less its Alt+Space, which would open its own
// window menu: the keys reach the game's window, which opens its system items.
class AltSpaceOnDesktop : public OnDesktop {
 protected:
  std::string windowManagerConfig() override {
    std::string rc = readWholeFile("/etc/xdg/openbox/rc.xml");
    const size_t start = rc.find("<keybind key=\"A-space\">");
    const size_t end = rc.find("</keybind>", start);
    if (start == std::string::npos || end == std::string::npos) return {};
    rc.erase(start, end + std::strlen("</keybind>") - start);
    writeWholeFile(work_ + "rc.xml", rc);
    configured_ = true;
    return work_ + "rc.xml";
  }
  bool configured_ = false;
};

// Alt+Space opens the system items' popup, which has the keys from then on: Alt's release
// (with the bar hiding) neither closes it nor brings the menu strip, Space's release does not
// reach the game, the arrows move in it, and Escape closes it without reaching the game.
TEST_F(AltSpaceOnDesktop, TheSystemPopupKeepsTheKeysThatOpenedIt) {
  if (!configured_) GTEST_SKIP() << "no openbox settings to start from";
  ASSERT_TRUE(addQuarters(game_, 640, 360));
  if (!startGame(kKeysAndClicksNamed, "WindowWidth=640;WindowHeight=360;MenuLock1=0")) return;
  xdotool("windowactivate --sync " + std::to_string(window_));
  const Box box = windowBox();  // the bar hides: the picture fills the window
  xdotool("mousemove " + std::to_string(box.left + 320) + " " + std::to_string(box.top + 300));
  // The popup's first item lies over the picture's red corner: white, or blue once the
  // keyboard is on it (the strip, grey, would cover it too).
  const auto firstItem = [&] { return screenPixel(box.left + 100, box.top + 15); };
  ASSERT_TRUE(await([&] { return firstItem() == kQuarters[0]; })) << "the picture does not show";
  xdotool("keydown alt keydown space keyup alt keyup space key Down");
  EXPECT_TRUE(await([&] {
    const unsigned long c = firstItem();
    return (c & 0xFF) > (c >> 16) + 0x40;
  })) << std::hex << firstItem() << std::dec << " " << title() << report();
  xdotool("key Escape");
  EXPECT_TRUE(await([&] { return firstItem() == kQuarters[0]; })) << "Escape leaves the popup open";
  xdotool("click 1");
  EXPECT_TRUE(awaitTitle("got click")) << title();
}

// The middle button held on the picture skips pages, but none while a menu is open; the menu
// has the mouse, and the button's release there ends the skipping all the same: once the
// menu has closed, the game is skipping no more.
TEST_F(AltSpaceOnDesktop, AMiddleButtonReleasedInAMenuEndsItsSkipping) {
  if (!configured_) GTEST_SKIP() << "no openbox settings to start from";
  ASSERT_TRUE(addQuarters(game_, 640, 360));
  if (!startGame("screen(640, 360, 640, 10)\nsp(0, 'img/quarters.png', 0, 0)\ndraw()\nsetWindowText('ready')\n"
                 "local pages, rightClicks = 0, 0\n"
                 "while true do local id, code, phase = eventWaitPT() draw()\n"
                 "  if id == -1 and code == 1 and phase == 3 then pages = pages + 1\n"
                 "  elseif code == 2 and phase == 3 then rightClicks = rightClicks + 1 end\n"
                 "  if id ~= 256 then setWindowText(string.format('pages %d right %d skip %d', pages, rightClicks,\n"
                 "    getSkip())) end\n"
                 "end\n",
                 "WindowWidth=640;WindowHeight=360;MenuLock1=0"))
    return;
  xdotool("windowactivate --sync " + std::to_string(window_));
  const Box box = windowBox();  // the bar hides: the picture fills the window
  // The system popup covers the picture's red corner.
  const auto popupOpen = [&] { return screenPixel(box.left + 100, box.top + 15) != kQuarters[0]; };
  const auto pages = [&] {
    int skipped = -1;
    std::sscanf(title().c_str(), "pages %d", &skipped);
    return skipped;
  };
  ASSERT_TRUE(await([&] { return !popupOpen(); })) << "the picture does not show";
  xdotool("mousemove " + std::to_string(box.left + 320) + " " + std::to_string(box.top + 200) + " mousedown 2");
  ASSERT_TRUE(await([&] { return pages() > 10; })) << title() << report();
  xdotool("key alt+space");
  ASSERT_TRUE(await(popupOpen)) << report();
  // No page is skipped while the popup is open: none by the time the keyboard has moved in it.
  const int atOpen = pages();
  xdotool("key Down");
  ASSERT_TRUE(await([&] {
    const unsigned long c = screenPixel(box.left + 100, box.top + 15);
    return (c & 0xFF) > (c >> 16) + 0x40;
  })) << report();
  EXPECT_EQ(pages(), atOpen);
  xdotool("mouseup 2 key Escape");
  ASSERT_TRUE(await([&] { return !popupOpen(); }));
  xdotool("click 3");
  ASSERT_TRUE(await([&] { return title().find(" right 1 ") != std::string::npos; })) << title();
  EXPECT_NE(title().find(" skip 0"), std::string::npos) << title();
}

// The launch dialog stands alone on the desktop: the game's window is shown once the player
// has pressed Start and the screen is set up.
TEST_F(OnDesktop, TheGamesWindowComesAfterTheLaunchDialog) {
  if (!launch("screen(640, 360, 640, 0)\ndraw()\nsetWindowText('ready')\nwhile true do eventWait() end\n",
              "WindowWidth=640;WindowHeight=360"))
    return;
  const Window dialog = std::strtoul(visibleWindowOf(display_, engine_).c_str(), nullptr, 10);
  window_ = findWindow("--pid " + std::to_string(engine_) + " --name '^Script Engine$'");
  ASSERT_NE(dialog, 0ul) << report();
  ASSERT_NE(window_, 0ul) << report();
  ASSERT_NE(dialog, window_);
  EXPECT_TRUE(viewable(dialog));
  EXPECT_FALSE(viewable(window_)) << "the game's window shows behind the launch dialog";

  xdotool("windowactivate --sync " + std::to_string(dialog) + " key Return");  // Start
  EXPECT_TRUE(awaitTitle("ready")) << report();
  EXPECT_TRUE(await([&] { return viewable(window_); }));
  EXPECT_EQ(windowBox().width, 640);
}

// A closed message box leaves nothing of itself on the game's window: while a narrower box
// follows at once, the picture shows where the first one stood, its title bar included.
TEST_F(OnDesktop, AClosedBoxLeavesTheGamesPictureBehind) {
  ASSERT_EQ(shell("convert -size 640x360 xc:'#00FF00' PNG24:'" + game_.root() + "/green.png'"), "");
  ASSERT_TRUE(game_.packData({{"img/green.png", readWholeFile(game_.root() + "/green.png")}}));
  const char* lua =
      "screen(640, 360, 640, 2)\n"
      "sp(0, 'img/green.png', 0, 0)\n"
      "draw()\n"
      "setWindowText('ready')\n"
      "repeat local id, code, phase = eventWait() draw() until id == -1 and code == 1 and phase == 3\n"
      "error('the first box, with a text as wide as half the picture', 1)\n"
      "error('the second', 1)\n"
      "while true do eventWait() end\n";
  if (!startGame(lua, "WindowWidth=640;WindowHeight=360", false)) return;
  const Box game = windowBox();
  xdotool("mousemove " + std::to_string(game.left + 320) + " " + std::to_string(game.top + 200) + " click 1");
  const Window first = findWindow("--onlyvisible --name '^Error$'");
  ASSERT_NE(first, 0ul) << report();
  const Box box = windowBox(first);
  xdotool("windowactivate --sync " + std::to_string(first) + " key Return");
  Window second = 0;
  ASSERT_TRUE(await([&] {
    second = std::strtoul(xdotool("search --onlyvisible --name '^Error$'").c_str(), nullptr, 10);
    return second != 0 && second != first;
  })) << report();
  const Box next = windowBox(second);
  ASSERT_LT(next.width + 40, box.width);
  // Left and right of the second box, in the first one's body and in its title bar.
  const std::pair<int, int> uncovered[] = {{box.left + 8, box.top + box.height / 2},
                                           {box.left + box.width - 8, box.top + box.height / 2},
                                           {box.left + 8, box.top - 8}};
  await([&] {
    for (const auto& [x, y] : uncovered)
      if (screenPixel(x, y) != 0x00FF00) return false;
    return true;
  });
  for (const auto& [x, y] : uncovered)
    EXPECT_EQ(screenPixel(x, y), 0x00FF00ul) << "at " << x << "," << y;
}

// The window manager's frame around a window: left, right, top and bottom (0 when it has none).
struct FrameExtents {
  long left = 0, right = 0, top = 0, bottom = 0;
};

// A box or dialog a game can open over its window.
struct BoxKind {
  const char* label;
  const char* open;   // the Lua line that opens it
  const char* title;  // its window's title
  bool takeOver;      // another game of the maker offers its settings
  bool sdlBox;        // SDL's own box in place of ours
};

void PrintTo(const BoxKind& kind, std::ostream* out) { *out << kind.label; }

// Boxes and dialogs of a game on the desktop: found by their titles, moved by their frames.
class BoxesOnDesktop : public OnDesktop {
 protected:
  // A box is another client's window (SDL's) or goes away at an answer: a look at a window
  // that has just gone is no failure of the test process.
  void SetUp() override {
    OnDesktop::SetUp();
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  void TearDown() override {
    XSetErrorHandler(nullptr);
    OnDesktop::TearDown();
  }
  // Another game of the maker offers its settings (the take-over list comes up at
  // loadSetting), and SDL's own box stands in for ours.
  void prepareBoxes(bool takeOver, bool sdlBox) {
    const std::string documents = game_.root() + "/Documents";
    if (takeOver) {
      game_.addFile("save.dat", "1");  // the saves go to the Documents folder
      writeWholeFile(documents + "/Maker/Other/saveE/settinC.dat", packText("BgmVolume = 33\r\n"));
    }
    env_ = {{"XDG_DOCUMENTS_DIR", documents}};
    if (sdlBox) env_.push_back({"ENGINE_TEST_SDL_BOX", "1"});
  }
  // The viewable window titled `title` (as _NET_WM_NAME: SDL's own box has no other name
  // that xdotool reads) among the top-level windows and the clients in their frames; 0 none.
  Window namedWindow(const std::string& title, Window parent = 0, int depth = 0) {
    if (parent == 0) parent = DefaultRootWindow(x_);
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(x_, parent, &root, &up, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
      if (viewable(children[i]) && utf8Name(children[i]) == title) found = children[i];
      else if (depth < 2) found = namedWindow(title, children[i], depth + 1);
    }
    if (children) XFree(children);
    return found;
  }
  FrameExtents frameOf(Window w) {
    FrameExtents f;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x_, w, XInternAtom(x_, "_NET_FRAME_EXTENTS", False), 0, 4, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && count == 4 && format == 32) {
      const long* v = reinterpret_cast<const long*>(data);
      f = FrameExtents{v[0], v[1], v[2], v[3]};
    }
    if (data) XFree(data);
    return f;
  }
  // The window with its frame, on the screen.
  Box outerBox(Window w) {
    const Box b = windowBox(w);
    const FrameExtents f = frameOf(w);
    return Box{b.left - static_cast<int>(f.left), b.top - static_cast<int>(f.top),
               b.width + static_cast<int>(f.left + f.right), b.height + static_cast<int>(f.top + f.bottom)};
  }
  // Moves the window's frame to (left, top) and waits for it to be there.
  bool moveOuter(Window w, int left, int top) {
    // The window manager takes the place asked for a managed window as its frame's.
    xdotool("windowmove " + std::to_string(w) + " " + std::to_string(left) + " " + std::to_string(top));
    return await([&] {
      const Box b = outerBox(w);
      return b.left == left && b.top == top;
    });
  }
  Window focusedWindow() {
    Window w = 0;
    int revert = 0;
    XGetInputFocus(x_, &w, &revert);
    return w;
  }
  // What the title bar's close box sends.
  void requestClose(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, w, False, NoEventMask, &e);
    XFlush(x_);
  }
  // A window of another program (this test's connection) on the screen's far side, mapped;
  // 0 when it does not show (the test has then failed).
  Window anotherProgram() {
    const Window other = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 700, 500, 200, 100, 0, 0, 0);
    XStoreName(x_, other, "another program");
    XMapWindow(x_, other);
    XFlush(x_);
    if (await([&] { return viewable(other); })) return other;
    ADD_FAILURE() << "another program's window does not show";
    return 0;
  }
  // The window manager takes no events from now on until it is let go (as for a moment on a
  // loaded machine): once the focused window goes, no window has the focus, and the server
  // sends the keys to the window under the pointer. The pointer goes first to the game's
  // window, clear of a box in its middle.
  void holdWindowManager() {
    const Box game = windowBox();
    xdotool("mousemove " + std::to_string(game.left + 20) + " " + std::to_string(game.top + 40));
    kill(manager_, SIGSTOP);
  }
  void letWindowManagerGo() { kill(manager_, SIGCONT); }
  // Whether the window manager stacks window `upper` above window `lower`.
  bool stackedAbove(Window upper, Window lower) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long upperAt = -1, lowerAt = -1;
    if (XGetWindowProperty(x_, DefaultRootWindow(x_), XInternAtom(x_, "_NET_CLIENT_LIST_STACKING", False), 0, 1024,
                           False, AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
      const unsigned long* list = reinterpret_cast<const unsigned long*>(data);  // bottom first
      for (unsigned long i = 0; i < count; ++i) {
        if (list[i] == upper) upperAt = static_cast<long>(i);
        if (list[i] == lower) lowerAt = static_cast<long>(i);
      }
    }
    if (data) XFree(data);
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
  }
};

class BoxOverPicture : public BoxesOnDesktop, public testing::WithParamInterface<BoxKind> {
 protected:
  // The quarters' colour at a screen point of the picture shown at `picture`.
  static unsigned long quarterAt(const Box& picture, int x, int y) {
    const bool right = x - picture.left >= picture.width / 2, lower = y - picture.top >= picture.height / 2;
    return kQuarters[(lower ? 2 : 0) + (right ? 1 : 0)];
  }
  // Of the points every 6 pixels in `area` that lie on the picture and outside `skip`: how
  // many the screen shows other than the picture, and how many there are.
  std::pair<int, int> pointsOffPicture(const Box& picture, const Box& area, const Box& skip) {
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), picture.left, picture.top, picture.width, picture.height,
                              AllPlanes, ZPixmap);
    if (!image) return {-1, 0};
    const auto inside = [](const Box& b, int x, int y) {
      return x >= b.left && x < b.left + b.width && y >= b.top && y < b.top + b.height;
    };
    int off = 0, total = 0;
    for (int y = area.top; y < area.top + area.height; y += 6)
      for (int x = area.left; x < area.left + area.width; x += 6) {
        if (!inside(picture, x, y) || inside(skip, x, y)) continue;
        ++total;
        const unsigned long pixel = XGetPixel(image, x - picture.left, y - picture.top) & 0xFFFFFFul;
        if (pixel != quarterAt(picture, x, y)) ++off;
      }
    XDestroyImage(image);
    return {off, total};
  }
};

// A box or dialog up over the game's window and moved aside by the player: what it
// uncovers of the picture shows the game's picture again while the box is still up, as
// under a desktop program's own box. (The launch dialog comes before the game's window is
// shown: nothing of the game lies under it.)
TEST_P(BoxOverPicture, WhatItUncoversShowsTheGamesPictureWhileItIsUp) {
  const BoxKind& kind = GetParam();
  ASSERT_TRUE(addQuarters(game_, 640, 360));
  prepareBoxes(kind.takeOver, kind.sdlBox);
  const std::string lua = std::string(
                              "screen(640, 360, 640, 10)\n"
                              "sp(0, 'img/quarters.png', 0, 0)\n"
                              "draw()\n"
                              "setWindowText('ready')\n"
                              "repeat local id, code, phase = eventWait() draw() until id == -1 and code == 1 and "
                              "phase == 3\n") +
                          kind.open + "\nwhile true do eventWait() end\n";
  if (!startGame(lua, "WindowWidth=640;WindowHeight=360", false)) return;
  // At the screen's top left, so that the largest box finds room below it.
  ASSERT_TRUE(moveOuter(window_, 0, 0)) << report();
  const Box game = windowBox();
  const Box picture{game.left, game.top + 20, 640, 360};  // below the menu bar's band
  xdotool("mousemove " + std::to_string(picture.left + 320) + " " + std::to_string(picture.top + 180) + " click 1");
  Window box = 0;
  ASSERT_TRUE(await([&] { return (box = namedWindow(kind.title)) != 0; })) << report();

  // Over the middle of the picture first, wherever it came up (a box wider than the
  // picture covers all its width).
  const Box size = outerBox(box);
  ASSERT_TRUE(moveOuter(box, std::clamp(picture.left + (picture.width - size.width) / 2, 0, 1280 - size.width),
                        picture.top + (picture.height - size.height) / 2))
      << report();
  const Box covered = outerBox(box);
  const Box nowhere{0, 0, 0, 0};
  ASSERT_TRUE(await([&] {
    const auto [off, total] = pointsOffPicture(picture, covered, nowhere);
    return total > 0 && off * 2 > total;
  })) << "the box does not show over the picture";

  // Then aside, below the game's window.
  const Box frame = outerBox(window_);
  const int below = frame.top + frame.height + 10;
  ASSERT_LE(below + covered.height, 1024);
  ASSERT_TRUE(moveOuter(box, covered.left, below)) << report();
  const Box aside = outerBox(box);
  await([&] { return pointsOffPicture(picture, covered, aside).first == 0; });
  const auto [off, total] = pointsOffPicture(picture, covered, aside);
  EXPECT_GT(total, 100);
  EXPECT_EQ(off, 0) << "of " << total << " points where the box stood, " << off
                    << " do not show the game's picture";
  EXPECT_TRUE(viewable(box)) << "the box went away" << report();
}

// A box over a dialog of ours (the confirmation the take-over list asks when Ok is pressed
// with no game chosen), moved aside: the list shows again where the box stood, as it was.
TEST_F(BoxOverPicture, ABoxOverTheTakeOverListLeavesTheListAsItWas) {
  ASSERT_TRUE(addQuarters(game_, 640, 360));
  prepareBoxes(true, false);
  if (!startGame("screen(640, 360, 640, 10)\nsp(0, 'img/quarters.png', 0, 0)\ndraw()\nsetWindowText('ready')\n"
                 "loadSetting('Maker', 'Game', 1)\nwhile true do eventWait() end\n",
                 "WindowWidth=640;WindowHeight=360", false))
    return;
  Window list = 0;
  ASSERT_TRUE(await([&] { return (list = namedWindow("Setting take over")) != 0; })) << report();
  // Beside the game's window, and the list as it stands with the pointer away from it: the
  // rows above the buttons (the button row changes with the click on Ok).
  ASSERT_TRUE(moveOuter(list, 800, 100)) << report();
  const Box client = windowBox(list);
  const Box rows{client.left, client.top, client.width, 296};
  xdotool("mousemove 1200 900");
  // The screen's points every 4 pixels in `area`.
  const auto grab = [&](const Box& area) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), area.left, area.top, area.width, area.height, AllPlanes,
                              ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < area.height; y += 4)
      for (int x = 0; x < area.width; x += 4) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFFul);
    XDestroyImage(image);
    return pixels;
  };
  // A dialog of ours has drawn itself once `area` is mostly its light grey, and holds
  // still once two grabs agree: *last is then its picture.
  const auto drawnAndStill = [&](const Box& area, std::vector<unsigned long>* last) {
    std::vector<unsigned long> now = grab(area);
    const bool same = !now.empty() && now == *last &&
                      2 * std::count(now.begin(), now.end(), 0xF0F0F0ul) > static_cast<long>(now.size());
    *last = std::move(now);
    return same;
  };
  std::vector<unsigned long> before;
  ASSERT_TRUE(await([&] { return drawnAndStill(rows, &before); }));
  const auto differing = [&] {
    const std::vector<unsigned long> now = grab(rows);
    if (now.size() != before.size()) return static_cast<int>(before.size());
    int n = 0;
    for (size_t i = 0; i < now.size(); ++i) n += now[i] != before[i];
    return n;
  };

  xdotool("mousemove " + std::to_string(client.left + 75) + " " + std::to_string(client.top + 310) + " click 1");
  Window box = 0;
  ASSERT_TRUE(await([&] { return (box = namedWindow("Confirm")) != 0; })) << report();
  // The box's own picture, taken where it comes up: over the game's picture, which has none
  // of the light grey. Until its first frame a window shows what lay under it, and a move
  // carries that along.
  std::vector<unsigned long> boxPicture;
  ASSERT_TRUE(await([&] { return drawnAndStill(windowBox(box), &boxPicture); }))
      << "the box does not draw itself" << report();
  const Box size = outerBox(box);
  ASSERT_TRUE(moveOuter(box, std::clamp(rows.left + (rows.width - size.width) / 2, 0, 1280 - size.width),
                        rows.top + (rows.height - size.height) / 2))
      << report();
  // Its body has the list's own grey: over the list, the box is told by its whole picture.
  ASSERT_TRUE(await([&] { return grab(windowBox(box)) == boxPicture; })) << "the box does not show over the list";
  ASSERT_GT(differing(), 0) << "the box covers nothing of the list's rows";
  ASSERT_TRUE(moveOuter(box, outerBox(box).left, rows.top + rows.height + 60)) << report();
  await([&] { return differing() == 0; });
  EXPECT_EQ(differing(), 0) << "of " << before.size() << " points of the list";
  EXPECT_TRUE(viewable(box)) << "the box went away" << report();
}

constexpr char kWideError[] = "error('the first box, wide enough to cover a good part of the picture', 1)";

INSTANTIATE_TEST_SUITE_P(
    EachKind, BoxOverPicture,
    testing::Values(BoxKind{"Box", kWideError, "Error"},
                    BoxKind{"SaveLocationQuestion", "loadSetting('Maker', 'Game', 1)", "Confirm"},
                    BoxKind{"SettingsTakeOverList", "loadSetting('Maker', 'Game', 1)", "Setting take over", true},
                    // Where a box of ours cannot be drawn.
                    BoxKind{"SdlBox", kWideError, "Error", false, true}),
    [](const testing::TestParamInfo<BoxKind>& info) { return std::string(info.param.label); });

// SDL's box over the take-over list (Ok pressed with no game chosen) comes up above the
// list, which is kept above other windows: the list does not hide the box's buttons.
TEST_F(BoxOverPicture, SdlsBoxOverTheTakeOverListComesUpAboveIt) {
  prepareBoxes(true, true);
  if (!startGame("screen(640, 360, 640, 10)\ndraw()\nsetWindowText('ready')\n"
                 "loadSetting('Maker', 'Game', 1)\nwhile true do eventWait() end\n",
                 "WindowWidth=640;WindowHeight=360", false))
    return;
  Window list = 0;
  ASSERT_TRUE(await([&] { return (list = namedWindow("Setting take over")) != 0; })) << report();
  const Box client = windowBox(list);
  xdotool("mousemove " + std::to_string(client.left + 75) + " " + std::to_string(client.top + 310) + " click 1");
  Window box = 0;
  ASSERT_TRUE(await([&] { return (box = namedWindow("Confirm")) != 0; })) << report();
  EXPECT_TRUE(await([&] { return stackedAbove(box, list); })) << "the box is beneath the list";
}

// Input for the game's window while a box or dialog waits for its answer, and the box's
// answer afterwards.
enum GameWindowInput { kReturnKey, kEscapeKey, kClickOnYes, kCloseRequest };

struct InputWhileUp {
  const char* label;
  GameWindowInput input;
  const char* answerKey;  // then pressed on the box (after Ok on the take-over list)
  const char* answer;     // the box's answer as the game names it
  bool takeOver;          // the take-over list rather than confirm()
  bool sdlBox;
};

void PrintTo(const InputWhileUp& c, std::ostream* out) { *out << c.label; }

class BoxOverPictureWaits : public BoxesOnDesktop, public testing::WithParamInterface<InputWhileUp> {};

// Keys and clicks the player gives the game's window while a box is up do not answer the
// box, and the game does not get them later either (they are dropped, as under a modal box).
// A request to close the game's window is refused: the box stays up, comes to the front
// with the keyboard's focus, and the game never hears of the request.
TEST_P(BoxOverPictureWaits, WhatTheGamesWindowGetsNeitherAnswersTheBoxNorReachesTheGame) {
  const InputWhileUp& c = GetParam();
  ASSERT_TRUE(addQuarters(game_, 640, 360));
  prepareBoxes(c.takeOver, c.sdlBox);
  const std::string lua = std::string(
                              "screen(640, 360, 640, 10)\n"
                              "sp(0, 'img/quarters.png', 0, 0)\n"
                              "draw()\n"
                              "setWindowText('ready')\n") +
                          (c.takeOver ? "loadSetting('Maker', 'Game', 1)\nlocal answer = 'list'\n"
                                      : "local answer = tostring(confirm('A question of the game?'))\n") +
                          "setWindowText(answer)\n"
                          "local first\n"
                          "repeat\n"
                          "  local id, code, phase = eventWait()\n"
                          "  draw()\n"
                          "  if id == 261 then first = 'close' elseif phase == 2 then first = code end\n"
                          "until first\n"
                          "setWindowText(answer .. ' first=' .. first)\n"
                          "while true do eventWait() end\n";
  if (!startGame(lua, "WindowWidth=640;WindowHeight=360", false)) return;
  ASSERT_TRUE(moveOuter(window_, 0, 0)) << report();
  const Box game = windowBox();
  Window box = 0;
  ASSERT_TRUE(await([&] { return (box = namedWindow(c.takeOver ? "Setting take over" : "Confirm")) != 0; }))
      << report();
  // Below the game's window, clear of the picture.
  const Box frame = outerBox(window_);
  ASSERT_TRUE(moveOuter(box, 0, frame.top + frame.height + 10)) << report();
  const Box boxClient = windowBox(box);
  // Once the box has come up with the focus, the player clicks the picture where no part
  // of the box lies in the box's own coordinates, until the game's window has the focus (on
  // a loaded machine openbox now and then lets a click pass without focusing; SDL's box,
  // modal, keeps the focus).
  if (!c.sdlBox) {
    ASSERT_TRUE(await([&] { return focusedWindow() == box; }));
  }
  const std::string aside = std::to_string(game.left + 600) + " " + std::to_string(game.top + 20 + 300);
  bool clicked = false;
  ASSERT_TRUE(await([&] {
    if (clicked && (c.sdlBox || focusedWindow() == window_)) return true;
    xdotool("mousemove " + aside + " click 1");
    clicked = true;
    return false;
  }));
  switch (c.input) {
    case kReturnKey: xdotool("key Return"); break;
    case kEscapeKey: xdotool("key Escape"); break;
    case kClickOnYes:
      // Where the box's Yes button lies in the box, in the game's window (below its menu bar).
      xdotool("mousemove " + std::to_string(game.left + boxClient.width - 144) + " " +
              std::to_string(game.top + 20 + boxClient.height - 29) + " click 1");
      break;
    case kCloseRequest:
      requestClose(window_);
      EXPECT_TRUE(await([&] { return focusedWindow() == box; }))
          << "the box does not come to the front: " << focusedWindow() << " has the focus, not " << box;
      EXPECT_TRUE(stackedAbove(box, window_));
      break;
  }
  Window answering = box;
  if (c.takeOver) {
    xdotool("mousemove " + std::to_string(boxClient.left + 75) + " " + std::to_string(boxClient.top + 310) +
            " click 1");  // Ok with no game chosen: a question comes
    ASSERT_TRUE(await([&] { return (answering = namedWindow("Confirm")) != 0; })) << report();
  }
  xdotool("windowactivate --sync " + std::to_string(answering) + " key " + c.answerKey);
  ASSERT_TRUE(awaitTitle(c.answer)) << title() << report();
  clickOnGame(600, 20 + 300);
  EXPECT_EQ(titleAfter(c.answer), std::string(c.answer) + " first=1") << report();
}

INSTANTIATE_TEST_SUITE_P(
    EachInput, BoxOverPictureWaits,
    testing::Values(InputWhileUp{"ReturnInTheGamesWindow", kReturnKey, "Escape", "0"},
                    InputWhileUp{"EscapeInTheGamesWindow", kEscapeKey, "Return", "1"},
                    InputWhileUp{"ClickInTheGamesWindow", kClickOnYes, "Escape", "0"},
                    InputWhileUp{"CloseRequest", kCloseRequest, "Return", "1"},
                    InputWhileUp{"CloseRequestUnderSdlsBox", kCloseRequest, "Return", "1", false, true},
                    InputWhileUp{"CloseRequestUnderTheTakeOverList", kCloseRequest, "Return", "list", true}),
    [](const testing::TestParamInfo<InputWhileUp>& info) { return std::string(info.param.label); });

// A key that answers a box, or is held while one comes up.
struct KeyAcrossBox {
  const char* label;
  const char* open;   // the Lua line that opens the box
  const char* title;  // its window's title
  const char* key;    // the key that answers it
  bool sdlBox;
  // The window manager takes no events from the box's answer on: its frame stays on the
  // screen until it is let go, and the key's release goes to the game's window under the
  // pointer while no window has the focus.
  bool managerBusy = false;
};

void PrintTo(const KeyAcrossBox& c, std::ostream* out) { *out << c.label; }

class KeyAcrossABox : public BoxesOnDesktop, public testing::WithParamInterface<KeyAcrossBox> {};

// The key that answers a box is pressed in the box, and released once the box has gone:
// its release does not reach the game (a game that waits for a key's release would take it
// for the player's), also while no window has the focus. The first release the game gets is
// the click's the player gives it next, once the box's frame has gone from over the game.
TEST_P(KeyAcrossABox, TheReleaseOfTheKeyThatAnswersItDoesNotReachTheGame) {
  const KeyAcrossBox& c = GetParam();
  prepareBoxes(false, c.sdlBox);
  const std::string lua = std::string("screen(640, 360, 640, 10)\ndraw()\nsetWindowText('ready')\n") + c.open +
                          "\nsetWindowText('waiting')\n"
                          "repeat local id, code, phase = eventWait() draw()\n"
                          "  if phase == 3 then setWindowText('released ' .. code) end\n"
                          "until phase == 3\n"
                          "while true do eventWait() end\n";
  if (!startGame(lua, "WindowWidth=640;WindowHeight=360", false)) return;
  Window box = 0;
  ASSERT_TRUE(await([&] { return (box = namedWindow(c.title)) != 0; })) << report();
  if (c.managerBusy) {
    xdotool("windowactivate --sync " + std::to_string(box));
    holdWindowManager();
    xdotool(std::string("keydown ") + c.key);
    ASSERT_TRUE(await([&] { return namedWindow(c.title) == 0; })) << report();
    xdotool(std::string("keyup ") + c.key);
  } else {
    xdotool("windowactivate --sync " + std::to_string(box) + " key " + c.key);
  }
  ASSERT_EQ(titleAfter("ready"), "waiting") << report();
  if (c.managerBusy) letWindowManagerGo();
  clickOnGame(320, 200);
  EXPECT_EQ(titleAfter("waiting"), "released 1") << report();
}

INSTANTIATE_TEST_SUITE_P(
    EachBox, KeyAcrossABox,
    testing::Values(KeyAcrossBox{"ConfirmByReturn", "confirm('Save the game?')", "Confirm", "Return"},
                    KeyAcrossBox{"ConfirmByEscape", "confirm('Save the game?')", "Confirm", "Escape"},
                    KeyAcrossBox{"Inform", "inform('Saved.')", "Information", "Return"},
                    KeyAcrossBox{"Error", "error('an error', 1)", "Error", "Return"},
                    KeyAcrossBox{"ConfirmByReturnWithTheWindowManagerBusy", "confirm('Save the game?')", "Confirm",
                                 "Return", false, true}),
    [](const testing::TestParamInfo<KeyAcrossBox>& info) { return std::string(info.param.label); });

class KeyHeldAcrossABox : public KeyAcrossABox {};

// The player holds Return (as to hurry text along) and the game asks a question on its
// press: the key's repeats do not answer the box, which waits for a key pressed while it is
// up (Escape here: No, 0).
TEST_P(KeyHeldAcrossABox, ItsRepeatsDoNotAnswerTheBox) {
  const KeyAcrossBox& c = GetParam();
  prepareBoxes(false, c.sdlBox);
  if (!startGame("screen(640, 360, 640, 10)\ndraw()\nsetWindowText('ready')\n"
                 "repeat local id, code, phase = eventWait() draw() until code == 13 and phase == 2\n"
                 "local r = " +
                     std::string(c.open) +
                     "\nsetWindowText('answered ' .. tostring(r))\n"
                     "while true do eventWait() end\n",
                 "WindowWidth=640;WindowHeight=360", false))
    return;
  // Repeats start soon and come often, and this connection counts the presses of Return
  // that the game's window and the box get.
  XkbSetAutoRepeatRate(x_, XkbUseCoreKbd, 150, 30);
  const KeyCode returnKey = XKeysymToKeycode(x_, XK_Return);
  XSelectInput(x_, window_, KeyPressMask);
  Window box = 0;
  int presses = 0;
  const auto count = [&] {
    if (box == 0 && (box = namedWindow(c.title)) != 0) XSelectInput(x_, box, KeyPressMask);
    while (XPending(x_)) {
      XEvent e;
      XNextEvent(x_, &e);
      if (e.type == KeyPress && e.xkey.keycode == returnKey) ++presses;
    }
  };
  xdotool("windowactivate --sync " + std::to_string(window_) + " keydown Return");
  // Held until it has repeated a few times in the box (or, where the box waits for the
  // key's release, in the game's window), or the box has taken it.
  EXPECT_TRUE(await([&] {
    count();
    return presses >= 6 || title() != "ready";
  })) << presses;
  xdotool("keyup Return");
  EXPECT_EQ(title(), "ready") << report();
  ASSERT_TRUE(await([&] { return (box = namedWindow(c.title)) != 0; })) << title() << report();
  xdotool("windowactivate --sync " + std::to_string(box) + " key Escape");
  EXPECT_TRUE(awaitTitle("answered 0")) << title() << report();
}

INSTANTIATE_TEST_SUITE_P(
    EachBox, KeyHeldAcrossABox,
    testing::Values(KeyAcrossBox{"Confirm", "confirm('Overwrite the save?')", "Confirm", "Return"},
                    KeyAcrossBox{"SdlBox", "confirm('Overwrite the save?')", "Confirm", "Return", true}),
    [](const testing::TestParamInfo<KeyAcrossBox>& info) { return std::string(info.param.label); });

// A key whose press went to another window (a box, another program's) and that is still
// held when the game's window takes the focus, or when the keys go to the game's window
// under the pointer while no window has the focus: its repeats and its release do not reach
// the game. The first key or button the game gets is the click the player gives it next.
struct KeyFromElsewhere {
  const char* label;
  const char* open;  // the Lua line that opens the box the key answers; none: another program
  bool sdlBox;
  // The window manager takes no events from the key's press in the box on: once the box has
  // gone, the key's repeats go to the game's window under the pointer.
  bool managerBusy = false;
};

void PrintTo(const KeyFromElsewhere& c, std::ostream* out) { *out << c.label; }

class KeyHeldFromElsewhere : public BoxesOnDesktop, public testing::WithParamInterface<KeyFromElsewhere> {};

TEST_P(KeyHeldFromElsewhere, ReachesTheGameNeitherAsRepeatsNorAsARelease) {
  const KeyFromElsewhere& c = GetParam();
  prepareBoxes(false, c.sdlBox);
  const std::string lua = std::string("screen(640, 360, 640, 10)\ndraw()\nsetWindowText('ready')\n") +
                          (c.open ? c.open : "") +
                          "\nrepeat local id, code, phase = eventWait() draw()\n"
                          "  if phase == 2 or phase == 3 then setWindowText('got ' .. code .. ' ' .. phase) end\n"
                          "until phase == 2 or phase == 3\n"
                          "while true do eventWait() end\n";
  if (!startGame(lua, "WindowWidth=640;WindowHeight=360", false)) return;
  XkbSetAutoRepeatRate(x_, XkbUseCoreKbd, 150, 30);
  const char* key = c.open ? "Return" : "a";
  const KeyCode code = XKeysymToKeycode(x_, c.open ? XK_Return : XK_a);
  if (c.open) {
    Window box = 0;
    ASSERT_TRUE(await([&] { return (box = namedWindow("Confirm")) != 0; })) << report();
    xdotool("windowactivate --sync " + std::to_string(box));
    if (c.managerBusy) holdWindowManager();
    xdotool(std::string("keydown ") + key);
    ASSERT_TRUE(await([&] { return namedWindow("Confirm") == 0; })) << report();
  } else {
    const Window other = anotherProgram();
    ASSERT_NE(other, 0ul) << report();
    xdotool("windowactivate --sync " + std::to_string(other) + " keydown " + key);
    xdotool("windowactivate --sync " + std::to_string(window_));
  }
  // Held until the game's window has had a few of its repeats.
  XSelectInput(x_, window_, KeyPressMask);
  int repeats = 0;
  EXPECT_TRUE(await([&] {
    while (XPending(x_)) {
      XEvent e;
      XNextEvent(x_, &e);
      if (e.type == KeyPress && e.xkey.keycode == code) ++repeats;
    }
    return repeats >= 6;
  })) << repeats;
  xdotool(std::string("keyup ") + key);
  if (c.managerBusy) letWindowManagerGo();
  clickOnGame(320, 200);
  EXPECT_EQ(titleAfter("ready"), "got 1 2") << report();
}

INSTANTIATE_TEST_SUITE_P(
    EachPlace, KeyHeldFromElsewhere,
    testing::Values(KeyFromElsewhere{"SdlsBox", "confirm('Save the game?')", true},
                    KeyFromElsewhere{"AnotherProgram", nullptr, false},
                    KeyFromElsewhere{"BoxWithTheWindowManagerBusy", "confirm('Save the game?')", false, true},
                    KeyFromElsewhere{"SdlsBoxWithTheWindowManagerBusy", "confirm('Save the game?')", true, true}),
    [](const testing::TestParamInfo<KeyFromElsewhere>& info) { return std::string(info.param.label); });

// A key pressed in the game's window while no window has the focus (the server sends the
// keys to the window under the pointer) and let go over another program's window: once the
// game's window is active, the key's next press reaches the game as any other key does.
TEST_F(BoxesOnDesktop, AKeyLetGoElsewhereWhileNoWindowHasTheFocusIsTheGamesAgain) {
  prepareBoxes(false, false);
  // The title names the presses of A and B, and the pages a held Ctrl skipped.
  if (!startGame("screen(640, 360, 640, 10)\ndraw()\nsetWindowText('ready')\nlocal got, pages = 'got', 0\n"
                 "while true do local id, code, phase = eventWaitPT() draw()\n"
                 "  if id == -1 and code == 1 and phase == 3 then pages = pages + 1\n"
                 "  elseif (code == 65 or code == 66) and phase == 2 then got = got .. ' ' .. code end\n"
                 "  if id ~= 256 then setWindowText(got .. ', ' .. pages) end\n"
                 "end\n",
                 "WindowWidth=640;WindowHeight=360", false))
    return;
  const auto presses = [&] { return title().substr(0, title().find(',')); };
  XAutoRepeatOff(x_);  // one press each, however long the key is held
  const Window other = anotherProgram();
  ASSERT_NE(other, 0ul) << report();
  ASSERT_TRUE(moveOuter(other, 1000, 850)) << report();
  const Box elsewhere = windowBox(other);
  holdWindowManager();
  XSetInputFocus(x_, PointerRoot, RevertToPointerRoot, CurrentTime);
  XFlush(x_);
  xdotool("keydown a");
  ASSERT_TRUE(await([&] { return presses() == "got 65"; })) << title() << report();
  xdotool("mousemove " + std::to_string(elsewhere.left + 100) + " " + std::to_string(elsewhere.top + 50) +
          " keyup a");
  letWindowManagerGo();
  xdotool("windowactivate " + std::to_string(window_));
  // The game's window is active once a held Ctrl skips pages in it: the engine has taken
  // the focus and read the keyboard's state then (a key pressed while it reads it would
  // pass for one held since before).
  xdotool("keydown ctrl");
  ASSERT_TRUE(await([&] {
    int pages = 0;
    return std::sscanf(title().c_str(), "got 65, %d", &pages) == 1 && pages > 0;
  })) << title() << report();
  xdotool("keyup ctrl key a b");
  EXPECT_TRUE(await([&] { return presses().find(" 66") != std::string::npos; })) << title() << report();
  EXPECT_EQ(presses(), "got 65 65 66") << title() << report();
}

// Ctrl held while a game reads text pages with the skip keys: where Ctrl was pressed.
enum CtrlPressed { kInTheGameAcrossAFocusTrip, kInAnotherProgram, kInTheGameOverAClick };

struct HeldCtrl {
  const char* label;
  CtrlPressed pressed;
};

void PrintTo(const HeldCtrl& c, std::ostream* out) { *out << c.label; }

class HeldCtrlSkips : public BoxesOnDesktop, public testing::WithParamInterface<HeldCtrl> {
 protected:
  // What the game's title says: the pages skipped, and the releases of Ctrl and the right
  // clicks it got, each with the pages skipped before the last one.
  struct Pages {
    int skipped = -1, releases = 0, atRelease = 0, rightClicks = 0, atRightClick = 0;
  };
  Pages pages() {
    Pages p;
    std::sscanf(title().c_str(), "pages %d up %d %d right %d %d", &p.skipped, &p.releases, &p.atRelease,
                &p.rightClicks, &p.atRightClick);
    return p;
  }
  bool skipsPast(int skipped) {
    return await([&] { return pages().skipped > skipped; });
  }
};

// A held Ctrl skips pages whenever the game's window is active: pressed in the game, also
// once the focus has been elsewhere and is back while it is held; pressed in another
// program and held as the game's window is activated; held over a click in the game (the
// X server sends no repeats of Ctrl to start the skipping again). Its release ends the
// skipping.
TEST_P(HeldCtrlSkips, WhileTheGamesWindowIsActive) {
  const HeldCtrl& c = GetParam();
  prepareBoxes(false, false);
  // Each skip result is a page.
  if (!startGame("screen(640, 360, 640, 10)\ndraw()\nsetWindowText('ready')\n"
                 "local pages, releases, atRelease, rightClicks, atRightClick = 0, 0, 0, 0, 0\n"
                 "while true do local id, code, phase = eventWaitPT() draw()\n"
                 "  if id == -1 and code == 1 and phase == 3 then pages = pages + 1\n"
                 "  elseif code == 17 and phase == 3 then releases, atRelease = releases + 1, pages\n"
                 "  elseif code == 2 and phase == 3 then rightClicks, atRightClick = rightClicks + 1, pages end\n"
                 "  if id ~= 256 then setWindowText(string.format('pages %d up %d %d right %d %d', pages,\n"
                 "    releases, atRelease, rightClicks, atRightClick)) end\n"
                 "end\n",
                 "WindowWidth=640;WindowHeight=360", false))
    return;
  const Window other = anotherProgram();
  ASSERT_NE(other, 0ul) << report();
  const std::string game = std::to_string(window_);
  const Box box = windowBox();
  const std::string onPicture = std::to_string(box.left + 320) + " " + std::to_string(box.top + 200);
  int before = 0;
  if (c.pressed == kInAnotherProgram) {
    xdotool("windowactivate --sync " + std::to_string(other) + " keydown ctrl");
    xdotool("windowactivate --sync " + game);
  } else {
    xdotool("windowactivate --sync " + game + " keydown ctrl");
    ASSERT_TRUE(skipsPast(10)) << title() << report();
    if (c.pressed == kInTheGameAcrossAFocusTrip) {
      // The game has Ctrl's release as its window loses the focus: no page is skipped
      // from then on until the focus is back.
      xdotool("windowactivate --sync " + std::to_string(other));
      ASSERT_TRUE(await([&] { return pages().releases == 1; })) << title() << report();
      before = pages().atRelease;
      xdotool("windowactivate --sync " + game);
    } else {
      xdotool("mousemove " + onPicture + " click 3");
      ASSERT_TRUE(await([&] { return pages().rightClicks == 1; })) << title() << report();
      before = pages().atRightClick;
    }
  }
  EXPECT_TRUE(skipsPast(before + 20)) << title() << report();
  // Released, Ctrl skips no more: a right click after its release finds the pages where
  // the release left them.
  const Pages held = pages();
  xdotool("keyup ctrl");
  ASSERT_TRUE(await([&] { return pages().releases == held.releases + 1; })) << title() << report();
  xdotool("mousemove " + onPicture + " click 3");
  ASSERT_TRUE(await([&] { return pages().rightClicks == held.rightClicks + 1; })) << title() << report();
  EXPECT_EQ(pages().atRightClick, pages().atRelease) << title();
}

INSTANTIATE_TEST_SUITE_P(
    EachPlace, HeldCtrlSkips,
    testing::Values(HeldCtrl{"PressedInTheGameAcrossAFocusTrip", kInTheGameAcrossAFocusTrip},
                    HeldCtrl{"PressedInAnotherProgram", kInAnotherProgram},
                    HeldCtrl{"PressedInTheGameHeldOverAClick", kInTheGameOverAClick}),
    [](const testing::TestParamInfo<HeldCtrl>& info) { return std::string(info.param.label); });


// Taps of one key in the game's own window, each release and the next press close enough
// to share the server's millisecond (a macro tool's speed): every press reaches the game.
TEST_F(BoxesOnDesktop, FastTapsOfOneKeyAllReachTheGame) {
  prepareBoxes(false, false);
  if (!startGame("screen(640, 360, 640, 10)\ndraw()\nsetWindowText('ready')\nlocal taps = 0\n"
                 "while true do local id, code, phase = eventWait() draw()\n"
                 "  if code == 65 and phase == 2 then taps = taps + 1 setWindowText('taps ' .. taps) end\n"
                 "end\n",
                 "WindowWidth=640;WindowHeight=360", false))
    return;
  std::string taps;
  for (int i = 0; i < 30; ++i) taps += " a";
  xdotool("windowactivate --sync " + std::to_string(window_) + " key --delay 0" + taps);
  EXPECT_TRUE(awaitTitle("taps 30")) << title() << report();
}

// A box up when the run is asked to quit, by one signal or by two back to back.
struct QuitWhileUp {
  const char* label;
  const char* lua;
  bool sdlBox;
  int first = SIGTERM;
  int second = 0;  // a second signal right after the first, 0 none
};

void PrintTo(const QuitWhileUp& c, std::ostream* out) { *out << c.label; }

class BoxOverPictureAtQuit : public BoxesOnDesktop, public testing::WithParamInterface<QuitWhileUp> {
 protected:
  // The top-level windows the window manager holds for its clients.
  int clientWindows() {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x_, DefaultRootWindow(x_), XInternAtom(x_, "_NET_CLIENT_LIST", False), 0, 1024, False,
                       AnyPropertyType, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return static_cast<int>(count);
  }
  // Processes that run on this test's display (the engine, SDL's box), the server and the
  // window manager left out.
  std::string processesOnDisplay() {
    return commandOutput("for p in /proc/[0-9]*; do { tr '\\0' '\\n' < $p/environ; } 2>/dev/null | grep -qx 'DISPLAY=" +
                         display_ + "' && [ ${p#/proc/} != " + std::to_string(manager_) +
                         " ] && cat $p/comm 2>/dev/null; done");
  }
};

// A quit signal while a box is up ends the run at once, as a quit (exit status 128 + the
// signal), with no one answering the box; the box goes with it. A second signal right
// after ends the run by that signal, at once: SDL's box, drawn by a process of its own that
// holds the engine's connection to the display, goes too, and no window stays.
TEST_P(BoxOverPictureAtQuit, ASignalEndsTheRunWithoutAnAnswer) {
  const QuitWhileUp& c = GetParam();
  prepareBoxes(false, c.sdlBox);
  if (!launch(c.lua, "WindowWidth=640;WindowHeight=360", false)) return;
  ASSERT_TRUE(await([&] { return namedWindow("Error") != 0; })) << report();
  kill(engine_, c.first);
  if (c.second) kill(engine_, c.second);
  int status = -1;
  const bool ended = await([&] { return waitpid(engine_, &status, WNOHANG) == engine_; });
  ASSERT_TRUE(ended) << "the run waits for the box" << report();
  engine_ = -1;
  if (c.second) {
    // The first signal's quit may have ended the run before the second came. Two threads
    // may take the two signals, so either may be the one handled second.
    const auto either = [&](int s) { return s == c.first || s == c.second; };
    EXPECT_TRUE((WIFSIGNALED(status) && either(WTERMSIG(status))) ||
                (WIFEXITED(status) && either(WEXITSTATUS(status) - 128)))
        << status << report();
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.first) << status << report();
  }
  EXPECT_TRUE(await([&] { return namedWindow("Error") == 0; })) << "the box stays up";
  EXPECT_TRUE(await([&] { return clientWindows() == 0; })) << clientWindows() << " windows stay";
  EXPECT_TRUE(await([&] { return processesOnDisplay().empty(); })) << "still running: " << processesOnDisplay();
}

constexpr char kErrorOverWindow[] = "screen(640, 360, 640, 10)\ndraw()\nerror('a box', 1)\n";

INSTANTIATE_TEST_SUITE_P(
    EachBox, BoxOverPictureAtQuit,
    testing::Values(QuitWhileUp{"Box", kErrorOverWindow, false},
                    QuitWhileUp{"SdlBox", kErrorOverWindow, true},
                    // No window of the game's yet for the box to belong to.
                    QuitWhileUp{"SdlBoxBeforeTheWindow", "error('a box', 1)\n", true},
                    QuitWhileUp{"BoxTwoSignals", kErrorOverWindow, false, SIGTERM, SIGTERM},
                    QuitWhileUp{"SdlBoxTwoSignals", kErrorOverWindow, true, SIGTERM, SIGTERM},
                    QuitWhileUp{"SdlBoxInterruptThenTerminate", kErrorOverWindow, true, SIGINT, SIGTERM}),
    [](const testing::TestParamInfo<QuitWhileUp>& info) { return std::string(info.param.label); });

}  // namespace
