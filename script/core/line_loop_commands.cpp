// Commands that act on the line loop itself.
#include "script/host/command_table.h"
#include "script/core/line_loop.h"

void cmd_end(void* vm) {
  setCommandName("end");
  g_scriptHost.endScript(vm);
}
