// Japanese texts of the plug-in commands (Shift-JIS bytes).
#include "script/commands/plugin_commands.h"

const char kPluginNotLoaded[] = " は読み込まれていないので解放出来ませんでした";
