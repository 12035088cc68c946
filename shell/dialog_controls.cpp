// The dialogs' control wrappers and window procedure.
#include "shell/dialog_controls.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>
#include <cstring>

#include "script/script.h"

// Both stay 0 until ensureDpi fills them from the platform on the first control made.
double g_dpiScaleX = 0, g_dpiScaleY = 0;
int g_dialogFont = 0;
int g_dialogResult = 0;
// A control's index is its position here, and the wrapper maps below are keyed by the same index,
// so these must be cleared together.
std::vector<DialogControl> g_dialogControls;

namespace {

// Each make function registers its control in exactly one of these maps. dialogWindowProc searches
// them in this order.
boost::unordered_flat_map<int, DialogPushButton> g_pushButtons;
boost::unordered_flat_map<int, DialogCheckBox> g_checkBoxes;
boost::unordered_flat_map<int, DialogRadioButton> g_radioButtons;
boost::unordered_flat_map<int, DialogComboBox> g_comboBoxes;
boost::unordered_flat_map<int, DialogTrackBar> g_trackBars;

// The scale is read once and then cached. If the platform leaves either value non-positive, it is
// asked again on the next control.
void ensureDpi() {
  if (g_dpiScaleX > 0 && g_dpiScaleY > 0) return;
  platformDisplayDpiScale(&g_dpiScaleX, &g_dpiScaleY);
}

// Only the position is scaled here; callers pass width and height already scaled. A group index
// outside the list, such as -1, places the control from the client origin. Example: at scale 1.5,
// x = 10 inside a box whose left is 30 gives 15 + 30 = 45.
int add(DialogControlKind kind, int group, const std::string& text, int x, int y, int width, int height) {
  ensureDpi();
  if (group >= 0 && static_cast<size_t>(group) < g_dialogControls.size()) {
    // Inside a group box: placed from its top-left (already scaled).
    const DialogControl& box = g_dialogControls[static_cast<size_t>(group)];
    x = dialogScaled(x, g_dpiScaleX) + box.left;
    y = dialogScaled(y, g_dpiScaleY) + box.top;
  } else {
    x = dialogScaled(x, g_dpiScaleX);
    y = dialogScaled(y, g_dpiScaleY);
  }
  DialogControl c;
  c.kind = kind;
  c.left = x;
  c.top = y;
  c.width = width;
  c.height = height;
  c.text = text;
  g_dialogControls.push_back(c);
  return static_cast<int>(g_dialogControls.size()) - 1;
}

// A control of width x height at 96 dpi.
int addSized(DialogControlKind kind, int group, const std::string& text, int x, int y, int width, int height) {
  ensureDpi();
  return add(kind, group, text, x, y, dialogScaled(width, g_dpiScaleX), dialogScaled(height, g_dpiScaleY));
}

// Radio buttons and check boxes: a box and 6 pixels per character, one line tall.
int choiceWidth(const std::string& text) {
  // Example at scale 1.0: "Fullscreen" (10 characters) is 6 × 10 + 18 = 78 pixels wide.
  return dialogScaled(6, g_dpiScaleX) * static_cast<int>(text.size()) + dialogScaled(18, g_dpiScaleX);
}

}  // namespace

// Adding 0.5 before truncating rounds positive values to nearest: 13 at scale 1.5 is 19.5, which
// becomes 20.
int dialogScaled(int v, double scale) { return static_cast<int>(v * scale + 0.5); }

int makeDialogGroupBox(const std::string& text, int x, int y, int width, int height) {
  ensureDpi();
  // Group boxes always use group -1, so they are placed from the client origin.
  return add(kControlGroupBox, -1, text, x, y, dialogScaled(width, g_dpiScaleX), dialogScaled(height, g_dpiScaleY));
}

int makeDialogRadioButton(int group, const std::string& text, int x, int y, int* bound, int value,
                          DialogCallback callback) {
  ensureDpi();
  const int index = add(kControlRadio, group, text, x, y, choiceWidth(text), dialogScaled(12, g_dpiScaleY));
  g_radioButtons[index] = DialogRadioButton{bound, value, callback};
  // The initial check mirrors the bound int; with a null bound the control starts unchecked.
  g_dialogControls[static_cast<size_t>(index)].checked = bound && *bound == value;
  return index;
}

int makeDialogCheckBox(int group, const std::string& text, int x, int y, int* bound, int onValue, int offValue,
                       DialogCallback callback) {
  ensureDpi();
  const int index = add(kControlCheckBox, group, text, x, y, choiceWidth(text), dialogScaled(12, g_dpiScaleY));
  g_checkBoxes[index] = DialogCheckBox{bound, onValue, offValue, callback};
  g_dialogControls[static_cast<size_t>(index)].checked = bound && *bound == onValue;
  return index;
}

int makeDialogPushButton(const std::string& text, int x, int y, int width, int height, DialogCallback callback,
                         int user) {
  const int index = addSized(kControlPushButton, -1, text, x, y, width, height);
  g_pushButtons[index] = DialogPushButton{callback, user};
  return index;
}

int makeDialogLabel(int group, const std::string& text, int x, int y, int width, int height) {
  ensureDpi();
  // Width 0 sizes the label at 6 scaled pixels per character; height 0 means 12 before scaling.
  const int w = width ? dialogScaled(width, g_dpiScaleX)
                      : dialogScaled(6, g_dpiScaleX) * static_cast<int>(text.size());
  return add(kControlLabel, group, text, x, y, w, dialogScaled(height ? height : 12, g_dpiScaleY));
}

int makeDialogComboBox(int group, const std::string& name, int x, int y, int width, int height,
                       const std::vector<std::string>& items, int selected, const DialogComboBox& wrapper) {
  // The selected index is stored only as the control's value. The wrapper's text buffer and bound
  // int are not written until an item is chosen.
  const int index = addSized(kControlComboBox, group, name, x, y, width, height);
  DialogControl& c = g_dialogControls[static_cast<size_t>(index)];
  c.items = items;
  c.value = selected;
  g_comboBoxes[index] = wrapper;
  return index;
}

int makeDialogTrackBar(int group, const std::string& name, int x, int y, int width, int height, int low, int high,
                       int position, const DialogTrackBar& wrapper) {
  const int index = addSized(kControlTrackBar, group, name, x, y, width, height);
  DialogControl& c = g_dialogControls[static_cast<size_t>(index)];
  c.low = low;
  c.high = high;
  c.value = position;
  g_trackBars[index] = wrapper;
  // The wrapper's position starts at `position`, so moveTrackBar ignores a move that ends where
  // the bar began.
  g_trackBars[index].position = position;
  return index;
}

void setDialogDescription(int control, const std::string& description, int label) {
  // An out-of-range control is ignored; the label index is checked only later, by showDescription.
  if (control < 0 || static_cast<size_t>(control) >= g_dialogControls.size()) return;
  g_dialogControls[static_cast<size_t>(control)].description = description;
  g_dialogControls[static_cast<size_t>(control)].descriptionLabel = label;
}

void rebindDialogRadioButton(int index, int value) {
  const auto it = g_radioButtons.find(index);
  // An unknown index is ignored. The check marks follow only at the next refreshDialogChecks.
  if (it != g_radioButtons.end()) it->second.value = value;
}

// Radio buttons sharing one bound int end with only the one whose value matches it checked.
void refreshDialogChecks() {
  for (const auto& [index, radio] : g_radioButtons)
    g_dialogControls[static_cast<size_t>(index)].checked = radio.bound && *radio.bound == radio.value;
  for (const auto& [index, box] : g_checkBoxes)
    g_dialogControls[static_cast<size_t>(index)].checked = box.bound && *box.bound == box.onValue;
}

// The DPI scales and g_dialogResult are kept; only the controls, their wrappers and the font go.
void clearDialogControls() {
  g_dialogControls.clear();
  g_pushButtons.clear();
  g_checkBoxes.clear();
  g_radioButtons.clear();
  g_comboBoxes.clear();
  g_trackBars.clear();
  g_dialogFont = 0;
}

namespace {

DialogControl* controlAt(int index) {
  return index >= 0 && static_cast<size_t>(index) < g_dialogControls.size()
             ? &g_dialogControls[static_cast<size_t>(index)]
             : nullptr;
}

void chooseComboItem(int index, const DialogComboBox& combo, int item) {
  DialogControl& c = *controlAt(index);
  // An item outside the list changes nothing: not the value, the text, the bound int or the
  // callback.
  if (item < 0 || static_cast<size_t>(item) >= c.items.size()) return;
  c.value = item;
  if (combo.text && combo.textSize > 0) {
    const std::string& text = c.items[static_cast<size_t>(item)];
    // At most textSize − 1 bytes are copied, then a terminator. Example: textSize 8 with
    // "1920x1080" stores "1920x10".
    const size_t n = std::min(text.size(), combo.textSize - 1);
    std::memcpy(combo.text, text.data(), n);
    combo.text[n] = 0;
  }
  if (combo.bound) *combo.bound = item;
  if (combo.callback) combo.callback(item);
}

void moveTrackBar(int index, DialogTrackBar& track, int position) {
  // The control's value always follows the platform, but the callback and bound int react only to
  // a new position. Example: step 10, offset 5, position 3 gives change(30) and *bound = 35.
  controlAt(index)->value = position;
  if (position == track.position) return;
  track.position = position;
  if (track.change) track.change(position * track.step);
  if (track.bound) *track.bound = position * track.step + track.offset;
}

void showDescription(int index) {
  const DialogControl* c = controlAt(index);
  if (!c || c->description.empty()) return;
  DialogControl* label = controlAt(c->descriptionLabel);
  // The label's text is replaced only when it differs, so hovering over the same control again
  // leaves it unchanged.
  if (label && label->text != c->description) label->text = c->description;
}

}  // namespace

// An event is kDialogClosed, kDialogDisplayChanged or a control index. lParam carries the
// platform's value for that control: the chosen item or the track position. Anything else leaves
// msg unsent.
void dispatchDialogStep(ControlDialog* dialog, int event) {
  WindowMessage msg;
  if (event == kDialogClosed) {
    msg.message = WM_CLOSE;
  } else if (event == kDialogDisplayChanged) {
    msg.message = WM_DISPLAYCHANGE;
  } else if (const DialogControl* c = controlAt(event)) {
    msg.message = c->kind == kControlTrackBar ? WM_HSCROLL : WM_COMMAND;
    msg.wParam = static_cast<uint32_t>(event);
    msg.lParam = static_cast<uint32_t>(platformDialogControlValue(dialog, event));
  }
  if (msg.message != WM_NULL) dialogWindowProc(msg);
  // The hovered control is reported on every step, whether or not an event came, so descriptions
  // follow the cursor.
  const int hovered = platformDialogHoveredControl(dialog);
  if (hovered >= 0) {
    WindowMessage move;
    move.message = WM_MOUSEMOVE;
    move.wParam = static_cast<uint32_t>(hovered);
    dialogWindowProc(move);
  }
}

intptr_t dialogWindowProc(const WindowMessage& msg) {
  switch (msg.message) {
    case WM_CLOSE:
      // Bit 1 of g_dialogResult closes the dialog; the quit request is raised as well.
      g_quitRequest = 1;
      g_dialogResult = 2;
      return 0;
    case WM_DISPLAYCHANGE:
      // Bit 0 asks for the resolution list to be rebuilt.
      g_dialogResult = 1;
      return 0;
    case WM_COMMAND: {
      const int index = static_cast<int>(msg.wParam);
      if (const auto push = g_pushButtons.find(index); push != g_pushButtons.end()) {
        if (push->second.callback) push->second.callback(push->second.user);
      } else if (const auto box = g_checkBoxes.find(index); box != g_checkBoxes.end()) {
        DialogCheckBox& c = box->second;
        // The check box toggles: any value other than onValue becomes onValue. Example: on 1, off
        // 0 and *bound 5 give 1.
        if (c.bound) *c.bound = *c.bound == c.onValue ? c.offValue : c.onValue;
        // The callback hears the new bound value, or 0 when there is no bound int.
        if (c.callback) c.callback(c.bound ? *c.bound : 0);
      } else if (const auto radio = g_radioButtons.find(index); radio != g_radioButtons.end()) {
        DialogRadioButton& r = radio->second;
        if (r.bound) *r.bound = r.value;
        if (r.callback) r.callback(r.value);
      } else if (const auto combo = g_comboBoxes.find(index); combo != g_comboBoxes.end()) {
        chooseComboItem(index, combo->second, static_cast<int>(msg.lParam));
      }
      // After any command every check is re-read from its bound int. A radio click therefore
      // unchecks the others sharing that int, and a callback that changed a setting is reflected
      // too.
      refreshDialogChecks();
      return 0;
    }
    case WM_HSCROLL:
      // A scroll from a control with no track-bar wrapper is ignored.
      if (const auto track = g_trackBars.find(static_cast<int>(msg.wParam)); track != g_trackBars.end())
        moveTrackBar(static_cast<int>(msg.wParam), track->second, static_cast<int>(msg.lParam));
      return 0;
    case WM_MOUSEMOVE:
      showDescription(static_cast<int>(msg.wParam));
      return 0;
    default:
      return 0;
  }
}
