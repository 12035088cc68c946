// Which window took each held key's press. A key's repeats and release reach only the
// window that took its press: the release of the key that answered a box does not reach
// the game's window once the box has gone, nor does a key held since before a box came up
// answer the box by its repeats, nor does a key pressed while no window of ours had the
// focus reach one as a release. The keys the server sends to a window of ours while no
// window has the focus (they go to the window under the pointer then) follow these rules as
// a window's of their own: a key held since its press in a box just gone reaches the game
// under the pointer neither as repeats nor as a release. Ctrl alone goes with the focus:
// held as a window of ours takes it, its press and release reach that window.
#pragma once
#include <SDL.h>

// Where SDL passes on the server's own events (X11): they tell a key the player pressed or
// released from SDL's own at a focus change. Called once the video runs.
void watchServerKeys();
// Whether an event goes on to the message pumps (false: a key event dropped). Every event
// taken from SDL's queue comes here, in order.
bool keyEventPasses(const SDL_Event& e);
// Marks a key event posted by the engine: it passes as it is.
void markPostedKey(SDL_Event& e);
