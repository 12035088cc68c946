// The main window over SDL.
#include "platform/window.h"

#include <SDL.h>

#include <algorithm>

#include "platform/display_modes.h"
#include "platform/x11_window.h"

namespace {

SDL_Window* sdl(void* window) { return static_cast<SDL_Window*>(window); }

// Keys of the per-window numbers kept in SDL's window data: the band at the top that the picture
// leaves free, and the picture area set by platformSetWindowPictureArea.
constexpr const char* kTopInsetKey = "engine.topInset";
constexpr const char* kAreaLeftKey = "engine.areaLeft";
constexpr const char* kAreaWidthKey = "engine.areaWidth";
constexpr const char* kAreaHeightKey = "engine.areaHeight";

// Each number is stored as the pointer value itself; a key never set reads as a null pointer, so
// 0, and so does a null window.
int windowNumber(void* window, const char* key) {
  return window ? static_cast<int>(reinterpret_cast<intptr_t>(SDL_GetWindowData(sdl(window), key))) : 0;
}

// No null check here: every caller tests the window first.
void setWindowNumber(void* window, const char* key, int value) {
  SDL_SetWindowData(sdl(window), key, reinterpret_cast<void*>(static_cast<intptr_t>(value)));
}

void repaintNothing() {}

// SDL answers a negative index on failure; display 0 is used then.
int displayOf(void* window) {
  const int index = window ? SDL_GetWindowDisplayIndex(sdl(window)) : 0;
  return index < 0 ? 0 : index;
}

}  // namespace

// The hooks start as a repaint that does nothing.
const WindowHooks kDefaultWindowHooks = {repaintNothing};
WindowHooks g_windowHooks = kDefaultWindowHooks;

void* platformCreateWindow(const char* title, int width, int height, uint32_t flags) {
  // Sizes below 1 are raised to 1.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  // Always created hidden, whatever the flags: platformShowWindow shows it.
  return SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                          flags | SDL_WINDOW_HIDDEN);
}

void platformDestroyWindow(void* window) {
  if (window) SDL_DestroyWindow(sdl(window));
}

const char* platformLastError() { return SDL_GetError(); }

void platformSetWindowTitle(void* window, const char* title) {
  if (window) SDL_SetWindowTitle(sdl(window), title);
}

void platformShowWindow(void* window, bool show) {
  if (!window) return;
  if (show) SDL_ShowWindow(sdl(window));
  else SDL_HideWindow(sdl(window));
}

void platformRaiseWindow(void* window) {
  if (window) SDL_RaiseWindow(sdl(window));
}

void platformMinimizeWindow(void* window) {
  if (window) SDL_MinimizeWindow(sdl(window));
}

void platformRestoreWindow(void* window) {
  if (window) SDL_RestoreWindow(sdl(window));
}

void platformSetWindowStyle(void* window, bool bordered, bool resizable, bool alwaysOnTop) {
  if (!window) return;
  SDL_SetWindowBordered(sdl(window), bordered ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(sdl(window), resizable ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowAlwaysOnTop(sdl(window), alwaysOnTop ? SDL_TRUE : SDL_FALSE);
}

void platformSetWindowPos(void* window, int x, int y) {
  if (window) SDL_SetWindowPosition(sdl(window), x, y);
}

void platformSetWindowClientSize(void* window, int width, int height) {
  // The top inset is added to the height: a 640x480 client area with a 20-pixel inset asks SDL for
  // 640x500. A zero or negative size is ignored.
  if (window && width > 0 && height > 0) SDL_SetWindowSize(sdl(window), width, height + platformWindowTopInset(window));
}

void platformGetWindowPos(void* window, int* x, int* y) {
  *x = *y = 0;
  if (window) SDL_GetWindowPosition(sdl(window), x, y);
}

void platformGetWindowClientSize(void* window, int* width, int* height) {
  *width = *height = 0;
  if (!window) return;
  // A picture area that has been set is the client size; otherwise the window's size less the
  // inset, and 0 when the inset is as tall as the window or taller.
  if (windowNumber(window, kAreaWidthKey) > 0) {
    *width = windowNumber(window, kAreaWidthKey);
    *height = windowNumber(window, kAreaHeightKey);
    return;
  }
  SDL_GetWindowSize(sdl(window), width, height);
  *height = *height > platformWindowTopInset(window) ? *height - platformWindowTopInset(window) : 0;
}

void platformSetWindowTopInset(void* window, int pixels) {
  // Negative insets are stored as 0.
  if (window) setWindowNumber(window, kTopInsetKey, pixels > 0 ? pixels : 0);
}

int platformWindowTopInset(void* window) { return windowNumber(window, kTopInsetKey); }

void platformSetWindowPictureArea(void* window, int left, int width, int height) {
  if (!window) return;
  // A zero or negative width or height clears the area back to the whole window; a negative left
  // becomes 0.
  const bool whole = width <= 0 || height <= 0;
  setWindowNumber(window, kAreaLeftKey, whole || left < 0 ? 0 : left);
  setWindowNumber(window, kAreaWidthKey, whole ? 0 : width);
  setWindowNumber(window, kAreaHeightKey, whole ? 0 : height);
}

// A null window gives 0 and 0, since windowNumber reads nothing from it.
void platformWindowClientOrigin(void* window, int* left, int* top) {
  *left = windowNumber(window, kAreaLeftKey);
  *top = platformWindowTopInset(window);
}

void platformGetWindowAvailableSize(void* window, int* width, int* height) {
  *width = *height = 0;
  if (!window) return;
  SDL_GetWindowSize(sdl(window), width, height);
  int w = 0, h = 0;
  // The X server's size wins when the two differ.
  if (x11WindowSize(window, &w, &h) && (w != *width || h != *height)) {
    // Asking for the size the window has brings SDL's record (which the present and the
    // overlay draw by) back to it; the window manager has nothing to refuse.
    SDL_SetWindowSize(sdl(window), w, h);
    *width = w;
    *height = h;
  }
  *height = *height > platformWindowTopInset(window) ? *height - platformWindowTopInset(window) : 0;
}

bool platformWindowMinimized(void* window) {
  return window && (SDL_GetWindowFlags(sdl(window)) & SDL_WINDOW_MINIMIZED);
}

bool platformWindowMaximized(void* window) {
  bool maximised = false;
  // The X server's answer when it gives one; else SDL's flag, false for a null window.
  if (x11WindowMaximized(window, &maximised)) return maximised;
  return window && (SDL_GetWindowFlags(sdl(window)) & SDL_WINDOW_MAXIMIZED);
}

bool platformWindowVisible(void* window) {
  return window && (SDL_GetWindowFlags(sdl(window)) & SDL_WINDOW_SHOWN);
}

bool platformWindowHasFocus(void* window) {
  return window && (SDL_GetWindowFlags(sdl(window)) & SDL_WINDOW_INPUT_FOCUS);
}

void platformGetWindowBorders(void* window, int* left, int* top, int* right, int* bottom) {
  *left = *top = *right = *bottom = 0;
  // SDL gives the borders in the order top, left, bottom, right; when it cannot (no window manager
  // to ask, say) all four are 0.
  if (!window || SDL_GetWindowBordersSize(sdl(window), top, left, bottom, right) != 0)
    *left = *top = *right = *bottom = 0;
}

// kind 0 is windowed, 2 is full screen on the desktop, any other value changes the monitor's mode
// to width x height; 1 on success, 0 on failure.
int platformSetFullScreen(void* window, int kind, int width, int height) {
  if (!window) return 0;
  SDL_Window* w = sdl(window);
  if (kind == 0) return SDL_SetWindowFullscreen(w, 0) == 0;
  if (kind == 2) {
    // A borderless window over the whole monitor, as the window itself; the full-screen
    // state on top only asks a window manager (when there is one) to keep panels away.
    PlatformRect r{};
    if (platformGetMonitorRect(window, &r) > 0) {
      SDL_SetWindowBordered(w, SDL_FALSE);
      SDL_SetWindowPosition(w, r.left, r.top);
      SDL_SetWindowSize(w, r.right - r.left, r.bottom - r.top);
    }
    return SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  }
  SDL_DisplayMode wanted{}, closest{};
  wanted.w = width;
  wanted.h = height;
  // The exact size must be on the list before the closest mode is taken, so the closest can differ
  // only in refresh rate or pixel format.
  if (!platformTestDisplayMode(window, width, height) ||
      !SDL_GetClosestDisplayMode(displayOf(window), &wanted, &closest))
    return 0;
  if (SDL_SetWindowDisplayMode(w, &closest) != 0) return 0;
  return SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) == 0;
}

int platformTestDisplayMode(void* window, int width, int height) {
  // Only a mode of the size asked for will do: another would show the game at another size.
  const int display = displayOf(window);
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w == width && mode.h == height) return 1;
  }
  return 0;
}

int platformGetMonitorRect(void* window, PlatformRect* rect) {
  // The server's answer first: SDL's rectangles keep the mode the monitor had at start.
  if (currentMonitorMode(window, rect, nullptr)) return rect->right > rect->left && rect->bottom > rect->top ? 1 : 0;
  SDL_Rect r{};
  if (SDL_GetDisplayBounds(displayOf(window), &r) != 0) {
    *rect = PlatformRect{0, 0, 0, 0};
    return -1;
  }
  *rect = PlatformRect{r.x, r.y, r.x + r.w, r.y + r.h};
  return r.w > 0 && r.h > 0 ? 1 : 0;
}

int platformGetMonitorRefreshRate(void* window) {
  int refresh = 0;
  PlatformRect rect{};
  // The server's rate when it reports one above 0; else SDL's, and 0 when SDL fails.
  if (currentMonitorMode(window, &rect, &refresh) && refresh > 0) return refresh;
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(displayOf(window), &mode) != 0) return 0;
  return mode.refresh_rate;
}

// The longest edge over each display's bounds and every mode it lists: a 1920x1080 display that
// also lists 2560x1440 gives 2560. 0 with no displays.
int platformLargestScreenEdge() {
  int largest = 0;
  for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(display, &r) == 0) largest = std::max({largest, r.w, r.h});
    for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
      SDL_DisplayMode mode{};
      if (SDL_GetDisplayMode(display, i, &mode) == 0) largest = std::max({largest, mode.w, mode.h});
    }
  }
  return largest;
}

// A fixed three lines per wheel step; the system is not asked.
int platformWheelScrollLines() { return 3; }

void platformShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void platformKeepAwake() { SDL_DisableScreenSaver(); }
