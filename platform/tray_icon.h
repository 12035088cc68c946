// The notification-area icon: a small window docked with the X tray host (the freedesktop
// system-tray protocol over XEmbed), on a connection of its own to the X server. There is an
// icon only on the x11 video driver and only while a tray host owns the screen's selection.
#pragma once
#include "platform/events.h"

// Makes the icon and asks the tray host to dock it; its mouse messages go to `window`.
// 1 when the dock request was sent (or the icon already is there), 0 when there is no
// X display or no tray host: then there is no icon.
int platformAddTrayIcon(void* window, const char* tip);
// Hides `window` while the icon stands for it: the window is withdrawn, so that it leaves
// the task bar also when the window manager had it iconified already.
void platformHideToTray(void* window);
// Takes the icon away (nothing when there is none).
void platformDeleteTrayIcon();
bool platformTrayIconShown();
// Takes the next mouse message of the icon as WM_TRAYICON (lParam: the mouse message kind,
// e.g. WM_LBUTTONUP); 0 when none is waiting.
int platformPeekTrayMessage(WindowMessage& msg);
// Closes the connection (at the end of the run).
void platformCloseTray();
