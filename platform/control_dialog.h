// A dialog window of its own made of standard controls (group boxes, radio buttons, check
// boxes, push buttons, labels, combo boxes, track bars) drawn with Dear ImGui over OpenGL. The caller owns what the
// controls mean: it hands over the controls as they are now and hears which one was
// clicked. Texts are UTF-8; positions and sizes are client pixels.
#pragma once
#include <string>
#include <vector>

enum DialogControlKind {
  kControlGroupBox, kControlRadio, kControlCheckBox, kControlPushButton, kControlLabel, kControlComboBox,
  kControlTrackBar
};

struct DialogControl {
  DialogControlKind kind = kControlLabel;
  int left = 0, top = 0, width = 0, height = 0;
  std::string text;
  bool checked = false, enabled = true;
  std::string tooltip;  // shown while the cursor is over the control (empty: none)
  // Combo box: its items and the chosen one (-1 none). Track bar: the range and the
  // position. (Their text only names them for the test hook; it is not shown.)
  std::vector<std::string> items;
  int value = 0;
  int low = 0, high = 0;
  // Shown in the label of index descriptionLabel while the cursor is over the control (the
  // owner puts it there; -1 none).
  std::string description;
  int descriptionLabel = -1;
  // A push button: the keys that press it as a click does (kDialogEnter, kDialogEscape).
  int keys = 0;
};

enum DialogKeys { kDialogEnter = 1, kDialogEscape = 2 };

struct ControlDialog;  // opaque

// Whether a dialog can be shown at all: there is a display, or the test hook
// ENGINE_TEST_DIALOG=1 asks for the dialog on a headless run (it then takes the input of
// ENGINE_TEST_EVENTS). Without either a dialog would wait for nobody.
bool platformDialogCanShow();

// The screen's dots per inch over 96 on each axis (1.0 when the system does not say).
void platformDisplayDpiScale(double* x, double* y);

// Null when the window cannot be made (platformLastError says why). fontSize in pixels;
// the font holds the characters of the title and of these first controls. The dialog comes
// up centred on `over` (an SDL window larger than 320 x 240), else on the screen.
ControlDialog* platformOpenControlDialog(const char* title, int clientWidth, int clientHeight, float fontSize,
                                         bool topmost, const std::vector<DialogControl>& controls,
                                         void* over = nullptr);
// Brings the dialog to the front with the keyboard's focus.
void platformRaiseControlDialog(ControlDialog* dialog);
// The controls as they are now (replaces the previous list).
void platformSetDialogControls(ControlDialog* dialog, const std::vector<DialogControl>& controls);

enum { kDialogNothing = -1, kDialogClosed = -2, kDialogDisplayChanged = -3 };
// Takes the pending input (test events included) and draws one frame: the index of the
// control clicked (or pressed through its key), kDialogClosed when the window's close box was used (or the process is
// asked to quit), kDialogDisplayChanged when the displays changed (in a step without a
// click), else kDialogNothing. Sleeps 1 ms when nothing happened.
int platformControlDialogStep(ControlDialog* dialog);
void platformCloseControlDialog(ControlDialog* dialog);
// Whether the dialog is drawn: without a drawing context it runs unseen.
bool platformControlDialogShown(ControlDialog* dialog);
// The value of a combo box (the chosen item) or track bar (the position) as the player
// left it; 0 for other controls.
int platformDialogControlValue(ControlDialog* dialog, int index);
// The control under the cursor in the last frame (group boxes aside), -1 none.
int platformDialogHoveredControl(ControlDialog* dialog);

// The rectangle of the control labelled `label` in the last frame of the open dialog
// (test input); false when there is none.
bool platformDialogItemRect(const std::string& label, int* left, int* top, int* right, int* bottom);
