// Fills the records through which the lower rooms of the script subsystem reach the
// higher ones.
#include "script/script_hooks.h"

#include "script/archive/archive_report.h"
#include "script/commands/language_hooks.h"
#include "script/core/error_report.h"
#include "script/lua/lua_host.h"
#include "script/squirrel/squirrel_host.h"

void installScriptHooks() {
  g_archiveHooks.errorc = errorc;
  g_languageHooks.funcLua = handleFuncLua;
  g_languageHooks.funcSqu = handleFuncSqu;
  g_languageHooks.execLua = cmd_execLua;
  g_languageHooks.execSqu = cmd_execSqu;
}
