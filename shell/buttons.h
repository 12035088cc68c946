// Buttons: screen areas the input wait reports by id (enter, leave, click) and that the
// arrow keys move between. A sprite button takes its area, and optionally its shape, from
// a sprite; a rectangle button has a fixed area and is reached only by the arrow keys.
#pragma once
#include <cstdint>
#include <map>

constexpr int kButtonCount = 256;

struct Button {
  int32_t id;
  int32_t alphaThreshold;  // 0: the rectangle alone decides a hit
  int32_t storedValue;     // bits 8-11 of setBtn's flags, kept for the game
  int32_t directionKeys;   // bit 0 up, 1 down, 2 left, 3 right: keys the button takes itself
  int32_t sprite;          // 0..999, or -1 for a rectangle button
  int32_t left, top, right, bottom;  // game coordinates, right and bottom exclusive
  int32_t centreX, centreY;
  char tooltip[256];
};

extern Button g_buttons[kButtonCount];
// Sprite number -> button id; every rectangle button is entered under -1, so only the
// one defined last is live. Hit tests and navigation walk this map in key order.
extern std::map<int32_t, int32_t> g_buttonIds;

// The tooltip tool: the rectangle (client coordinates) over which the tooltip of the
// current button shows, and its text. The hover test adds, updates and deletes it; the
// in-engine tooltip draws it while the cursor rests inside.
struct TooltipTool {
  bool present;
  int32_t left, top, right, bottom;
  const char* text;
};
extern TooltipTool g_tooltipTool;

// Whether sprite n can serve as a button now: it has an object and no motion is about to
// remove it.
bool spriteAvailableForButton(int n);
// Recomputes the rectangle of the button bound to sprite n (after a move or resize).
void refreshSpriteButton(int n);
// Sprite n was deleted: the entry keyed n leaves the button id map.
void forgetSpriteButton(int n);
// Whether the cursor at game (x, y) hits button b (the hover test of the input wait).
bool buttonHit(const Button& b, int32_t x, int32_t y);
// The button under game (x, y): the first hit in key order, or -1.
int32_t buttonAt(int32_t x, int32_t y);
// The button the arrow key of this direction (1 up, 2 down, 4 left, 8 right) moves to;
// -1 when there is no current button and no candidate.
int32_t navigateButtons(int direction);

// The button commands.
void cmd_setBtn(void* vm);
void cmd_setBtnRect(void* vm);
void cmd_setBtnTool(void* vm);
void cmd_setBtnNow(void* vm);
void cmd_getBtn(void* vm);
void cmd_getBtnNow(void* vm);
void cmd_clearBtn(void* vm);
void cmd_eraseBtn(void* vm);

extern const char kMsgBadButtonId[];  // "ボタン番号が不正です"
