// The cursor in game coordinates for every display mode, moving it (at once or gliding),
// held keys and the one-message pump that plug-ins call.
#pragma once
#include <cstdint>

// Client coordinates of the main window to game coordinates and back, for the display
// mode in effect (window or the "FullMode" of full screen).
void clientToGame(int32_t* x, int32_t* y);
void gameToClient(int32_t* x, int32_t* y);

// The cursor in game coordinates.
void getCursorPos(int32_t* x, int32_t* y);
// A game-coordinate point converted in place to client coordinates.
void getDisplayPos(int32_t* x, int32_t* y);
// -128 while the key (virtual-key code, or a mouse button's) is held, else 0.
int getPushKey(int key);
// One pump pass: takes one message and dispatches it; WM_QUIT sets g_quitRequest.
void nowMessage();
// Moves the cursor to (x, y): game coordinates when gameCoords is set, else screen
// coordinates. glide 0 jumps; otherwise the cursor eases there over
// ((int)distance x glide | 16) >> 3 ms on a thread of its own. A running glide is waited
// out first.
void setCursorPos(int32_t x, int32_t y, int glide, int gameCoords);

// The glide: a timed move from the start to the target.
struct CursorGlide {
  int32_t startX, startY, targetX, targetY;
  uint32_t startTime, duration;
};
extern CursorGlide g_cursorGlide;
uint32_t glideDuration(int32_t dx, int32_t dy, int glide);
// The eased position elapsed ms into the glide (ease-out cubic).
void glidePosition(const CursorGlide& glide, uint32_t elapsed, int32_t* x, int32_t* y);
bool cursorGlideRunning();
// Waits until a running glide has arrived.
void waitCursorGlide();
// Stops a running glide where it is (the window goes).
void endCursorGlide();

// The commands getCursorPos, setCursorPos, getPushKey.
void cmd_getCursorPos(void* vm);
void cmd_setCursorPos(void* vm);
void cmd_getPushKey(void* vm);

// Steps an animated cursor; every message pump calls it.
void stepCursors();
