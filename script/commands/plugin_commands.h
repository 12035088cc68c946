// Plug-in commands: loadLibrary, freeLibrary.
#pragma once

extern const char kPluginNotLoaded[];  // " は読み込まれていないので解放出来ませんでした"

void cmd_loadLibrary(void* vm);  // path: loads a library into a new record of g_plugins
void cmd_freeLibrary(void* vm);  // path: frees the first record loaded under that path
