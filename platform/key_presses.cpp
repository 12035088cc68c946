// Held keys and the windows that took their presses (see the header).
#include "platform/key_presses.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdint>

namespace {

// The window id that took a held key's press; 0 the key is up; kNoWindow the key is held
// but its press is no window's (made before a focus change, or SDL's own press).
constexpr uint32_t kNoWindow = 0xFFFFFFFFu;
// Stands for the window of the server's key events that SDL gives to no window: while no
// window has the keyboard's focus the server sends the keys to the window under the pointer
// (as for a moment when the focused window goes, until the window manager gives the focus
// again), and they follow the rules as a window's of their own.
constexpr uint32_t kUnfocused = 0xFFFFFFFEu;
uint32_t g_pressedIn[SDL_NUM_SCANCODES];
// The server's code of each key, learnt from its events (0 not yet seen).
unsigned g_serverCode[SDL_NUM_SCANCODES];
// Keys, by the server's code, that were down when a window of ours took the focus: their
// presses went elsewhere (another program, SDL's own box), and what comes of them before
// their release (the server's repeats) is no window's.
bool g_downElsewhere[256];

// Set when SDL passes on the server's events: SDL's key events that follow no event of the
// server are SDL's own (the keys it lets go when a window loses the focus).
bool g_serverEvents = false;
// The server's key event passed on last, to be matched with SDL's event that follows it
// (SDL_KEYDOWN, SDL_KEYUP; 0 none).
uint32_t g_serverKind = 0;
unsigned g_serverKeycode = 0;
// A release that may be half of the server's repeat (a release and a press at one time):
// told apart by the event after it.
unsigned g_releaseCode = 0;
Time g_releaseTime = 0;

constexpr uint32_t kPostedMark = 0x504F5354u;

// Ctrl, either side, is the window's that has the focus however its press came: it answers
// no box, and a game skips while it is held in its window (the desktop sends a held key's
// repeats to the window that has the focus).
bool followsTheFocus(int scancode) { return scancode == SDL_SCANCODE_LCTRL || scancode == SDL_SCANCODE_RCTRL; }

// The key with this code is up at the server.
void serverReleased(unsigned keycode) {
  if (keycode < 256) g_downElsewhere[keycode] = false;
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
    if (g_serverCode[s] == keycode && g_pressedIn[s] == kNoWindow) g_pressedIn[s] = 0;
}

// The keys down as a window of ours takes the focus: those down are another's until
// released, those up are up.
void keysDownAtFocus(const char keys[32]) {
  const auto down = [&](unsigned code) { return (keys[code / 8] & (1 << (code % 8))) != 0; };
  for (unsigned code = 0; code < 256; ++code) g_downElsewhere[code] = down(code);
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
    if (g_pressedIn[s] == kNoWindow && g_serverCode[s] > 0 && g_serverCode[s] < 256 && !down(g_serverCode[s]))
      g_pressedIn[s] = 0;
}

void noteServerEvent(const SDL_Event& e) {
  g_serverKind = 0;
  const SDL_SysWMmsg* m = e.syswm.msg;
  if (!m || m->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = m->msg.x11.event;
  // A release held back is the server's repeat when a press of the key at its time follows:
  // a key held from elsewhere stays another's. (A key of ours tapped twice within one
  // millisecond reads the same, and is the player's: only the other's state waits for it.)
  if (g_releaseCode) {
    const bool repeat = x.type == KeyPress && x.xkey.keycode == g_releaseCode && x.xkey.time == g_releaseTime;
    if (!repeat) serverReleased(g_releaseCode);
    g_releaseCode = 0;
  }
  // The state of the keyboard as the focus came: sent right after the focus event.
  if (x.type == KeymapNotify) keysDownAtFocus(x.xkeymap.key_vector);
  if (x.type != KeyPress && x.type != KeyRelease) return;
  g_serverKind = x.type == KeyPress ? SDL_KEYDOWN : SDL_KEYUP;
  g_serverKeycode = x.xkey.keycode;
  if (x.type == KeyRelease) {
    g_releaseCode = x.xkey.keycode;
    g_releaseTime = x.xkey.time;
  }
}

}  // namespace

void watchServerKeys() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || SDL_strcmp(driver, "x11") != 0) return;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  g_serverEvents = true;
}

void markPostedKey(SDL_Event& e) { e.key.keysym.unused = kPostedMark; }

bool keyEventPasses(const SDL_Event& e) {
  if (e.type == SDL_SYSWMEVENT) {
    noteServerEvent(e);
    return true;
  }
  const uint32_t serverKind = g_serverKind;
  g_serverKind = 0;
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return true;
  // Posted by the engine: nothing to match.
  if (e.key.keysym.unused == kPostedMark) return true;
  const int s = e.key.keysym.scancode;
  if (s <= 0 || s >= SDL_NUM_SCANCODES) return true;
  // The player's own press or release follows the server's event for it directly.
  const bool players = !g_serverEvents || (serverKind == e.type &&
                                           (g_serverCode[s] == 0 || g_serverCode[s] == g_serverKeycode));
  // For no window of ours and not the server's: nothing to match.
  if (e.key.windowID == 0 && !(players && g_serverEvents)) return true;
  if (players && g_serverEvents) g_serverCode[s] = g_serverKeycode;
  uint32_t& pressedIn = g_pressedIn[s];
  const uint32_t window = e.key.windowID ? e.key.windowID : kUnfocused;
  if (e.type == SDL_KEYDOWN) {
    if (followsTheFocus(s)) {
      pressedIn = window;
      return true;
    }
    // A repeat of a press no window took (the server's repeat of a key held since before
    // the focus came), or SDL's own press of a modifier held when a window gains the focus:
    // the key is no window's until it is released.
    const bool fresh =
        players && !e.key.repeat && !(g_serverEvents && g_serverKeycode < 256 && g_downElsewhere[g_serverKeycode]);
    if (pressedIn == 0) pressedIn = fresh ? window : kNoWindow;
    return pressedIn == window;
  }
  const bool passes = pressedIn == window;
  // SDL lets held keys go when a window loses the focus: they stay held, no window's.
  pressedIn = players || pressedIn == 0 ? 0 : kNoWindow;
  return passes;
}
