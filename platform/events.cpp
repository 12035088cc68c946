// SDL events to window messages, and messages back to SDL events for posting.
#include "platform/events.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/clock.h"
#include "platform/display_modes.h"
#include "platform/key_presses.h"
#include "platform/keycodes.h"
#include "platform/message_socket.h"
#include "platform/quit_signal.h"
#include "platform/tray_icon.h"
#include "platform/window.h"
#include "platform/x11_window.h"

// The test hook's injector (events_test_hook.cpp): pushes the next scripted event when
// the queue is empty; 1 when it pushed one.
int injectTestEvent(bool atInputWait);

namespace {

bool g_videoStarted = false;
std::thread::id g_videoThread;  // the thread that started video: the only one that may pump
uint32_t g_postedEventType = 0;  // SDL user event carrying a message kind with no SDL twin

void* windowOf(uint32_t windowId) { return windowId ? SDL_GetWindowFromID(windowId) : nullptr; }

uint32_t buttonFlags(uint32_t sdlButtons) {
  uint32_t flags = 0;
  if (sdlButtons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
  if (sdlButtons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
  if (sdlButtons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
  const SDL_Keymod mod = SDL_GetModState();
  if (mod & KMOD_SHIFT) flags |= MK_SHIFT;
  if (mod & KMOD_CTRL) flags |= MK_CONTROL;
  return flags;
}

// Alt combinations, Alt itself and F10 are system keys, as Windows reports them.
bool isSystemKey(uint8_t vk, uint16_t mod) { return vk == VK_MENU || vk == VK_F10 || (mod & KMOD_ALT); }

bool translateWindowEvent(const SDL_WindowEvent& e, WindowMessage& msg) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: msg.message = WM_CLOSE; return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: msg.message = WM_ACTIVATE; msg.wParam = WA_ACTIVE; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: msg.message = WM_ACTIVATE; msg.wParam = WA_INACTIVE; return true;
    case SDL_WINDOWEVENT_MINIMIZED: msg.message = WM_SIZE; msg.wParam = SIZE_MINIMIZED; return true;
    case SDL_WINDOWEVENT_MAXIMIZED: msg.message = WM_SIZE; msg.wParam = SIZE_MAXIMIZED; return true;
    case SDL_WINDOWEVENT_RESTORED:
      // A window that comes back from its icon maximised is maximised again, as Windows says.
      msg.message = WM_SIZE;
      msg.wParam = platformWindowMaximized(msg.window) ? SIZE_MAXIMIZED : SIZE_RESTORED;
      return true;
    case SDL_WINDOWEVENT_EXPOSED: msg.message = WM_PAINT; return true;
    case SDL_WINDOWEVENT_MOVED: msg.message = WM_MOVE; msg.x = e.data1; msg.y = e.data2; return true;
    case SDL_WINDOWEVENT_RESIZED: msg.message = WM_SIZING; msg.x = e.data1; msg.y = e.data2; return true;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: msg.message = WM_DISPLAYCHANGE; return true;
    default: return false;
  }
}

bool translate(const SDL_Event& e, WindowMessage& msg) {
  msg = WindowMessage{};
  switch (e.type) {
    case SDL_QUIT:
      msg.message = WM_QUIT;
      return true;
    case SDL_WINDOWEVENT:
      msg.window = windowOf(e.window.windowID);
      return translateWindowEvent(e.window, msg);
    case SDL_DISPLAYEVENT:
      // A monitor came, went or turned: the display geometry is read again.
      msg.message = WM_DISPLAYCHANGE;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const uint8_t vk = virtualKeyFromScancode(e.key.keysym.scancode);
      if (vk == 0) return false;
      // SDL's release of a key held in a window just destroyed (a box closed on its press).
      if (e.key.windowID && !windowOf(e.key.windowID)) return false;
      const bool down = e.type == SDL_KEYDOWN;
      const bool sys = isSystemKey(vk, e.key.keysym.mod);
      msg.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
      msg.wParam = vk;
      msg.lParam = down && e.key.repeat ? kKeyRepeat : 0;
      msg.window = windowOf(e.key.windowID);
      return true;
    }
    case SDL_TEXTINPUT:
      msg.message = WM_CHAR;
      msg.text = e.text.text;
      msg.window = windowOf(e.text.windowID);
      return true;
    case SDL_MOUSEMOTION:
      msg.message = WM_MOUSEMOVE;
      msg.x = e.motion.x;
      msg.y = e.motion.y;
      msg.wParam = buttonFlags(e.motion.state);
      msg.window = windowOf(e.motion.windowID);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: msg.message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: msg.message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: msg.message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: return false;
      }
      msg.x = e.button.x;
      msg.y = e.button.y;
      msg.wParam = buttonFlags(SDL_GetMouseState(nullptr, nullptr));
      msg.window = windowOf(e.button.windowID);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      float notches = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      const int32_t delta = static_cast<int32_t>(std::lround(notches * 120.0f));
      if (delta == 0) return false;  // a sideways turn
      msg.message = WM_MOUSEWHEEL;
      msg.wheelDelta = delta;
      SDL_GetMouseState(&msg.x, &msg.y);
      msg.wParam = buttonFlags(SDL_GetMouseState(nullptr, nullptr));
      msg.window = windowOf(e.wheel.windowID);
      return true;
    }
    case SDL_DROPFILE:
      msg.message = WM_DROPFILES;
      if (e.drop.file) msg.text = e.drop.file;
      msg.window = windowOf(e.drop.windowID);
      return true;
    default:
      if (g_postedEventType != 0 && e.type == g_postedEventType) {
        msg.message = static_cast<uint32_t>(e.user.code);
        msg.wParam = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e.user.data2));
        msg.window = e.user.data1;
        // The icon's messages have no wParam (icon id 0): the slot carries lParam.
        if (msg.message == WM_TRAYICON) msg.lParam = msg.wParam, msg.wParam = 0;
        return true;
      }
      return false;
  }
}

bool isMouseMessage(uint32_t kind) {
  return kind == WM_MOUSEMOVE || kind == WM_MOUSEWHEEL || (kind >= WM_LBUTTONDOWN && kind <= WM_MBUTTONUP);
}

// Where the client area starts in the window: below the window's own menu bar, and at the
// picture's left where the picture fills only part of the window. Mouse positions count
// from there; a new size counts the window below the bar.
void clientOffset(const WindowMessage& msg, int32_t* x, int32_t* y) {
  *x = *y = 0;
  if (isMouseMessage(msg.message)) platformWindowClientOrigin(msg.window, x, y);
  else if (msg.message == WM_SIZING) *y = platformWindowTopInset(msg.window);
}

void freeEventData(SDL_Event& e) {
  if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
}

uint32_t windowIdOf(void* window) { return window ? SDL_GetWindowID(static_cast<SDL_Window*>(window)) : 0; }

}  // namespace

int platformInitVideo() {
  if (g_videoStarted) return 1;
  // Closing the window is the script's business (a close request); only signals quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The click that activates the window is a click for the game too.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A poll then sees every queued event, also those pushed after the last pump.
  SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    // The caller's report names no cause; SDL's (an unreachable display) goes to stderr.
    std::fprintf(stderr, "video: %s\n", SDL_GetError());
    return 0;
  }
  g_postedEventType = SDL_RegisterEvents(1);
  if (g_postedEventType == static_cast<uint32_t>(-1)) g_postedEventType = 0;
  watchDisplayModes();
  watchServerKeys();
  g_videoStarted = true;
  g_videoThread = std::this_thread::get_id();
  return 1;
}

bool platformVideoHeadless() {
  const char* driver = g_videoStarted ? SDL_GetCurrentVideoDriver() : SDL_getenv("SDL_VIDEODRIVER");
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

void platformQuitVideo() {
  if (!g_videoStarted) return;
  platformCloseTray();
  forgetDisplayModes();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  g_videoStarted = false;
}

namespace {

bool g_atInputWait = false;

}  // namespace

int platformPeekInputMessage(WindowMessage& msg) {
  g_atInputWait = true;
  const int found = platformPeekMessage(msg);
  g_atInputWait = false;
  return found;
}

int platformPeekMessage(WindowMessage& msg) {
  // After a quit signal every poll says quit, so no wait swallows the request.
  if (platformQuitSignal()) {
    msg = WindowMessage{};
    msg.message = WM_QUIT;
    msg.time = timeGetTime();
    return 1;
  }
  if (!g_videoStarted) return 0;
  SDL_Event e;
  for (int attempt = 0; attempt < 2; ++attempt) {
    while (SDL_PollEvent(&e)) {
      WindowMessage next;
      const bool mapped = keyEventPasses(e) && translate(e, next);
      freeEventData(e);
      if (!mapped) continue;
      int32_t dx = 0, dy = 0;
      clientOffset(next, &dx, &dy);
      next.x -= dx;
      next.y -= dy;
      next.time = timeGetTime();
      msg = std::move(next);
      return 1;
    }
    if (displayModesChanged()) {
      msg = WindowMessage{};
      msg.message = WM_DISPLAYCHANGE;
      msg.time = timeGetTime();
      return 1;
    }
    // Texts from other programs come when the window has nothing else.
    std::string received;
    if (platformReceiveMessages(&received)) {
      msg = WindowMessage{};
      msg.message = WM_COPYDATA;
      msg.text = std::move(received);
      msg.time = timeGetTime();
      return 1;
    }
    if (platformPeekTrayMessage(msg)) {
      msg.time = timeGetTime();
      return 1;
    }
    if (!injectTestEvent(g_atInputWait)) break;
  }
  return 0;
}

int platformPostMessage(const WindowMessage& msg) {
  if (!g_videoStarted) return 0;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  const uint32_t windowId = windowIdOf(msg.window);
  int32_t dx = 0, dy = 0;
  clientOffset(msg, &dx, &dy);
  const int32_t x = msg.x + dx, y = msg.y + dy;
  switch (msg.message) {
    case WM_QUIT:
      e.type = SDL_QUIT;
      break;
    case WM_CLOSE:
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      e.window.windowID = windowId;
      break;
    case WM_MOVE:
    case WM_SIZING:
      e.type = SDL_WINDOWEVENT;
      e.window.event = msg.message == WM_MOVE ? SDL_WINDOWEVENT_MOVED : SDL_WINDOWEVENT_RESIZED;
      e.window.windowID = windowId;
      e.window.data1 = x;
      e.window.data2 = y;
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
      const int scancode = scancodeFromVirtualKey(static_cast<uint8_t>(msg.wParam));
      if (scancode == 0) return 0;
      const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.repeat = down && (msg.lParam & kKeyRepeat) ? 1 : 0;
      e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
      e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
      if (msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP) e.key.keysym.mod = KMOD_LALT;
      e.key.windowID = windowId;
      markPostedKey(e);
      break;
    }
    case WM_MOUSEMOVE:
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = windowId;
      e.motion.x = x;
      e.motion.y = y;
      break;
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP: {
      const bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                        msg.message == WM_MBUTTONDOWN;
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.button = (msg.message <= WM_LBUTTONUP)   ? SDL_BUTTON_LEFT
                        : (msg.message <= WM_RBUTTONUP) ? SDL_BUTTON_RIGHT
                                                        : SDL_BUTTON_MIDDLE;
      e.button.clicks = 1;
      e.button.windowID = windowId;
      e.button.x = x;
      e.button.y = y;
      break;
    }
    case WM_MOUSEWHEEL:
      e.type = SDL_MOUSEWHEEL;
      e.wheel.windowID = windowId;
      e.wheel.preciseY = static_cast<float>(msg.wheelDelta) / 120.0f;
      e.wheel.y = msg.wheelDelta / 120;
      e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      break;
    case WM_CHAR:
      e.type = SDL_TEXTINPUT;
      e.text.windowID = windowId;
      SDL_strlcpy(e.text.text, msg.text.c_str(), sizeof e.text.text);
      break;
    case WM_DROPFILES:
      e.type = SDL_DROPFILE;
      e.drop.file = SDL_strdup(msg.text.c_str());
      e.drop.windowID = windowId;
      break;
    default:
      if (g_postedEventType == 0) return 0;
      e.type = g_postedEventType;
      e.user.code = static_cast<int32_t>(msg.message);
      e.user.data1 = msg.window;
      e.user.data2 = reinterpret_cast<void*>(
          static_cast<uintptr_t>(msg.message == WM_TRAYICON ? msg.lParam : msg.wParam));
      e.user.windowID = windowId;
      break;
  }
  e.common.timestamp = SDL_GetTicks();
  if (SDL_PushEvent(&e) == 1) return 1;
  freeEventData(e);
  return 0;
}

bool platformKeyHeld(uint8_t vk) {
  if (!g_videoStarted) return false;
  // The state as of now, also in a loop that never takes a message: the events that came
  // since the last pump update it and stay queued for the message pumps. (A plug-in's own
  // thread reads the state as the main thread left it.)
  if (std::this_thread::get_id() == g_videoThread) SDL_PumpEvents();
  const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
  if (vk == VK_LBUTTON) return buttons & SDL_BUTTON_LMASK;
  if (vk == VK_RBUTTON) return buttons & SDL_BUTTON_RMASK;
  if (vk == VK_MBUTTON) return buttons & SDL_BUTTON_MMASK;
  int count = 0;
  const uint8_t* state = SDL_GetKeyboardState(&count);
  for (int s = 0; s < count; ++s)
    if (state[s] && (virtualKeyFromScancode(s) == vk || sidedVirtualKeyFromScancode(s) == vk)) return true;
  return false;
}

void platformGetCursorScreenPos(int32_t* x, int32_t* y) {
  int gx = 0, gy = 0;
  if (g_videoStarted) SDL_GetGlobalMouseState(&gx, &gy);
  *x = gx;
  *y = gy;
}

void platformGetCursorClientPos(void* window, int32_t* x, int32_t* y) {
  int cx = 0, cy = 0;
  // Where the pointer is now, not where the last message saw it: the server is asked on
  // X11; elsewhere the events that came since the last pump update the state first (they
  // stay queued for the message pumps).
  if (g_videoStarted && !x11PointerPos(window, &cx, &cy)) {
    if (std::this_thread::get_id() == g_videoThread) SDL_PumpEvents();
    SDL_Window* focus = SDL_GetMouseFocus();
    // Drivers without a screen (offscreen, dummy) keep only the position warped or moved
    // to in the window, and give no window the mouse focus.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool screenless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if ((focus && focus == window) || (screenless && window)) {
      SDL_GetMouseState(&cx, &cy);
    } else if (window) {
      int gx = 0, gy = 0, wx = 0, wy = 0;
      SDL_GetGlobalMouseState(&gx, &gy);
      SDL_GetWindowPosition(static_cast<SDL_Window*>(window), &wx, &wy);
      cx = gx - wx;
      cy = gy - wy;
    }
  }
  int32_t left = 0, top = 0;
  platformWindowClientOrigin(window, &left, &top);
  *x = cx - left;
  *y = cy - top;
}
