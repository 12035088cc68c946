// The main window over SDL. Windows are handled as void* (SDL_Window*); texts are UTF-8.
// Positions and sizes are those of the client area unless a name says otherwise.
#pragma once
#include <cstdint>

struct PlatformRect {
  int32_t left, top, right, bottom;
};

// Creates a hidden window of the given client size with SDL flags `flags` added to the
// defaults (e.g. gpuWindowFlags()). Null on failure (platformLastError says why).
void* platformCreateWindow(const char* title, int width, int height, uint32_t flags);
void platformDestroyWindow(void* window);
struct WindowHooks {
  // Shows the game's picture in the main window again once a dialog or message box that
  // stood over it has closed, and wherever one that is up uncovers it (moved aside):
  // without a compositor a window's pixels stay on the screen until the window under it
  // paints. The last frame only: no game code runs. Filled by shell (registerShellHooks);
  // the default does nothing.
  void (*repaintMainWindow)();
};
extern WindowHooks g_windowHooks;
extern const WindowHooks kDefaultWindowHooks;
const char* platformLastError();

void platformSetWindowTitle(void* window, const char* title);
void platformShowWindow(void* window, bool show);
void platformRaiseWindow(void* window);
void platformMinimizeWindow(void* window);
void platformRestoreWindow(void* window);
// Frame: bordered with caption, resizable by the frame, kept above other windows.
void platformSetWindowStyle(void* window, bool bordered, bool resizable, bool alwaysOnTop);
void platformSetWindowPos(void* window, int x, int y);
void platformSetWindowClientSize(void* window, int width, int height);
void platformGetWindowPos(void* window, int* x, int* y);
void platformGetWindowClientSize(void* window, int* width, int* height);
// The band at the top of the window that the window's own menu bar takes (pixels, 0 none).
// Everything else of this header, the mouse messages and the cursor positions of the window
// leave it out: client y 0 is the first row below the band, and the client size does not
// hold it. Setting it does not resize the window: the next client size set does.
void platformSetWindowTopInset(void* window, int pixels);
int platformWindowTopInset(void* window);
// The part of the window below the band that shows the picture when the window is larger
// than the picture (a maximised window keeps the size the window manager gives it): its
// left edge in the window and its size. That part is then the client area: the mouse
// messages, cursor positions and client size of this header count from its corner, and the
// picture is presented into it with black around. Width 0: the whole window below the band.
void platformSetWindowPictureArea(void* window, int left, int width, int height);
// The client area's corner in the window: the picture area's left and the band's height.
void platformWindowClientOrigin(void* window, int* left, int* top);
// The size of the window below the band as the window system has it now: SDL keeps the
// size it asked for while a window manager holding a maximised window refuses it. SDL is
// told the real size again when the two differ.
void platformGetWindowAvailableSize(void* window, int* width, int* height);
bool platformWindowMinimized(void* window);
bool platformWindowMaximized(void* window);
bool platformWindowVisible(void* window);
bool platformWindowHasFocus(void* window);
// Frame sizes the window manager adds (left, top with the caption, right, bottom); all 0
// when unknown (no window manager, offscreen).
void platformGetWindowBorders(void* window, int* left, int* top, int* right, int* bottom);

// Full screen: 0 back to a window; 1 a real display-mode change to width x height;
// 2 a borderless window covering the monitor. 1 on success, 0 when refused.
int platformSetFullScreen(void* window, int kind, int width, int height);
// Whether the display offers a mode of exactly this size (a CDS_TEST).
int platformTestDisplayMode(void* window, int width, int height);

// The monitor the window is on (null: the primary one): its rectangle and refresh rate
// (0 when the system does not say). The rectangle query gives 1, 0 for an empty
// rectangle, -1 when the system cannot say (the rectangle is then all 0).
int platformGetMonitorRect(void* window, PlatformRect* rect);
int platformGetMonitorRefreshRate(void* window);
// The longest edge any connected screen has, in its rectangle or in any display mode it
// offers (so a screen turned on its side counts whole); 0 when the system names none.
int platformLargestScreenEdge();
// Wheel lines per notch the system uses (3 here: there is no such setting).
int platformWheelScrollLines();

// Looks for a top-level window of another program whose title or class is `name` (UTF-8)
// and brings it forward (de-iconified, raised, activated). 1 when one was found; 0 when
// there is none or no X display to look on.
int platformBringForwardWindowNamed(const char* name);

// The system cursor over the window: shown or hidden.
void platformShowCursor(bool show);
// Keeps the display from blanking (the screen saver stays off while the engine runs).
void platformKeepAwake();
