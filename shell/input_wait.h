// Input waits, the plain message pump and the effect loop.
#pragma once
#include <cstdint>
#include <string>

struct EventWaitResult {
  int32_t id;     // button 0..255, -1 none, 256..264 special
  int32_t code;   // mouse button (1 left, 2 right, 4 middle, 0 wheel), key code, or the special's value
  int32_t phase;  // 0 left / notice, 1 entered, 2 pressed, 3 released, 4 wheel towards, 5 wheel away
};

enum : int32_t {
  kEventNothing = 256, kEventModeChange = 257, kEventFullScreen = 258, kEventDropFile = 259,
  kEventAutoReveal = 260, kEventClose = 261, kEventAspect = 262, kEventFind = 263, kEventCopyData = 264,
};

// Input-wait state.
extern int32_t g_cursorGameX, g_cursorGameY;
extern int g_noButtonHit;
extern int g_cursorShown;
extern int32_t g_lastCursorX, g_lastCursorY;
extern uint32_t g_lastCursorMove;
extern uint32_t g_keepAwakeAt;
extern int32_t g_wheelSum;
extern int g_autoCheckToggle;
// The button under the cursor and the one a left press began on (-1 none); the button
// table is in buttons.h.
extern int32_t g_btnNow, g_btnPressed;

// One pass of the input wait. With skipKeys Ctrl and the middle button are skip keys.
// text (may be null) receives a dropped path or the find text. When the pass meets
// WM_QUIT it sets g_quitRequest and leaves the outputs untouched.
void pollEvent(int32_t* id, int32_t* code, int32_t* phase, int skipKeys, std::string* text);
// Takes one message: 0 for WM_QUIT, else 1 (dispatched when one came).
int pumpMessage();
// Runs a transition for duration ms through g_pPresent; the player may cut it short.
void runEffectLoop(int effect, uint32_t duration, int param);

// The input-wait commands.
void cmd_eventWait(void* vm);
void cmd_eventWaitDD(void* vm);
void cmd_eventWaitPD(void* vm);
void cmd_eventWaitPT(void* vm);
