// Monitors that change their mode while staying connected (X11 RandR notifications).
#pragma once

// Asks the X server for screen and CRTC changes on the root window, over a connection of
// our own; nothing on other video drivers.
void watchDisplayModes();

// True when a screen or CRTC change came since the last call (a burst counts once).
bool displayModesChanged();

// Stops watching.
void forgetDisplayModes();
