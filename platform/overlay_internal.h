// State shared by the overlay's units (platform/ only): the core (context, input, frame),
// the menus with the tooltip, and the find dialog.
#pragma once
#include <string>
#include <vector>

#include "platform/overlay.h"

struct OverlayRect {
  float left, top, right, bottom;
  bool contains(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct OverlayFind {
  bool open = false;
  bool focusRequest = false;  // focus the dialog and its text field in the next frame
  bool focused = false;       // it had the keyboard in the last frame
  void* window = nullptr;
  uint32_t message = 0;
  uint32_t flags = 0;
  char text[256] = {};  // UTF-8
  bool matchCase = false;
  int down = 1;
  std::string resultText;
  OverlayRect rect{};
};

struct OverlayState {
  bool stripShown = false;
  OverlayMenus menus;
  bool systemShown = false, systemOpenRequest = false;
  std::vector<OverlayItem> systemItems;
  int command = 0;
  bool commandSystem = false;
  std::string tooltip;
  OverlayRect tooltipRect{};
  OverlayFind find;
  // Input as the messages left it, in window coordinates: the client's plus the client
  // area's corner in the window (the picture's left, the band of the window's own menu bar).
  int clientLeft = 0, topInset = 0;
  float mouseX = -1, mouseY = -1;
  bool mouseDown[3] = {};
  bool mouseTaken = false;  // a press went to the overlay: its release does too
  bool keyTaken[256] = {};  // keys (virtual-key codes) whose press went to the overlay
  bool keyDown[256] = {};   // keys (virtual-key codes) down as the window's messages tell
  bool closeMenus = false;  // every open menu closes in the next frame
  // From the last frame.
  bool popupOpen = false;
  OverlayRect stripRect{};
  std::vector<std::pair<std::string, OverlayRect>> itemRects;
};

extern OverlayState g_overlay;

// The tooltip is shown: the cursor is inside its button (client coordinates).
bool overlayTooltipUnderMouse();

// The window wants painting again (something appeared, changed or went).
void overlayRequestRedraw();
// Adds the characters of a text to the font (the atlas is rebuilt before the next frame
// when one is new).
void overlayNoteText(const std::string& utf8);
// The item just drawn, for overlayItemRect.
void overlayRecordItem(const std::string& label);
// Draws the menu strip, the system popup and the tooltip (inside a frame).
void overlayDrawMenus();
// Draws the find dialog (inside a frame) and posts its notifications.
void overlayDrawFind();
// After each set-up of ImGui's OpenGL 3 renderer: its program is linked through the
// program cache (platform/gl_program_cache.h) from then on.
void overlayUseProgramCache();
