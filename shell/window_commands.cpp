// setWindowAlpha, setWindowVisible, setWindowText, setReCode (see window_commands.h).
#include "shell/window_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "settings/settings.h"
#include "platform/window.h"
#include "runtime/dbcs.h"
#include "script/script.h"
#include "shell/main_window.h"
#include "shell/menu_strip.h"
#include "text/text.h"

namespace {

// Copies text into the title buffer, cut on a character boundary.
void storeTitle(const char* text) {
  const size_t n = std::strlen(text);
  size_t m = 0;
  while (m < n) {
    const size_t step = isLeadByte(static_cast<unsigned char>(text[m])) && m + 1 < n ? 2 : 1;
    if (m + step > sizeof g_windowTitle - 1) break;
    m += step;
  }
  std::memcpy(g_windowTitle, text, m);
  g_windowTitle[m] = 0;
}

}  // namespace

void cmd_setWindowAlpha(void* vm) {
  setCommandName("setWindowAlpha");
  g_windowAlpha = g_scriptHost.getArgInt(vm, 1);
}

void cmd_setWindowVisible(void* vm) {
  setCommandName("setWindowVisible");
  g_messWindowVisible = g_scriptHost.getArgInt(vm, 1);
  // A hidden message window takes the hovered button's tooltip with it; showing it again
  // does not bring the tooltip back (the next enter does).
  if (g_messWindowVisible == 0) deleteTooltipTool();
}

void cmd_setWindowText(void* vm) {
  setCommandName("setWindowText");
  storeTitle(argString(vm, 1).c_str());
  if (g_hWnd) {
    platformSetWindowTitle(g_hWnd, cp932ToUtf8(g_windowTitle).c_str());
    return;
  }
  // Before screen: the window is made now, under the new title.
  if (!createMainWindow()) g_quitRequest = g_runFailed = 1;
}

void cmd_setReCode(void* vm) {
  setCommandName("setReCode");
  g_charRecode[g_scriptHost.getArgInt(vm, 1)] = static_cast<uint32_t>(g_scriptHost.getArgInt(vm, 2));
}
