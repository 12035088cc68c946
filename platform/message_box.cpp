// Modal message boxes in dialog windows of our own, with SDL's box and stderr as fallbacks.
#include "platform/message_box.h"

#include <SDL.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/control_dialog.h"
#include "platform/dialog_window.h"
#include "platform/events.h"
#include "platform/sdl_message_box.h"
#include "platform/ui_font.h"
#include "platform/window.h"

namespace {

SDL_Window* g_boxParent;
// Static initialisation runs on the main thread; boxes are only shown there.
const std::thread::id g_mainThread = std::this_thread::get_id();

// No one can see a box: a headless driver is asked for, or the video started headless
// because no display is reachable.
bool headless() { return platformVideoHeadless() || (platformInitVideo() && platformVideoHeadless()); }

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

// One button of a box: its id, its text and the keys that press it.
struct BoxButton {
  int id;
  std::string text;
  int keys;
};

std::vector<BoxButton> boxButtons(MessageBoxButtons buttons, const char* yesText, const char* noText) {
  const bool custom = yesText && noText && *yesText && *noText;
  const std::string yes = custom ? yesText : "Yes", no = custom ? noText : "No";
  switch (buttons) {
    case kButtonsYesNo:
      return {{6, yes, kDialogEnter}, {7, no, kDialogEscape}};
    case kButtonsYesNoCancel:
      return {{6, yes, kDialogEnter}, {7, no, 0}, {2, "Cancel", kDialogEscape}};
    case kButtonsOk:
    default:
      return {{1, "OK", kDialogEnter | kDialogEscape}};
  }
}

// What closing the box without a button stands for: the Escape button's answer.
int closeAnswer(const std::vector<BoxButton>& list) {
  for (const BoxButton& b : list)
    if (b.keys & kDialogEscape) return b.id;
  return list.back().id;
}

// SDL's own box, where a box of ours cannot be drawn; -1 when it cannot be shown either.
// It belongs to the dialog of ours it comes over, if any: a dialog kept above other windows
// would hide it otherwise.
int sdlBox(const char* title, const char* text, const std::vector<BoxButton>& list, MessageBoxIcon icon) {
  static bool localeSet = false;
  if (!localeSet) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    localeSet = true;
  }
  SDL_MessageBoxButtonData data[3];
  int count = 0;
  for (const BoxButton& b : list) {
    Uint32 flags = 0;
    if (b.keys & kDialogEnter) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (b.keys & kDialogEscape) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data[count++] = {flags, b.id, b.text.c_str()};
  }
  Uint32 flags = icon == kIconError ? SDL_MESSAGEBOX_ERROR
                 : icon == kIconQuestion ? SDL_MESSAGEBOX_WARNING
                                         : SDL_MESSAGEBOX_INFORMATION;
  SDL_Window* owner = topDialogWindow();
  SDL_MessageBoxData box = {flags, owner ? owner : g_boxParent, title, text, count, data, nullptr};
  const int answer = showSdlMessageBox(box, closeAnswer(list));
  if (answer >= 0) g_windowHooks.repaintMainWindow();
  return answer;
}

// The box as a dialog window of ours; -1 when it cannot be drawn.
int dialogBox(const char* title, const char* text, const std::vector<BoxButton>& list) {
  std::vector<std::string> texts;
  for (const BoxButton& b : list) texts.push_back(b.text);
  const MessageBoxLayout l = messageBoxLayout(text, texts);
  std::vector<DialogControl> controls(1 + list.size());
  DialogControl& label = controls[0];
  label.left = l.textLeft;
  label.top = l.textTop;
  label.width = l.textWidth;
  label.height = l.textHeight;
  label.text = text;
  const int rowLeft = l.width - l.textLeft - static_cast<int>(list.size()) * (l.buttonWidth + l.buttonGap) + l.buttonGap;
  for (size_t i = 0; i < list.size(); ++i) {
    DialogControl& c = controls[i + 1];
    c.kind = kControlPushButton;
    c.left = rowLeft + static_cast<int>(i) * (l.buttonWidth + l.buttonGap);
    c.top = l.buttonTop;
    c.width = l.buttonWidth;
    c.height = l.buttonHeight;
    c.text = list[i].text;
    c.keys = list[i].keys;
  }
  ControlDialog* dialog = platformOpenControlDialog(title, l.width, l.height, l.fontSize, true, controls, g_boxParent);
  if (dialog && !platformControlDialogShown(dialog)) {
    platformCloseControlDialog(dialog);
    dialog = nullptr;
  }
  if (!dialog) return -1;
  platformRaiseControlDialog(dialog);
  int answer = -1;
  while (answer < 0) {
    const int event = platformControlDialogStep(dialog);
    if (event == kDialogClosed) answer = closeAnswer(list);
    else if (event >= 1 && static_cast<size_t>(event) <= list.size()) answer = list[static_cast<size_t>(event) - 1].id;
  }
  platformCloseControlDialog(dialog);
  return answer;
}

}  // namespace

void setMessageBoxParent(void* window) { g_boxParent = static_cast<SDL_Window*>(window); }

MessageBoxLayout messageBoxLayout(const std::string& text, const std::vector<std::string>& buttons) {
  double dpiX = 1, dpiY = 1;
  platformDisplayDpiScale(&dpiX, &dpiY);
  const float scale = static_cast<float>(dpiY);
  const auto scaled = [scale](int pixels) { return static_cast<int>(static_cast<float>(pixels) * scale + 0.5f); };
  MessageBoxLayout l;
  l.fontSize = static_cast<float>(scaled(16));
  std::vector<std::string> texts{text};
  texts.insert(texts.end(), buttons.begin(), buttons.end());
  const std::vector<ImVec2> sizes = uiTextSizes(l.fontSize, texts);
  const int margin = scaled(16);
  l.textLeft = l.textTop = margin;
  // A pixel more than measured, so that the label never wraps a line of its own width.
  l.textWidth = static_cast<int>(sizes[0].x) + 1;
  l.textHeight = static_cast<int>(sizes[0].y);
  l.buttonWidth = scaled(80);
  for (size_t i = 1; i < sizes.size(); ++i) l.buttonWidth = std::max(l.buttonWidth, static_cast<int>(sizes[i].x) + scaled(24));
  l.buttonHeight = static_cast<int>(l.fontSize) + scaled(10);
  l.buttonGap = scaled(8);
  const int count = static_cast<int>(buttons.size());
  const int row = count * l.buttonWidth + (count - 1) * l.buttonGap;
  l.width = std::max({scaled(240), l.textWidth, row}) + 2 * margin;
  l.buttonTop = l.textTop + l.textHeight + margin;
  l.height = l.buttonTop + l.buttonHeight + margin;
  return l;
}

int showMessageBox(const char* title, const char* text, MessageBoxButtons buttons, MessageBoxIcon icon,
                   const char* yesText, const char* noText) {
  if (std::this_thread::get_id() != g_mainThread || std::getenv("ENGINE_MESSAGEBOX_ANSWER") || headless())
    return printed(title, text);
  const std::vector<BoxButton> list = boxButtons(buttons, yesText, noText);
  SDL_ShowCursor(SDL_ENABLE);  // the game may have hidden it
  // ENGINE_TEST_SDL_BOX=1: SDL's own box at once, as where a box of ours cannot be drawn.
  const char* sdlOnly = std::getenv("ENGINE_TEST_SDL_BOX");
  int answer = sdlOnly && std::strcmp(sdlOnly, "1") == 0 ? -1 : dialogBox(title, text, list);
  if (answer < 0) answer = sdlBox(title, text, list, icon);
  return answer < 0 ? printed(title, text) : answer;
}
