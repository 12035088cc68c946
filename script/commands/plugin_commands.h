// Plug-in commands: loadLibrary, freeLibrary. The plug-in libraries are held above the
// subsystems (plugin_host/), which fills g_pluginLoader at start-up.
#pragma once

extern const char kPluginNotLoaded[];  // " は読み込まれていないので解放出来ませんでした"

struct PluginLoader {
  // Loads a library into a new record of the plug-in list (the record stays on failure).
  void (*load)(const char* path);
  // Frees the first record loaded under that path: 0 when there is none.
  int (*release)(const char* path);
};
extern PluginLoader g_pluginLoader;
// The defaults: load does nothing, release finds nothing.
extern const PluginLoader kDefaultPluginLoader;

void cmd_loadLibrary(void* vm);  // path: loads a library into a new record of g_plugins
void cmd_freeLibrary(void* vm);  // path: frees the first record loaded under that path
