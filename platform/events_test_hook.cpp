// Test-only: scripted input for headless runs of the engine binary.
//
// ENGINE_TEST_EVENTS names a file of events, one per line, or holds the lines itself
// separated by ";" when no such file exists. Whenever a poll finds the queue empty the
// next line is posted to the main window (to the dialog open over it, if any):
//   click X Y      the cursor to X, Y (client coordinates), then left press and release
//   rclick X Y     the same with the right button
//   move X Y       the cursor to X, Y
//   key VK         key press and release (Windows virtual-key code, decimal)
//   wheel N        N notches (N > 0 away from the user, < 0 towards)
//   close          the window's close button
//   quit           the process is asked to quit (a signal)
//   drop PATH      a file dropped on the window
//   type TEXT      typed text (UTF-8, up to 31 bytes)
//   altkey VK      the key pressed and released with Alt held (a system key)
//   moveitem LABEL the cursor to the middle of the control of an open dialog window, or
//                  else of the overlay item (menu entry, dialog control), labelled LABEL
//                  in the last frame
//   clickitem LABEL  the same, then left press and release
//   wclick X Y     the pointer at X, Y of the whole window (its own menu bar included),
//                  pressed and released there, as the system reports it
// Blank lines and lines starting with "#" are skipped. Nothing happens without the
// variable. With ENGINE_TEST_EVENTS_AT_WAIT=1 the events are posted only when the script
// waits for input (eventWait and its kin), one at each such wait that finds nothing
// queued: a scripted tour then steps through a script's waits in order, and transitions,
// draws and movies in between take none of its events.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/control_dialog.h"
#include "platform/dialog_window.h"
#include "platform/events.h"
#include "platform/overlay.h"
#include "platform/window.h"

namespace {

std::vector<std::string> g_lines;
size_t g_next = 0;
bool g_loaded = false;
bool g_onlyAtInputWait = false;

void load() {
  g_loaded = true;
  g_lines.clear();
  g_next = 0;
  const char* atWait = std::getenv("ENGINE_TEST_EVENTS_AT_WAIT");
  g_onlyAtInputWait = atWait && std::string(atWait) == "1";
  const char* setting = std::getenv("ENGINE_TEST_EVENTS");
  if (!setting || !*setting) return;
  std::ifstream file(setting);
  std::string all;
  char separator = '\n';
  if (file) {
    std::stringstream buffer;
    buffer << file.rdbuf();
    all = buffer.str();
  } else {
    all = setting;
    separator = ';';
  }
  std::stringstream in(all);
  std::string line;
  while (std::getline(in, line, separator)) {
    const size_t start = line.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || line[start] == '#') continue;
    g_lines.push_back(line.substr(start));
  }
}

// The window the player's input goes to: an open dialog (modal, it drops what other
// windows get), else the main window.
void* mainWindow() {
  if (SDL_Window* dialog = topDialogWindow()) return dialog;
  SDL_Window* w = SDL_GetMouseFocus();
  if (!w) w = SDL_GetKeyboardFocus();
  if (!w) w = SDL_GetWindowFromID(1);
  return w;
}

void post(uint32_t kind, int32_t x = 0, int32_t y = 0, uint32_t wParam = 0, int32_t wheel = 0,
          const std::string& text = {}, uint32_t lParam = 0) {
  WindowMessage m;
  m.message = kind;
  m.lParam = lParam;
  m.x = x;
  m.y = y;
  m.wParam = wParam;
  m.wheelDelta = wheel;
  m.text = text;
  m.window = mainWindow();
  platformPostMessage(m);
}

// Mouse events as the system gives them: window coordinates, the menu bar's band included.
void pushWindowClick(int32_t x, int32_t y) {
  SDL_Window* window = static_cast<SDL_Window*>(mainWindow());
  if (!window) return;
  SDL_WarpMouseInWindow(window, x, y);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(window);
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
  for (const bool down : {true, false}) {
    e = SDL_Event{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
}

}  // namespace

void platformResetTestEvents() { load(); }

int injectTestEvent(bool atInputWait) {
  if (!g_loaded) load();
  if (g_next >= g_lines.size() || (g_onlyAtInputWait && !atInputWait)) return 0;
  std::istringstream in(g_lines[g_next++]);
  std::string verb;
  in >> verb;
  if (verb == "click" || verb == "rclick" || verb == "move" || verb == "clickitem" || verb == "moveitem") {
    int32_t x = 0, y = 0;
    if (verb == "clickitem" || verb == "moveitem") {
      std::string label;
      std::getline(in >> std::ws, label);
      int left = 0, top = 0, right = 0, bottom = 0;
      // An open dialog window's controls first, else the overlay's items.
      const bool inDialog = platformDialogItemRect(label, &left, &top, &right, &bottom);
      if (!inDialog && !overlayItemRect(label, &left, &top, &right, &bottom)) {
        std::fprintf(stderr, "ENGINE_TEST_EVENTS: no item \"%s\" on the window\n", label.c_str());
        return 1;
      }
      // Item rectangles are the window's; the events below take client coordinates.
      int originX = 0, originY = 0;
      if (!inDialog) platformWindowClientOrigin(mainWindow(), &originX, &originY);
      x = (left + right) / 2 - originX;
      y = (top + bottom) / 2 - originY;
      verb = verb == "clickitem" ? "click" : "move";
    } else {
      in >> x >> y;
    }
    // The cursor itself goes there first, so hover tests see it where the click is.
    if (void* window = mainWindow()) {
      int originX = 0, originY = 0;
      platformWindowClientOrigin(window, &originX, &originY);
      SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window), x + originX, y + originY);
    }
    post(WM_MOUSEMOVE, x, y);
    if (verb == "move") return 1;
    const bool left = verb == "click";
    post(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, x, y);
    post(left ? WM_LBUTTONUP : WM_RBUTTONUP, x, y);
  } else if (verb == "wclick") {
    int32_t x = 0, y = 0;
    in >> x >> y;
    pushWindowClick(x, y);
  } else if (verb == "key") {
    uint32_t vk = 0;
    in >> vk;
    post(WM_KEYDOWN, 0, 0, vk);
    post(WM_KEYUP, 0, 0, vk);
  } else if (verb == "keydown" || verb == "keyup") {
    // A key held over other events: its press (a repeat while the events hold it), and its
    // release apart.
    static bool held[256] = {};
    uint32_t vk = 0;
    in >> vk;
    const bool down = verb == "keydown";
    post(down ? WM_KEYDOWN : WM_KEYUP, 0, 0, vk, 0, {}, down && held[vk & 0xFF] ? kKeyRepeat : 0);
    held[vk & 0xFF] = down;
  } else if (verb == "altkey") {
    uint32_t vk = 0;
    in >> vk;
    post(WM_SYSKEYDOWN, 0, 0, vk);
    post(WM_SYSKEYUP, 0, 0, vk);
  } else if (verb == "type") {
    std::string text;
    std::getline(in >> std::ws, text);
    post(WM_CHAR, 0, 0, 0, 0, text.substr(0, 31));
  } else if (verb == "wheel") {
    int32_t notches = 0;
    in >> notches;
    post(WM_MOUSEWHEEL, 0, 0, 0, notches * 120);
  } else if (verb == "close") {
    post(WM_CLOSE);
  } else if (verb == "quit") {
    post(WM_QUIT);
  } else if (verb == "drop") {
    std::string path;
    std::getline(in >> std::ws, path);
    post(WM_DROPFILES, 0, 0, 0, 0, path);
  } else {
    std::fprintf(stderr, "ENGINE_TEST_EVENTS: unknown event \"%s\"\n", verb.c_str());
  }
  return 1;
}
