// Commands that act on the line loop itself.
#include "script/core/command_map.h"
#include "script/core/script_host.h"
#include "script/core/line_loop.h"

void cmd_end(void* vm) {
  setCommandName("end");
  g_scriptHost.endScript(vm);
}
