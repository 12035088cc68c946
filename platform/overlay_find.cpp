// The overlay's find dialog: a modeless window with the search text, "Match case", the
// direction and the two buttons. "Find Next" (or Enter) and closing post the dialog's
// message to its window with the flags word of the find record.
#include <imgui.h>

#include <cstring>

#include "platform/overlay_internal.h"

namespace {

// Flags of the find record the dialog sets; every other bit of the caller's word stays.
constexpr uint32_t kFindDown = 0x1, kFindMatchCase = 0x4, kFindNext = 0x8, kFindClosed = 0x40;

void notify(uint32_t event) {
  OverlayFind& f = g_overlay.find;
  f.flags = (f.flags & ~(kFindDown | kFindMatchCase | kFindNext | kFindClosed)) | event |
            (f.down ? kFindDown : 0) | (f.matchCase ? kFindMatchCase : 0);
  f.resultText = f.text;
  WindowMessage m;
  m.message = f.message;
  m.window = f.window;
  platformPostMessage(m);
}

}  // namespace

void overlayDrawFind() {
  OverlayFind& f = g_overlay.find;
  if (!f.open) return;
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Appearing,
                          ImVec2(0.5f, 0.5f));
  if (f.focusRequest) ImGui::SetNextWindowFocus();
  bool keepOpen = true;
  ImGui::Begin("Find", &keepOpen,
               ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  f.rect = OverlayRect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};

  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Find what");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(ImGui::GetFontSize() * 16);
  if (f.focusRequest) ImGui::SetKeyboardFocusHere();
  f.focusRequest = false;
  bool findNext = ImGui::InputText("##what", f.text, sizeof f.text, ImGuiInputTextFlags_EnterReturnsTrue);
  if (findNext) ImGui::SetKeyboardFocusHere(-1);  // Enter keeps the text field active
  const bool empty = f.text[0] == '\0';
  ImGui::SameLine();
  ImGui::BeginDisabled(empty);
  findNext |= ImGui::Button("Find Next");
  overlayRecordItem("Find Next");
  ImGui::EndDisabled();

  ImGui::Checkbox("Match case", &f.matchCase);
  overlayRecordItem("Match case");
  ImGui::SameLine();
  ImGui::RadioButton("Up", &f.down, 0);
  overlayRecordItem("Up");
  ImGui::SameLine();
  ImGui::RadioButton("Down", &f.down, 1);
  overlayRecordItem("Down");
  ImGui::SameLine();
  const bool cancel = ImGui::Button("Cancel");
  overlayRecordItem("Cancel");
  f.focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
  const bool escape = f.focused && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  ImGui::End();

  if (findNext && !empty) notify(kFindNext);
  if (cancel || escape || !keepOpen) {
    f.open = false;
    f.focused = false;
    f.rect = OverlayRect{};
    notify(kFindClosed);
  }
}

void overlayOpenFindDialog(void* window, uint32_t message, const std::string& text, uint32_t flags) {
  OverlayFind& f = g_overlay.find;
  f.focusRequest = true;
  overlayRequestRedraw();
  if (f.open) return;  // a second request only brings the open dialog forward
  f.open = true;
  f.window = window;
  f.message = message;
  f.flags = flags;
  f.down = (flags & kFindDown) ? 1 : 0;
  f.matchCase = (flags & kFindMatchCase) != 0;
  std::strncpy(f.text, text.c_str(), sizeof f.text - 1);
  f.text[sizeof f.text - 1] = '\0';
  overlayNoteText(text);
}

bool overlayFindDialogOpen() { return g_overlay.find.open; }

void overlayFindResult(uint32_t* flags, std::string* text) {
  *flags = g_overlay.find.flags;
  *text = g_overlay.find.resultText;
}
