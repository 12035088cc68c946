// The main window as the X server has it, where SDL's own record can be stale.
#pragma once

// The window's size on the X server; false when video does not run on X11 or the server
// does not answer.
bool x11WindowSize(void* window, int* width, int* height);

// The pointer's position relative to the window's corner as the server has it now (a
// round trip: no event needs to have come); false as above, or when the pointer is on
// another screen.
bool x11PointerPos(void* window, int* x, int* y);

// Whether the window manager holds the window maximised (either way) now, in *maximised;
// false as above. SDL forgets the state when a maximised window comes back from its icon.
bool x11WindowMaximized(void* window, bool* maximised);

// Withdraws the window and waits (half a second at most) until the window manager has let
// it go: its frame is off the screen then, and the windows under it have been uncovered.
// False when video does not run on X11.
bool x11WithdrawWindow(void* window);

// Another program's client window (SDL's own message box) that is transient for our window
// `owner` and titled `title` (UTF-8): asked to close as its close box would
// (WM_DELETE_WINDOW), or brought to the front with the keyboard's focus. False when there
// is no such window, or video does not run on X11.
bool x11CloseTransientWindow(void* owner, const char* title);
bool x11ActivateTransientWindow(void* owner, const char* title);

// Whether a key that answers SDL's message box (Return, keypad Enter, Escape) is held on
// the server now, in *held; false as above.
bool x11BoxKeyHeld(void* window, bool* held);
