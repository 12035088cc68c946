// What is drawn over the game inside the main window with Dear ImGui: the menu strip with
// its popups, the system-menu popup (Alt+Space), the button tooltip and the find dialog.
// It is painted into the window after the picture and before the swap, so it never
// reaches the canvas (nor screenshots); with nothing shown no ImGui frame is made at all.
// Texts are UTF-8; positions are client coordinates of the main window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/events.h"

enum OverlayItemKind : uint8_t { kOverlayPlain, kOverlayRadio, kOverlaySeparator, kOverlaySubmenu, kOverlayRight };

struct OverlayItem {
  int id;  // the command id; for a submenu the index of its menu
  OverlayItemKind kind;
  bool checked, enabled;
  std::string label;
};
// Menu 0 is the bar; a submenu item names another menu by its index.
using OverlayMenus = std::vector<std::vector<OverlayItem>>;

// The strip's height in pixels: the menu height of a window's own menu bar.
constexpr int kOverlayMenuHeight = 20;

// The strip at the top of the window holding the bar: over the picture, or in the band
// the window keeps for its own menu bar (platformSetWindowTopInset).
void overlayShowMenuStrip(const OverlayMenus& menus);
void overlayHideMenuStrip();
bool overlayMenuStripShown();
// The system items as a popup at the top-left corner, open at once (Alt+Space opens it:
// the releases of those keys, if still down, are the popup's).
void overlayShowSystemMenu(const std::vector<OverlayItem>& items);
// The id the player chose since the last call (0 none); *system tells the system popup.
int overlayTakeCommand(bool* system);

// The tooltip of the button under the cursor (empty text: none).
void overlaySetTooltip(const std::string& text, int left, int top, int right, int bottom);

// The modeless find dialog: "Find what" (text), "Match case", Up/Down, "Find Next",
// "Cancel". Its notifications are posted to `window` as messages of kind `message`; the
// flags word and the text are read with overlayFindResult. Opening it while it is open
// focuses it.
void overlayOpenFindDialog(void* window, uint32_t message, const std::string& text, uint32_t flags);
bool overlayFindDialogOpen();
void overlayFindResult(uint32_t* flags, std::string* text);

// Takes a window message meant for the main window: true when the overlay used it (the
// pointer is over one of its windows, a popup is open, or the keys go to it). A key's
// repeats and release go where its press went.
bool overlayFeed(const WindowMessage& msg);
// Whether the keys go to the overlay: a menu is open (as a desktop menu, it takes them:
// arrows and Return choose, Escape closes one level, Alt or F10 all), or the find dialog
// has the keyboard.
bool overlayHasKeys();
// Whether the overlay changed since the last frame and wants the window painted again.
bool overlayTakeRedraw();
// Whether anything is shown (a frame is drawn only then).
bool overlayVisible();
// Paints one frame over the window's current picture (drawable width x height); the GL
// driver calls it before the swap. Does nothing when nothing is shown.
void overlayPaint(void* window, int width, int height);
// Readies the next overlayPaint in time that would otherwise be slept (the frame limiter's
// wait): the renderer, the font atlas, the program and font texture, and at the first call
// in a GL context the driver's drawing code for the overlay's state (one draw over a pixel
// of `window` that the next frame's picture covers). Does nothing when nothing is shown
// or all is ready.
void overlayPrepare(void* window);
// Instead of overlayPaint for a frame shown without the overlay (the window's first, shown
// as soon as a bare window's): asks for another frame when something is to be shown.
void overlaySkipFrame();
// The GL context goes away: the renderer's objects go with it.
void overlayContextLost();
// The rectangle of the item with this label in the last frame (test input); false when none.
bool overlayItemRect(const std::string& label, int* left, int* top, int* right, int* bottom);
