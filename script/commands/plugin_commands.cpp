// Plug-in commands: loadLibrary, freeLibrary.
#include "script/commands/plugin_commands.h"

#include <string>

#include "runtime/plugin.h"
#include "script/host/command_args.h"
#include "script/host/command_table.h"
#include "script/core/error_report.h"
#include "script/host/script_host.h"

void cmd_loadLibrary(void* vm) {
  setCommandName("loadLibrary");
  std::string path = argText(vm, 1);
  // The record stays even when loading fails (empty name, no library).
  g_plugins.emplace_back();
  g_plugins.back().load(path.c_str());
}

void cmd_freeLibrary(void* vm) {
  setCommandName("freeLibrary");
  std::string path = argText(vm, 1);
  int index = findPlugin(path.c_str());
  if (index < 0) {
    errorc(path + kPluginNotLoaded, 1);
    return;
  }
  removePlugin(index);
}
