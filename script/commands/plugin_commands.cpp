// Plug-in commands: loadLibrary, freeLibrary.
#include "script/commands/plugin_commands.h"

#include <string>

#include "script/core/error_report.h"
#include "script/host/command_args.h"
#include "script/host/command_table.h"

namespace {

void loadNothing(const char*) {}
// releaseNothing answers 0, so a freeLibrary before plugin_host fills g_pluginLoader always
// reports the path as not loaded.
int releaseNothing(const char*) { return 0; }

}  // namespace

const PluginLoader kDefaultPluginLoader{loadNothing, releaseNothing};
PluginLoader g_pluginLoader = kDefaultPluginLoader;

void cmd_loadLibrary(void* vm) {
  setCommandName("loadLibrary");
  std::string path = argText(vm, 1);
  // load returns nothing, so loadLibrary reports nothing here whatever the load does.
  g_pluginLoader.load(path.c_str());
}

void cmd_freeLibrary(void* vm) {
  setCommandName("freeLibrary");
  std::string path = argText(vm, 1);
  // The message is the path with kPluginNotLoaded appended, and it is only reported when release
  // answers 0.
  if (!g_pluginLoader.release(path.c_str())) errorc(path + kPluginNotLoaded, 1);
}
