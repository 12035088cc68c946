// SDL's own message box, where a box of ours cannot be drawn. It blocks the thread that
// shows it, so it is shown from a thread of its own while this one keeps the windows
// painted; a quit request (a signal) ends it unanswered, as it ends a box of ours.
#pragma once
#include <SDL.h>

// The id of the button pressed; closeAnswer when the box was closed without a button or the
// run was asked to quit while it was up; -1 when it could not be shown.
int showSdlMessageBox(const SDL_MessageBoxData& box, int closeAnswer);
