// The dialogs' controls: thin wrappers that place a control at 96-dpi coordinates scaled by
// the screen's DPI, bind it to an integer setting and run a callback when it is clicked,
// and the dialogs' window procedure that routes a click to its wrapper. The controls
// themselves are drawn by the platform's control dialog.
#pragma once
#include <string>
#include <vector>

#include "platform/control_dialog.h"
#include "platform/events.h"

extern double g_dpiScaleX, g_dpiScaleY;  // the screen's dpi / 96 (set by the first control made)
extern int g_dialogFont;                 // the dialog font's height in pixels (0: none made)
// Bit 0 rebuild the resolution list, bit 1 close the dialog, bit 2 start the settings tool.
extern int g_dialogResult;

using DialogCallback = void (*)(int value);

struct DialogPushButton {
  DialogCallback callback;
  int user;
};
struct DialogCheckBox {
  int* bound;
  int onValue, offValue;
  DialogCallback callback;
};
struct DialogRadioButton {
  int* bound;
  int value;
  DialogCallback callback;
};
// A chosen item goes into the text buffer and the int when they are set; the callback
// hears its index.
struct DialogComboBox {
  char* text;
  size_t textSize;
  int* bound;
  DialogCallback callback;
};
// A moved position p: change(p x step), then *bound = p x step + offset.
struct DialogTrackBar {
  int position;
  int step, offset;
  int* bound;
  DialogCallback change;
};

// The controls of the dialog being built, in the order made (the platform draws this list).
extern std::vector<DialogControl> g_dialogControls;

// 96-dpi value v on an axis with this scale, rounded.
int dialogScaled(int v, double scale);
// Each returns the control's index. Positions are 96-dpi client pixels; a control inside a
// group box is placed from the box's top-left (the group box's index, or -1 for none).
int makeDialogGroupBox(const std::string& text, int x, int y, int width, int height);
int makeDialogRadioButton(int group, const std::string& text, int x, int y, int* bound, int value,
                          DialogCallback callback);
int makeDialogCheckBox(int group, const std::string& text, int x, int y, int* bound, int onValue, int offValue,
                       DialogCallback callback);
int makeDialogPushButton(const std::string& text, int x, int y, int width, int height, DialogCallback callback,
                         int user);
// Width 0: 6 pixels per character; height 0: 12.
int makeDialogLabel(int group, const std::string& text, int x, int y, int width, int height);
// A combo box of width x height (96 dpi) with its items, `selected` chosen (-1 none);
// name only names it for the test hook.
int makeDialogComboBox(int group, const std::string& name, int x, int y, int width, int height,
                       const std::vector<std::string>& items, int selected, const DialogComboBox& wrapper);
// A track bar over low..high at `position`.
int makeDialogTrackBar(int group, const std::string& name, int x, int y, int width, int height, int low, int high,
                       int position, const DialogTrackBar& wrapper);
// While the cursor is over `control`, label `label` shows `description`.
void setDialogDescription(int control, const std::string& description, int label);
// Re-binds radio button `index` to another value (the resolution list after an aspect change).
void rebindDialogRadioButton(int index, int value);
// The checks as the bound settings are now.
void refreshDialogChecks();
// Forgets every control and wrapper (the dialog ended), and the font.
void clearDialogControls();

// WM_CLOSE: quit request and close; WM_DISPLAYCHANGE: rebuild the list; WM_COMMAND: the
// control of index wParam reacts (push buttons, then check boxes, radio buttons, combo
// boxes with the chosen item in lParam); WM_HSCROLL: the track bar of index wParam moved
// to lParam; WM_MOUSEMOVE: the cursor is over control wParam (its description shows).
intptr_t dialogWindowProc(const WindowMessage& msg);
// Hands what one step of the open dialog reported (platformControlDialogStep) and the
// control under the cursor to dialogWindowProc.
void dispatchDialogStep(ControlDialog* dialog, int event);
