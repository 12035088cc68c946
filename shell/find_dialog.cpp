// findText and the find record the dialog fills.
#include "shell/find_dialog.h"

#include <cstring>
#include <string>

#include "graphics/present.h"
#include "platform/overlay.h"
#include "runtime/dbcs.h"
#include "script/script.h"
#include "shell/main_window.h"

uint32_t g_findMessage = 0;
FindReplaceRecord g_findReplace;
char g_findText[80];
void* g_hFindDialog = nullptr;

namespace {

// The message kind the dialog posts: one of the registered kinds, above every WM_ kind.
constexpr uint32_t kFindMessageKind = 0xC000;

// Cuts code-page text to fit the search buffer without splitting a double-byte character.
void storeFindText(const std::string& sjis) {
  size_t end = 0;
  while (end < sjis.size()) {
    const size_t step = isLeadByte(sjis[end]) ? 2 : 1;
    if (end + step > sizeof g_findText - 1) break;
    end += step;
  }
  std::memcpy(g_findText, sjis.data(), end);
  g_findText[end] = '\0';
}

}  // namespace

void openFindDialog() {
  g_findMessage = kFindMessageKind;
  g_findReplace = FindReplaceRecord{40, g_hWnd, 0x10001, g_findText, sizeof g_findText};
  overlayOpenFindDialog(g_hWnd, g_findMessage, cp932ToUtf8(g_findText), g_findReplace.flags);
  g_hFindDialog = &g_findReplace;
  // Two frames before any input: the text field takes the keyboard in the second.
  if (g_hWnd) {
    g_pPresent(0, 0, 0, 0);
    g_pPresent(0, 0, 0, 0);
  }
}

void takeFindNotification() {
  uint32_t flags = 0;
  std::string text;
  overlayFindResult(&flags, &text);
  g_findReplace.flags = flags;
  storeFindText(utf8ToCp932(text));
  g_findPending = 1;
}

void cmd_findText(void*) {
  setCommandName("findText");
  openFindDialog();
}
