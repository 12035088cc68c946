// Input and start-up on a real X server (Xvfb): a key held while the script draws without
// ever waiting, an error box's text, and a running settings tool that keeps the game from
// starting.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "game_fixture.h"
#include "platform/control_dialog.h"
#include "platform/events.h"
#include "platform/message_box.h"
#include "x_server.h"

namespace {

// Xvfb, a connection to it and the engine started on it; everything ends with the test.
class OnXServer : public testing::Test {
 protected:
  void SetUp() override {
    if (commandOutput("command -v Xvfb 2>&1").empty()) GTEST_SKIP() << "Xvfb is not installed";
    work_ = game_.root() + "/work/";
    commandOutput("mkdir -p '" + work_ + "'");
    server_ = startXServer(work_, &display_);
    ASSERT_GT(server_, 0);
    ASSERT_TRUE(
        awaitReady([&] { return (x_ = XOpenDisplay(display_.c_str())) != nullptr; }, kChildGuardSeconds, server_));
  }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
    stopProgram(engine_);
    stopProgram(server_);
  }
  // Boxes are answered at once unless showBoxes asks for them on the display.
  void startEngine(bool showBoxes = false) {
    ASSERT_TRUE(game_.pack());
    engine_ = startEngineOnX(TestGame::engineBinary(), display_,
                             "ResolutionWindow=0;WindowWidth=320;WindowHeight=240;VSyncWait=0;PowerSaver=0",
                             game_.gameFolder(), work_ + "engine.log", !showBoxes);
    ASSERT_GT(engine_, 0);
  }
  // Waits for the engine to end (a hang ends at its guard); its exit code, or -1.
  int awaitEngine() {
    int status = 0;
    if (waitpid(engine_, &status, 0) != engine_) return -1;
    engine_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string xdotool(const std::string& args) {
    // A guard: a --sync that waits for something that never comes does not hold the test.
    return commandOutput("DISPLAY=" + display_ + " timeout " + std::to_string(kChildGuardSeconds) + " xdotool " + args +
                         " 2>&1");
  }
  // The id of the first visible window named `name` (waiting for it up to the guard), or "".
  std::string windowNamed(const std::string& name) {
    const std::string found = windowFound(display_, "--onlyvisible --name '^" + name + "$'");
    return found.find_first_of("0123456789") == 0 ? found.substr(0, found.find('\n')) : "";
  }
  // The window's picture in work_ + file.
  void shoot(const std::string& window, const std::string& file) {
    commandOutput("DISPLAY=" + display_ + " import -window " + window + " '" + work_ + file + "' 2>&1");
  }
  // The window's picture once it has been drawn: a window is mapped before its first frame
  // and shows what the screen held there (black) until then, so shots are taken until one
  // shows some dark pixels (text) on a light ground and the next one is the same.
  void shootDrawn(const std::string& window, const std::string& file) {
    const std::string last = work_ + "last-" + file;
    bool first = true;
    awaitReady(
        [&] {
          shoot(window, file);
          const double dark = std::stod(
              "0" + shell("convert '" + work_ + file + "' -threshold 50% -negate -format '%[fx:mean]' info:"));
          if (dark > 0.001 && dark < 0.5 && !first && differingPixels(work_ + file, last) == 0) return true;
          first = false;
          std::filesystem::copy_file(work_ + file, last, std::filesystem::copy_options::overwrite_existing);
          return false;
        },
        kChildGuardSeconds);
  }
  std::string report() { return readWholeFile(work_ + "engine.log"); }
  static bool haveXdotool() { return !commandOutput("command -v xdotool 2>&1").empty(); }
  // Runs the script and waits for the engine's window: xdotool's answer (the window id and
  // a line break), or "" when the test cannot go on (it has then failed).
  std::string startWithWindow(const std::string& script) {
    game_.addScript("script/0.txt", script);
    startEngine();
    if (HasFatalFailure()) return "";
    const std::string window = visibleWindowOf(display_, engine_);
    EXPECT_FALSE(window.empty()) << report();
    return window;
  }

  TestGame game_;
  std::string work_, display_;
  pid_t server_ = -1, engine_ = -1;
  Display* x_ = nullptr;
};

// Ctrl held while the script only draws and reads the key: it is seen as held without any
// message being taken.
TEST_F(OnXServer, AKeyHeldIsSeenByALoopThatNeverWaits) {
  if (!haveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  const std::string window = startWithWindow(
      "screen 320, 240, 320, 2\ndraw\n"
      "*loop\ndraw\ngetPushKey 17, %1\nif (%1 == -128) goto *seen\n"
      "goto *loop\n"
      "*seen\nprint 'held|'\nend\n");
  if (window.empty()) return;
  xdotool("mousemove 100 100 keydown ctrl");
  const int code = awaitEngine();
  xdotool("keyup ctrl");
  EXPECT_EQ(code, 0) << report();
  EXPECT_TRUE(contains(report(), "held|")) << report();
}

// setWindowText before screen makes the window under that title; after it, the title
// changes (the script's Shift-JIS text shown as UTF-8).
TEST_F(OnXServer, TheWindowTitleFollowsSetWindowText) {
  if (!haveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  // The first title stays until the test has seen it and holds Ctrl.
  const std::string window = startWithWindow(
      "setWindowText 'First'\nscreen 320, 240, 320, 2\ndraw\n"
      "*first\ndraw\ngetPushKey 17, %1\nif (%1 == -128) goto *second\ngoto *first\n"
      "*second\nsetWindowText '二番目の題'\ndraw\n*idle\nsleep 20\ngoto *idle\n");
  if (window.empty()) return;
  const std::string id = window.substr(0, window.find('\n'));
  std::string title;
  bool sawFirst = false;
  awaitReady(
      [&] {
        title = xdotool("getwindowname " + id);
        if (!sawFirst && title == "First\n") {
          sawFirst = true;
          xdotool("mousemove 100 100 keydown ctrl");
        }
        return title == "二番目の題\n";
      },
      kChildGuardSeconds, engine_);
  xdotool("keyup ctrl");
  EXPECT_TRUE(sawFirst);
  EXPECT_EQ(title, "二番目の題\n") << report();
}

// An error box over the running game shows its Japanese text in the dialogs' own font: the
// box's text matches the same text drawn by a dialog window of the engine (SDL's box drew it
// with the X server's core fonts, which hold no Japanese). Enter presses its OK, and the game
// goes on drawing.
TEST_F(OnXServer, AnErrorBoxShowsItsJapaneseText) {
  if (!haveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  game_.addScript("script/0.txt", "screen 320, 240, 320, 2\ndraw\nnoSuchCommand 1\ndraw\nprint 'after|'\nend\n");
  startEngine(true);
  if (HasFatalFailure()) return;
  const std::string box = windowNamed("Error");
  ASSERT_FALSE(box.empty()) << report();
  shootDrawn(box, "box.png");
  // The box stays on top: it goes to the screen's far corner so that the reference window,
  // placed at the other, is never shot with the box over it.
  xdotool("windowmove --sync " + box + " 600 440");

  // The reference: a dialog window of the text part's size, the text where the box has it.
  const std::string text = "1：未対応の命令です\nscript/0.txt[3] noSuchCommand";
  const pid_t reference = fork();
  if (reference == 0) {
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    alarm(kChildGuardSeconds);
    if (!platformInitVideo()) _exit(1);
    const MessageBoxLayout l = messageBoxLayout(text, {"OK"});
    DialogControl label;
    label.left = l.textLeft, label.top = l.textTop, label.width = l.textWidth, label.height = l.textHeight;
    label.text = text;
    ControlDialog* dialog =
        platformOpenControlDialog("reference", l.textLeft + l.textWidth, l.textTop + l.textHeight, l.fontSize, false, {label});
    // A window shows whatever the screen held where it was mapped until its first frame
    // (a ghost of the box that was there): the test shoots only once frames were drawn.
    for (int steps = 0; dialog; platformControlDialogStep(dialog))
      if (++steps == 5)
        if (FILE* f = std::fopen((work_ + "reference-drawn").c_str(), "w")) std::fclose(f);
    _exit(1);
  }
  const std::string window = windowNamed("reference");
  if (!window.empty()) {
    xdotool("windowmove --sync " + window + " 0 0");
    awaitReady([&] { return std::filesystem::exists(work_ + "reference-drawn"); }, kChildGuardSeconds, reference);
    shootDrawn(window, "reference.png");
  }
  stopProgram(reference);
  ASSERT_FALSE(window.empty());
  const std::string size = imageSize(work_ + "reference.png");
  shell("convert '" + work_ + "box.png' -crop " + size + "+0+0 +repage '" + work_ + "text.png'");
  EXPECT_EQ(imageSize(work_ + "text.png"), size);
  EXPECT_EQ(differingPixels(work_ + "text.png", work_ + "reference.png"), 0);
  // The reference itself shows text (dark pixels), not an empty window.
  EXPECT_GT(std::stod("0" + shell("convert '" + work_ + "reference.png' -threshold 50% -negate -format '%[fx:mean]' info:")),
            0.01);

  xdotool("windowfocus " + box + " key Return");  // the reference's window had taken the focus
  EXPECT_EQ(awaitEngine(), 0) << report();
  EXPECT_TRUE(contains(report(), "after|")) << report();
}

// A window of the settings tool on the display: the game does not start, says why, and the
// tool's window is brought back from its icon.
TEST_F(OnXServer, ARunningSettingsToolKeepsTheGameFromStarting) {
  const Window tool = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 200, 100, 0, 0, 0);
  XStoreName(x_, tool, "Engine Setting");
  XWMHints hints{};
  hints.flags = StateHint;
  hints.initial_state = IconicState;
  XSetWMHints(x_, tool, &hints);
  const Atom wmState = XInternAtom(x_, "WM_STATE", False);
  const long iconic[2] = {IconicState, 0};
  XChangeProperty(x_, tool, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(iconic),
                  2);
  XSync(x_, False);
  game_.addScript("script/0.txt", "screen 320, 240, 320, 2\nprint 'started|'\nend\n");
  startEngine();
  if (HasFatalFailure()) return;
  EXPECT_EQ(awaitEngine(), 1) << report();  // the report ends the run
  EXPECT_FALSE(contains(report(), "started|")) << report();
  const std::string log = fromCp932(game_.readFile("Information.txt"));
  EXPECT_TRUE(contains(log, "It can not be executed while setting tool is running") ||
              contains(log, "設定ツールの起動中は実行できません"))
      << log;
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(x_, tool, &a));
  EXPECT_EQ(a.map_state, IsViewable);

  // Without the tool the game starts.
  XDestroyWindow(x_, tool);
  XSync(x_, False);
  startEngine();
  EXPECT_EQ(awaitEngine(), 0) << report();
  EXPECT_TRUE(contains(report(), "started|")) << report();
}

}  // namespace
