// Monitors that change their mode while staying connected (X11 RandR notifications), and
// the monitors' rectangles in the modes they have now.
#pragma once

#include "platform/window.h"

// Asks the X server for screen and CRTC changes on the root window, over a connection of
// our own; nothing on other video drivers.
void watchDisplayModes();

// True when a screen or CRTC change came since the last call (a burst counts once).
bool displayModesChanged();

// Stops watching.
void forgetDisplayModes();

// The monitor a window is on (the one it overlaps most; null or none: the primary one) as
// the X server has it now: its rectangle and refresh rate (0 when the mode does not say).
// SDL keeps the rectangles of the modes it found at start. False on other video drivers
// or when the server does not answer.
bool currentMonitorMode(void* window, PlatformRect* rect, int* refreshRate);
