// Console commands: print, console, error.
#include "script/console_commands.h"

#include <cstdio>
#include <string>

#include "runtime/convert.h"
#include "runtime/log.h"
#include "runtime/regexp.h"
#include "script/command_table.h"
#include "script/error_report.h"
#include "script/script_cp932.h"

namespace {

// A value's text: a string as it is, a number in its shortest decimal form.
std::string argumentText(void* vm, int i) {
  const int type = g_scriptHost.getArgType(vm, i);
  if (type != g_scriptHost.stringTypeId && (type == g_scriptHost.intTypeId || type == g_scriptHost.floatTypeId))
    return dtos10(g_scriptHost.getArgDouble(vm, i));
  size_t length = 0;
  const char* bytes = g_scriptHost.getArgBytes(vm, i, &length);
  return bytes ? std::string(bytes, length) : std::string();
}

}  // namespace

void cmd_print(void* vm) {
  setCommandName("print");
  const int count = g_scriptHost.countArgs(vm);
  for (int i = 1; i <= count; ++i) {
    std::string text = argumentText(vm, i);
    // Backslash and "n" become a line break only once the regular-expression library is loaded.
    if (g_scriptHost.hostKind == kHostOwnScript && isRegexpLoaded()) replaceEscapedLineFeeds(text);
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
}

void cmd_console(void* vm) {
  setCommandName("console");
  if (g_scriptHost.getArgInt(vm, 1) != 0)
    openConsole();
  else
    closeConsole();
}

void cmd_error(void* vm) {
  setCommandName("error");
  switch (g_scriptHost.countArgs(vm)) {
    case 1:
      errorc(argumentText(vm, 1), 1);
      break;
    case 2:
      errorc(argumentText(vm, 1), g_scriptHost.getArgInt(vm, 2));
      break;
    default:
      errorc(kErrorArgumentCount, 1);
      break;
  }
}
