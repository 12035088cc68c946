// Reading-mode flags of the interpreter: the input wait and the window procedure of the
// shell and the stage draw read and write them.
#pragma once
#include <cstdint>

extern int g_skipMode;       // skip mode on
extern int g_skipping;       // skipping in effect
extern int g_autoMode;       // auto mode on
extern int g_modeChange;     // notice for the input wait: stopped modes << 4 | started + 1
extern int g_alreadyRead;    // the current message was already read
extern int g_messWindowVisible;  // message window switch (bit 0 shown, 2 no arrow navigation)
extern uint32_t g_messRevealTime;  // auto mode: when the message's reveal time passes
