// Console commands: print, console, error.
#include "script/commands/console_commands.h"

#include <cstdio>
#include <string>

#include "runtime/convert.h"
#include "runtime/log.h"
#include "runtime/regexp.h"
#include "script/host/command_args.h"
#include "script/host/command_table.h"
#include "script/core/error_report.h"
#include "script/core/script_cp932.h"

// Writes arguments 1 through countArgs in order, each in its own writeConsole call with nothing
// between them and no line break added. With no arguments, nothing is written.
void cmd_print(void* vm) {
  setCommandName("print");
  const int count = g_scriptHost.countArgs(vm);
  for (int i = 1; i <= count; ++i) {
    std::string text = argText(vm, i);
    // Backslash and "n" become a line break only once the regular-expression library is loaded.
    if (g_scriptHost.hostKind == kHostOwnScript && isRegexpLoaded()) replaceEscapedLineFeeds(text);
    // The escape is only rewritten for the own script language. Lua and Squirrel text is written
    // exactly as given.
    writeConsole(text);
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
  // With one argument, errorc gets 1 as its second value. With two, it gets the given integer. Any
  // other count reports kErrorArgumentCount instead of the script's message.
  switch (g_scriptHost.countArgs(vm)) {
    case 1:
      errorc(argText(vm, 1), 1);
      break;
    case 2:
      errorc(argText(vm, 1), g_scriptHost.getArgInt(vm, 2));
      break;
    default:
      errorc(kErrorArgumentCount, 1);
      break;
  }
}
