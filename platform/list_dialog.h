// A small modeless dialog window of its own (it runs before the main window exists): a
// one-column list with a heading and two buttons below it, drawn with Dear ImGui over
// OpenGL. Texts are UTF-8; sizes are client pixels.
#pragma once
#include <string>
#include <vector>

struct ListDialogLayout {
  int clientWidth, clientHeight;
  int listWidth, listHeight;      // at (0, 0)
  int buttonWidth, buttonHeight;  // both on the row below the list
  int okLeft, endLeft;
};

enum ListDialogEvent { kListDialogNothing, kListDialogOk, kListDialogEnd, kListDialogClosed };

struct ListDialog;  // opaque

// Null when the window cannot be made (platformLastError says why).
ListDialog* platformOpenListDialog(const char* title, const char* heading, const std::vector<std::string>& rows,
                                   const char* okText, const char* endText, const ListDialogLayout& layout,
                                   bool topmost);
// Takes the pending input (test events included), draws one frame and says what the
// player did. Sleeps 1 ms when nothing happened.
ListDialogEvent platformListDialogStep(ListDialog* dialog);
// The selected row, or -1.
int platformListDialogSelection(const ListDialog* dialog);
void platformListDialogClearSelection(ListDialog* dialog);
void platformCloseListDialog(ListDialog* dialog);
