// lookahead, lookahead_set and lookahead_stop.
#include "images/lookahead_commands.h"

#include <string>

#include "images/lookahead.h"
#include "images/lookahead_scan.h"
#include "runtime/regexp.h"
#include "script/script.h"

void cmd_lookahead(void*) {
  setCommandName("lookahead");
  runLookahead();
}

void cmd_lookahead_set(void* vm) {
  setCommandName("lookahead_set");
  const std::string command = argText(vm, 1);
  const std::string expression = argText(vm, 2);
  // The rules run through the expression library; load it now, on the main thread.
  if (!isRegexpLoaded()) loadRegexpLibrary(false);
  setLookaheadRule(command.c_str(), expression.c_str(), g_scriptHost.getArgInt(vm, 3));
}

void cmd_lookahead_stop(void* vm) {
  setCommandName("lookahead_stop");
  addLookaheadStop(argText(vm, 1).c_str());
}
