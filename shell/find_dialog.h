// The find dialog the script opens with findText: a modeless dialog over the game whose
// notifications reach the script as id 263 of the input wait (with the flags word of the
// find record and the search text).
#pragma once
#include <cstdint>

struct FindReplaceRecord {
  uint32_t size;   // 40
  void* owner;     // g_hWnd
  uint32_t flags;  // 0x10001 at the start; the dialog adds 8 (find next), 0x40 (closed)
  char* findWhat;  // g_findText
  uint16_t findWhatLength;  // 80
};

extern uint32_t g_findMessage;  // the dialog's message kind (0 until the first findText)
extern FindReplaceRecord g_findReplace;
extern char g_findText[80];  // the last search text (code-page bytes), kept between dialogs
extern void* g_hFindDialog;  // non-null while the dialog is open

void cmd_findText(void* vm);
// Opens the dialog (or brings the open one forward).
void openFindDialog();
// The window procedure met the dialog's message: take its flags and text, note it for
// the input wait.
void takeFindNotification();
