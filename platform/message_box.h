// Modal message boxes through SDL. Texts are UTF-8. When no box can be shown (no
// display, or SDL_VIDEODRIVER=offscreen/dummy) the title and text go to stderr and the
// result is the answer in ENGINE_MESSAGEBOX_ANSWER (a button id for every box, or a
// comma-separated list of ids answering the boxes in turn, 0 after its end) or else 0.
#pragma once

enum MessageBoxButtons { kButtonsOk, kButtonsYesNo, kButtonsYesNoCancel };
enum MessageBoxIcon { kIconInformation, kIconQuestion, kIconError };

// Returns the button id pressed: 1 OK, 2 Cancel, 6 Yes, 7 No; 0 when nothing was shown.
// Empty yesText/noText keep the standard texts.
int showMessageBox(const char* title, const char* text, MessageBoxButtons buttons, MessageBoxIcon icon,
                   const char* yesText = "", const char* noText = "");
// The window boxes are centred on (an SDL_Window*), or null.
void setMessageBoxParent(void* window);
