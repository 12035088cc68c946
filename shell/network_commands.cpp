// fileDownload and isNetworkAlive. A download blocks the script (and the window) for the
// transfer; its failure text is not passed on, the script sees an empty string.
#include "shell/network_commands.h"

#include <string>

#include "platform/network.h"
#include "script/script.h"

void cmd_fileDownload(void* vm) {
  setCommandName("fileDownload");
  if (g_scriptHost.countArgsWith1(vm) != 2) return errorc(kErrorArgumentCount, 1);
  if (g_scriptHost.getArgType(vm, 1) != g_scriptHost.stringTypeId) return errorc(kFirstArgNotText, 1);
  if (!g_scriptHost.isStringVariableArg(vm, 2)) return errorc(kSecondArgNotTextVariable, 1);
  std::string body;
  const uint32_t size = httpGet(g_scriptHost.getArgString(vm, 1), body);
  if (size)
    g_scriptHost.returnBytes(vm, 2, body.data(), body.size());
  else
    g_scriptHost.returnString(vm, 2, "");
}

void cmd_isNetworkAlive(void* vm) {
  setCommandName("isNetworkAlive");
  if (g_scriptHost.countArgsWith1(vm) != 1) return errorc(kErrorArgumentCount, 1);
  if (!g_scriptHost.isIntVariableArg(vm, 1)) return errorc(kFirstArgNotIntVariable, 1);
  g_scriptHost.returnInt(vm, 1, checkNetworkAlive());
}
