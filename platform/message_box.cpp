// Modal message boxes through SDL, with a stderr fallback for runs without a display.
#include "platform/message_box.h"

#include <SDL.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

SDL_Window* g_boxParent;
// Static initialisation runs on the main thread; boxes are only shown there.
const std::thread::id g_mainThread = std::this_thread::get_id();

bool headless() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// ENGINE_MESSAGEBOX_ANSWER: one button id answers every box; a comma-separated list
// answers the boxes in turn, and the boxes after its end get 0 (nothing shown).
int scriptedAnswer() {
  static std::string list;  // the list being answered from; a new list starts again
  static size_t next = 0;
  const char* answer = std::getenv("ENGINE_MESSAGEBOX_ANSWER");
  if (!answer) return 0;
  if (!std::strchr(answer, ',')) return std::atoi(answer);
  if (list != answer) {
    list = answer;
    next = 0;
  }
  const char* p = answer;
  for (size_t i = 0; i < next && p; ++i) {
    p = std::strchr(p, ',');
    if (p) ++p;
  }
  if (!p) return 0;
  ++next;
  return std::atoi(p);
}

int printed(const char* title, const char* text) {
  std::fprintf(stderr, "%s: %s\n", title, text);
  std::fflush(stderr);
  return scriptedAnswer();
}

}  // namespace

void setMessageBoxParent(void* window) { g_boxParent = static_cast<SDL_Window*>(window); }

int showMessageBox(const char* title, const char* text, MessageBoxButtons buttons, MessageBoxIcon icon,
                   const char* yesText, const char* noText) {
  if (std::this_thread::get_id() != g_mainThread || headless() || std::getenv("ENGINE_MESSAGEBOX_ANSWER"))
    return printed(title, text);

  static bool localeSet = false;
  if (!localeSet) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    localeSet = true;
  }
  bool custom = yesText && noText && *yesText && *noText;
  SDL_MessageBoxButtonData data[3];
  int count = 0;
  switch (buttons) {
    case kButtonsOk:
      data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"};
      break;
    case kButtonsYesNo:
      data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 6, custom ? yesText : "Yes"};
      data[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 7, custom ? noText : "No"};
      break;
    case kButtonsYesNoCancel:
      data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 6, custom ? yesText : "Yes"};
      data[count++] = {0, 7, custom ? noText : "No"};
      data[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Cancel"};
      break;
  }
  Uint32 flags = icon == kIconError ? SDL_MESSAGEBOX_ERROR
                 : icon == kIconQuestion ? SDL_MESSAGEBOX_WARNING
                                         : SDL_MESSAGEBOX_INFORMATION;
  SDL_MessageBoxData box = {flags, g_boxParent, title, text, count, data, nullptr};
  SDL_ShowCursor(SDL_ENABLE);  // the game may have hidden it
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return printed(title, text);
  if (pressed < 0) {
    // Closed without a button: what the close box stands for.
    return buttons == kButtonsYesNoCancel ? 2 : buttons == kButtonsYesNo ? 7 : 1;
  }
  return pressed;
}
