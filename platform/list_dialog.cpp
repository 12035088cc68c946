// The list dialog: a one-column list with its heading and two buttons in a dialog window
// of its own.
#include "platform/list_dialog.h"

#include "platform/dialog_window.h"

// The texts are held as copies so that their c_str pointers stay valid through every frame.
// selected is -1 while no row is chosen.
struct ListDialog {
  DialogWindow frame;
  std::string heading, okText, endText;
  std::vector<std::string> rows;
  ListDialogLayout layout{};
  int selected = -1;
};

namespace {

ListDialogEvent drawFrame(ListDialog& d) {
  beginDialogFrame(d.frame);
  ListDialogEvent event = kListDialogNothing;
  const ImVec2 listSize(static_cast<float>(d.layout.listWidth), static_cast<float>(d.layout.listHeight));
  // The table scrolls inside listSize. Freezing one row keeps the heading in view while the rows
  // scroll.
  if (ImGui::BeginTable("##list", 1, ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg,
                        listSize)) {
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn(d.heading.c_str());
    ImGui::TableHeadersRow();
    for (size_t i = 0; i < d.rows.size(); ++i) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      // The row index is pushed as the ID, so rows with the same text still act as separate
      // selectables.
      ImGui::PushID(static_cast<int>(i));
      // A click selects its row and keeps it selected across frames until the caller clears it. It
      // raises no event of its own.
      if (ImGui::Selectable(d.rows[i].c_str(), d.selected == static_cast<int>(i), ImGuiSelectableFlags_SpanAllColumns))
        d.selected = static_cast<int>(i);
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  const ImVec2 buttonSize(static_cast<float>(d.layout.buttonWidth), static_cast<float>(d.layout.buttonHeight));
  // Both buttons sit at the list's height, on the row just below it.
  ImGui::SetCursorPos(ImVec2(static_cast<float>(d.layout.okLeft), static_cast<float>(d.layout.listHeight)));
  if (ImGui::Button(d.okText.c_str(), buttonSize)) event = kListDialogOk;
  ImGui::SetCursorPos(ImVec2(static_cast<float>(d.layout.endLeft), static_cast<float>(d.layout.listHeight)));
  if (ImGui::Button(d.endText.c_str(), buttonSize)) event = kListDialogEnd;
  endDialogFrame(d.frame);
  return event;
}

}  // namespace

ListDialog* platformOpenListDialog(const char* title, const char* heading, const std::vector<std::string>& rows,
                                   const char* okText, const char* endText, const ListDialogLayout& layout,
                                   bool topmost) {
  // Every text the dialog shows, rows included, goes to openDialogWindow together with the client
  // size.
  std::vector<std::string> texts{heading, okText, endText};
  texts.insert(texts.end(), rows.begin(), rows.end());
  auto* d = new ListDialog;
  if (!openDialogWindow(d->frame, title, layout.clientWidth, layout.clientHeight, topmost, 14.0f, texts)) {
    // When the window fails, the half-built dialog is freed here, so the caller only ever sees
    // null.
    delete d;
    return nullptr;
  }
  d->heading = heading;
  d->okText = okText;
  d->endText = endText;
  d->rows = rows;
  d->layout = layout;
  // Two frames before any input: ImGui finds what lies under the mouse from the windows
  // of the frame before, so a click in the very first frame would miss.
  drawFrame(*d);
  drawFrame(*d);
  return d;
}

ListDialogEvent platformListDialogStep(ListDialog* d) {
  bool any = false;
  // Messages are fed before drawing. When the window is closed, no frame is drawn.
  if (!feedDialogMessages(d->frame, &any)) return kListDialogClosed;
  const ListDialogEvent event = drawFrame(*d);
  // Sleeping only on an idle step keeps a polling loop from spinning, while input and clicks are
  // answered without delay.
  if (!any && event == kListDialogNothing) SDL_Delay(1);
  return event;
}

int platformListDialogSelection(const ListDialog* d) { return d->selected; }

void platformListDialogClearSelection(ListDialog* d) { d->selected = -1; }

// A null dialog is accepted, so a failed open can be closed without a check.
void platformCloseListDialog(ListDialog* d) {
  if (!d) return;
  closeDialogWindow(d->frame);
  delete d;
}
