// eventWait, eventWaitDD, eventWaitPD, eventWaitPT: one pass of the input wait each,
// delivering id, code, phase and, for DD and PD, a text.
#include <string>

#include "script/script.h"
#include "shell/input_wait.h"

namespace {

void eventWaitBody(void* vm, const char* name, int skipKeys, bool withText) {
  setCommandName(name);
  // A pass that meets WM_QUIT writes nothing: the script then sees "nothing happened"
  // and the run ends after the command.
  int32_t id = kEventNothing, code = kEventNothing, phase = kEventNothing;
  std::string text;
  pollEvent(&id, &code, &phase, skipKeys, withText ? &text : nullptr);
  g_scriptHost.newResultList(vm);
  g_scriptHost.returnInt(vm, 1, id);
  g_scriptHost.appendResult(vm);
  g_scriptHost.returnInt(vm, 2, code);
  g_scriptHost.appendResult(vm);
  g_scriptHost.returnInt(vm, 3, phase);
  g_scriptHost.appendResult(vm);
  if (withText) {
    g_scriptHost.returnString(vm, 4, text.c_str());
    g_scriptHost.appendResult(vm);
  }
}

}  // namespace

void cmd_eventWait(void* vm) { eventWaitBody(vm, "eventWait", 0, false); }
void cmd_eventWaitDD(void* vm) { eventWaitBody(vm, "eventWaitDD", 0, true); }
void cmd_eventWaitPD(void* vm) { eventWaitBody(vm, "eventWaitPD", 1, true); }
void cmd_eventWaitPT(void* vm) { eventWaitBody(vm, "eventWaitPT", 1, false); }
