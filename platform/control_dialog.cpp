// The control dialog: group boxes, radio buttons, check boxes, push buttons and labels in
// a dialog window of its own.
#include "platform/control_dialog.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/dialog_window.h"
#include "platform/events.h"
#include "platform/keycodes.h"
#include "platform/window.h"

struct ControlDialog {
  DialogWindow frame;
  std::vector<DialogControl> controls;
  std::vector<std::pair<std::string, ImVec4>> rects;  // label, (left, top, right, bottom)
  bool displayChanged = false;  // not yet told
  int hovered = -1;
};

namespace {

ControlDialog* g_openDialog = nullptr;  // the one whose rectangles the test hook asks for

// A frame with a caption over its top edge, as a group box draws itself.
void drawGroupBox(const DialogControl& c, const ImVec2& origin) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float half = ImGui::GetFontSize() / 2;
  const ImVec2 a(origin.x + static_cast<float>(c.left), origin.y + static_cast<float>(c.top) + half);
  const ImVec2 b(origin.x + static_cast<float>(c.left + c.width), origin.y + static_cast<float>(c.top + c.height));
  draw->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_Border));
  const ImVec2 text(a.x + 8, a.y - half);
  const ImVec2 size = ImGui::CalcTextSize(c.text.c_str());
  draw->AddRectFilled(ImVec2(text.x - 2, text.y), ImVec2(text.x + size.x + 2, text.y + size.y),
                      ImGui::GetColorU32(ImGuiCol_WindowBg));
  draw->AddText(text, ImGui::GetColorU32(ImGuiCol_Text), c.text.c_str());
}

// A combo box: its list opens below it; true when another item was chosen. The items'
// rectangles go to the test hook under their texts.
bool drawComboBox(ControlDialog& d, DialogControl& c) {
  const int count = static_cast<int>(c.items.size());
  const char* shown = c.value >= 0 && c.value < count ? c.items[static_cast<size_t>(c.value)].c_str() : "";
  ImGui::SetNextItemWidth(static_cast<float>(c.width));
  if (!ImGui::BeginCombo("##combo", shown)) return false;
  bool changed = false;
  for (int i = 0; i < count; ++i) {
    ImGui::PushID(i);
    if (ImGui::Selectable(c.items[static_cast<size_t>(i)].c_str(), i == c.value) && i != c.value) {
      c.value = i;
      changed = true;
    }
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    d.rects.emplace_back(c.items[static_cast<size_t>(i)], ImVec4(a.x, a.y, b.x, b.y));
    ImGui::PopID();
  }
  ImGui::EndCombo();
  return changed;
}

// A track bar over its range; true when the position moved.
bool drawTrackBar(DialogControl& c) {
  ImGui::SetNextItemWidth(static_cast<float>(c.width));
  int position = c.value;
  if (!ImGui::SliderInt("##track", &position, c.low, c.high, "%d", ImGuiSliderFlags_AlwaysClamp)) return false;
  if (position == c.value) return false;
  c.value = position;
  return true;
}

// Draws one control; true when it was clicked (or, for a combo box or track bar, changed).
bool drawControl(ControlDialog& d, size_t index, const ImVec2& origin) {
  DialogControl& c = d.controls[index];
  if (c.kind == kControlGroupBox) {
    drawGroupBox(c, origin);
    return false;
  }
  ImGui::PushID(static_cast<int>(index));
  ImGui::SetCursorPos(ImVec2(static_cast<float>(c.left), static_cast<float>(c.top)));
  // Taken before drawing: an open combo list adds items of its own.
  const ImVec2 start = ImGui::GetCursorScreenPos();
  if (!c.enabled) ImGui::BeginDisabled();
  bool clicked = false;
  switch (c.kind) {
    case kControlComboBox:
      clicked = drawComboBox(d, c);
      break;
    case kControlTrackBar:
      clicked = drawTrackBar(c);
      break;
    case kControlRadio:
      clicked = ImGui::RadioButton(c.text.c_str(), c.checked);
      break;
    case kControlCheckBox: {
      bool checked = c.checked;
      clicked = ImGui::Checkbox(c.text.c_str(), &checked);
      break;
    }
    case kControlPushButton:
      clicked = ImGui::Button(c.text.c_str(), ImVec2(static_cast<float>(c.width), static_cast<float>(c.height)));
      break;
    default:
      ImGui::PushTextWrapPos(static_cast<float>(c.left + c.width));
      ImGui::TextUnformatted(c.text.c_str());
      ImGui::PopTextWrapPos();
      break;
  }
  if (!c.enabled) ImGui::EndDisabled();
  if (!c.tooltip.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", c.tooltip.c_str());
  ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  if (c.kind == kControlComboBox) {
    a = start;
    b = ImVec2(start.x + static_cast<float>(c.width), start.y + ImGui::GetFrameHeight());
  }
  d.rects.emplace_back(c.text, ImVec4(a.x, a.y, b.x, b.y));
  if (ImGui::IsMouseHoveringRect(a, b, false)) d.hovered = static_cast<int>(index);
  ImGui::PopID();
  return clicked && c.enabled;
}

int drawFrame(ControlDialog& d) {
  beginDialogFrame(d.frame);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2, 1));
  int clicked = kDialogNothing;
  const ImVec2 origin = ImGui::GetWindowPos();
  d.rects.clear();
  d.hovered = -1;
  for (size_t i = 0; i < d.controls.size(); ++i)
    if (drawControl(d, i, origin)) clicked = static_cast<int>(i);
  ImGui::PopStyleVar();
  endDialogFrame(d.frame);
  return clicked;
}

// The enabled push button that the virtual key `key` presses, or kDialogNothing.
int buttonOfKey(const ControlDialog& d, uint32_t key) {
  const int bit = key == VK_RETURN ? kDialogEnter : key == VK_ESCAPE ? kDialogEscape : 0;
  for (size_t i = 0; bit != 0 && i < d.controls.size(); ++i) {
    const DialogControl& c = d.controls[i];
    if (c.kind == kControlPushButton && c.enabled && (c.keys & bit)) return static_cast<int>(i);
  }
  return kDialogNothing;
}

}  // namespace

bool platformDialogCanShow() {
  const char* hook = std::getenv("ENGINE_TEST_DIALOG");
  const bool testHook = hook && std::strcmp(hook, "1") == 0;
  if (platformVideoHeadless() && !testHook) return false;
  // Without a display the video started headless all the same.
  return platformInitVideo() && (testHook || !platformVideoHeadless());
}

void platformDisplayDpiScale(double* x, double* y) {
  *x = *y = 1.0;
  float h = 0, v = 0;
  if (!platformInitVideo() || SDL_GetDisplayDPI(0, nullptr, &h, &v) != 0) return;
  if (h > 0) *x = h / 96.0;
  if (v > 0) *y = v / 96.0;
}

ControlDialog* platformOpenControlDialog(const char* title, int clientWidth, int clientHeight, float fontSize,
                                         bool topmost, const std::vector<DialogControl>& controls, void* over) {
  std::vector<std::string> texts;
  for (const DialogControl& c : controls) {
    texts.push_back(c.text);
    texts.push_back(c.tooltip);
    texts.push_back(c.description);
    texts.insert(texts.end(), c.items.begin(), c.items.end());
  }
  auto* d = new ControlDialog;
  if (!openDialogWindow(d->frame, title, clientWidth, clientHeight, topmost, fontSize, texts,
                        static_cast<SDL_Window*>(over))) {
    delete d;
    return nullptr;
  }
  d->controls = controls;
  g_openDialog = d;
  // Two frames before any input: ImGui finds what lies under the mouse from the windows
  // of the frame before, so a click in the very first frame would miss.
  drawFrame(*d);
  drawFrame(*d);
  return d;
}

void platformRaiseControlDialog(ControlDialog* d) { SDL_RaiseWindow(d->frame.window); }

void platformSetDialogControls(ControlDialog* d, const std::vector<DialogControl>& controls) {
  d->controls = controls;
}

int platformControlDialogStep(ControlDialog* d) {
  bool any = false;
  uint32_t key = 0;
  if (!feedDialogMessages(d->frame, &any, &d->displayChanged, &key)) return kDialogClosed;
  int clicked = drawFrame(*d);
  if (clicked == kDialogNothing) clicked = buttonOfKey(*d, key);
  if (clicked == kDialogNothing && d->displayChanged) {
    d->displayChanged = false;
    return kDialogDisplayChanged;
  }
  if (!any && clicked == kDialogNothing) SDL_Delay(1);
  return clicked;
}

void platformCloseControlDialog(ControlDialog* d) {
  if (!d) return;
  if (g_openDialog == d) g_openDialog = nullptr;
  closeDialogWindow(d->frame);
  delete d;
}

bool platformControlDialogShown(ControlDialog* d) { return d && d->frame.rendererReady; }

int platformDialogControlValue(ControlDialog* d, int index) {
  if (!d || index < 0 || static_cast<size_t>(index) >= d->controls.size()) return 0;
  const DialogControl& c = d->controls[static_cast<size_t>(index)];
  return c.kind == kControlComboBox || c.kind == kControlTrackBar ? c.value : 0;
}

int platformDialogHoveredControl(ControlDialog* d) { return d ? d->hovered : -1; }

bool platformDialogItemRect(const std::string& label, int* left, int* top, int* right, int* bottom) {
  if (!g_openDialog) return false;
  for (const auto& [text, r] : g_openDialog->rects) {
    if (text != label) continue;
    *left = static_cast<int>(r.x), *top = static_cast<int>(r.y);
    *right = static_cast<int>(r.z), *bottom = static_cast<int>(r.w);
    return true;
  }
  return false;
}
