// timeGetTime, getTimer and sleep.
#include "shell/system_commands.h"

#include "platform/clock.h"
#include "script/script.h"
#include "shell/input_wait.h"

void cmd_timeGetTime(void* vm) {
  setCommandName("timeGetTime");
  g_scriptHost.returnInt(vm, 1, static_cast<int32_t>(timeGetTime()));
}

void cmd_getTimer(void* vm) {
  setCommandName("getTimer");
  g_scriptHost.returnInt(vm, 1, static_cast<int32_t>(timeGetTime() - g_sessionStart));
}

void cmd_sleep(void* vm) {
  setCommandName("sleep");
  const int32_t ms = g_scriptHost.getArgInt(vm, 1);
  if (!pumpMessage()) {
    g_quitRequest = 1;
    return;
  }
  if (ms > 0) platformSleep(static_cast<uint32_t>(ms));
}
