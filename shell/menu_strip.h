// The Screen menu on the window: the strip shown near the top edge or by Alt, the popup
// of the two system items (Alt+Space), the button tooltip, and the messages the overlay
// takes before the window procedure.
#pragma once
#include <cstdint>

#include "platform/events.h"

// The menu may hide by itself: the bar is on ("WindowMenu") and not fixed to the window
// (full screen, or "MenuLock1" off).
bool menuMayAutoHide();
// Rebuilds the menu and shows the strip; hides it.
void showMenuStrip();
void hideMenuStrip();
// The strip as the window's own menu bar (window mode with the bar fixed): shown for good
// in the band above the picture; false takes it away again.
void attachMenuStrip(bool attached);
void showSystemMenu();
// The tooltip of g_tooltipTool goes onto the window (or away).
void refreshTooltip();
// The tooltip tool goes and its tooltip with it.
void deleteTooltipTool();
// Paints the window again while the overlay asks for it, carrying out an item chosen in
// the frame. Does nothing while nothing of the overlay is shown or changed.
void serviceOverlay();
