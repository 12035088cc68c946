// The main window, the window procedure and the notices it leaves for the input wait.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/events.h"
#include "runtime/screen_state.h"  // g_hWnd, g_hWnd2

extern void* g_hTooltip;  // the tooltip (drawn in-engine; null here)
extern char g_windowTitle[256];  // "Script Engine" until setWindowText
extern int g_windowState;   // 0 normal, 1 minimised, 2 maximised, 4 restored from maximised
extern int g_menuBarShown;  // 0 hidden, 1 near the top edge, 2 by the Alt key
extern int g_menuAttached;  // the Screen menu is the window's own menu bar
extern int g_wheelStep;     // wheel delta of one step (0: the wheel is ignored)
extern int g_closeRequest;  // 0 none, 1 + minimised when the close was asked
extern int g_findPending;
extern int g_copyDataReceived;
extern std::vector<std::string> g_args;  // getArg: command line, then received items

// The one message record every pump fills (the MSG of WinMain).
extern WindowMessage* g_pMsg;

void* createMainWindow();
// Fills the hooks through which lower layers reach the shell (the sound device's window).
void registerShellHooks();
void* createScreenWindows();
void destroyWindows();
// Sends a message to its window's procedure (the main window's; others are dropped).
intptr_t dispatchMessage(WindowMessage& msg);
intptr_t mainWindowProc(WindowMessage& msg);
// The automatic image-cache budget for the bytes of memory the system can still give.
uint32_t imageCacheBudget(uint64_t available);
// The wheel step for the system's scroll lines (0xFFFFFFFF: page-wise, no step).
int wheelStepFor(uint32_t scrollLines);
