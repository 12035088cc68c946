// Modal message boxes. Texts are UTF-8. A box is a dialog window of the engine's own, drawn
// in the dialogs' font (SDL's box under X draws with the server's core fonts, which mostly
// hold no Japanese). When no box can be shown (no display, or SDL_VIDEODRIVER=offscreen/dummy)
// the title and text go to stderr and the result is the answer in ENGINE_MESSAGEBOX_ANSWER (a
// button id for every box, or a comma-separated list of ids answering the boxes in turn, 0
// after its end) or else 0. Where a box of ours cannot be drawn, SDL's own box stands in
// (ENGINE_TEST_SDL_BOX=1 asks for it at once, for tests of that path); the game's window
// is painted again under either wherever the box uncovers it.
#pragma once
#include <string>
#include <vector>

enum MessageBoxButtons { kButtonsOk, kButtonsYesNo, kButtonsYesNoCancel };
enum MessageBoxIcon { kIconInformation, kIconQuestion, kIconError };

// Returns the button id pressed: 1 OK, 2 Cancel, 6 Yes, 7 No; 0 when nothing was shown.
// Empty yesText/noText keep the standard texts. Enter presses the first button, Escape the
// last (OK in a box that has only OK); closing the box answers as Escape does.
int showMessageBox(const char* title, const char* text, MessageBoxButtons buttons, MessageBoxIcon icon,
                   const char* yesText = "", const char* noText = "");
// The window boxes are centred on (an SDL_Window*), or null.
void setMessageBoxParent(void* window);

// Where a box puts its parts, in client pixels, on the display as it is (video started).
struct MessageBoxLayout {
  float fontSize = 0;
  int width = 0, height = 0;
  int textLeft = 0, textTop = 0, textWidth = 0, textHeight = 0;
  int buttonTop = 0, buttonWidth = 0, buttonHeight = 0, buttonGap = 0;  // a row ending at the right margin
};
MessageBoxLayout messageBoxLayout(const std::string& text, const std::vector<std::string>& buttons);
