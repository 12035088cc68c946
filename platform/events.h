// The window-message record: SDL events turned into one record whose kinds are
// numbered like the Windows messages, so the message pumps read as they do there.
// Keys carry Windows virtual-key codes, the wheel carries y x 120 per notch, positions
// are client coordinates of the main window, texts (typed text, dropped files) UTF-8.
#pragma once
#include <cstdint>
#include <string>

enum WindowMessageKind : uint32_t {
  WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003, WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006, WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014,
  WM_SETCURSOR = 0x0020, WM_WINDOWPOSCHANGING = 0x0046, WM_COPYDATA = 0x004A, WM_DISPLAYCHANGE = 0x007E,
  WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105,
  WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_HSCROLL = 0x0114, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205, WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208, WM_MOUSEWHEEL = 0x020A, WM_SIZING = 0x0214, WM_DROPFILES = 0x0233,
  WM_TRAYICON = 0x8064,  // the notification-area icon's mouse messages (lParam: the kind)
};

// WM_SIZE kinds and WM_ACTIVATE states.
enum : uint32_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
enum : uint32_t { WA_INACTIVE = 0, WA_ACTIVE = 1 };
// Mouse-button flags of mouse messages (wParam).
enum : uint32_t { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008,
                  MK_MBUTTON = 0x0010 };

// A key-down's lParam bit for a repeat: the key was down before this message.
constexpr uint32_t kKeyRepeat = 1u << 30;

struct WindowMessage {
  uint32_t message = WM_NULL;  // kind; 0 once a pump has consumed it
  uint32_t wParam = 0;         // key code, size kind, activation state or button flags
  uint32_t lParam = 0;         // WM_TRAYICON: the mouse message kind; a key's: kKeyRepeat
  int32_t x = 0, y = 0;        // mouse messages: cursor in client coordinates
  int32_t wheelDelta = 0;      // WM_MOUSEWHEEL: signed, 120 per notch, > 0 away from the user
  uint32_t time = 0;           // timeGetTime when it was taken
  void* window = nullptr;      // the SDL window it belongs to (null: none, e.g. WM_QUIT)
  std::string text;            // WM_CHAR: typed text; WM_DROPFILES: the dropped path;
                               // WM_COPYDATA: the bytes another program sent
};

// Starts SDL's video and events (once; 0 on failure). The last window's close is a
// close request, not a quit: quitting comes only from signals (quit_signal.h) and SDL_QUIT.
int platformInitVideo();
void platformQuitVideo();
// Whether the video draws where no one sees it: the driver SDL_VIDEODRIVER names before the
// video is started, the driver in use after. With no display reachable SDL falls back to
// its offscreen driver by itself, so a started video can be headless with the variable unset.
bool platformVideoHeadless();

// Takes the next event that maps to a message and fills `msg` (1), or returns 0 with
// `msg` untouched when the queue holds none. Events that mean nothing here are dropped.
// After a quit signal every call gives WM_QUIT.
int platformPeekMessage(WindowMessage& msg);
// The same at a script's input wait (eventWait and its kin): scripted test events that
// wait for one are posted only here (events_test_hook.cpp).
int platformPeekInputMessage(WindowMessage& msg);
// Adds a message to the queue as the matching SDL event would (tests, and WM_DESTROY
// posted to the main window). 0 when the kind cannot be queued.
int platformPostMessage(const WindowMessage& msg);
// Whether a key (virtual-key code; one side's Shift, Ctrl or Alt by VK_LSHIFT ... VK_RMENU)
// or mouse button (VK_LBUTTON/RBUTTON/MBUTTON) is held.
bool platformKeyHeld(uint8_t vk);
// Cursor position in screen coordinates and in the window's client coordinates (where the
// pointer is at the call).
void platformGetCursorScreenPos(int32_t* x, int32_t* y);
void platformGetCursorClientPos(void* window, int32_t* x, int32_t* y);

// Test hook: when the environment names a file in ENGINE_TEST_EVENTS, each poll that
// finds the queue empty injects the next event of the file (see events_test_hook.cpp);
// with ENGINE_TEST_EVENTS_AT_WAIT=1, only the polls of the script's input waits do.
// Reset re-reads the variable (tests).
void platformResetTestEvents();
