// The helper function list of the Lua and Squirrel hosts.
#include "script/commands/script_helpers.h"

#include <cstring>

#include "script/commands/builtin_commands.h"
#include "script/commands/file_commands.h"
#include "script/commands/language_hooks.h"
#include "script/commands/script_variable_helpers.h"

namespace {

// Helpers that are not commands of the own script: their bodies are here, or handed
// over at start-up by the subsystem that defines them (provideScriptHelperBody). The
// others are the built-in commands that have Lua and Squirrel entries (not
// ownScriptOnly), which come first, in the built-in list's order.
struct OwnHelper {
  const char* name;
  CommandBody body;
  int8_t luaResults;
  int8_t squirrelResults;
};

OwnHelper kHelpersOnly[] = {
    {"getFolderList", cmd_getFolderList, 1, 1},
    {"newScriptInteger", cmd_newScriptInteger, 0, 1},
    {"newScriptString", cmd_newScriptString, 0, 1},
    {"setScriptInteger", cmd_setScriptInteger, 1, 1},
    {"setScriptString", cmd_setScriptString, 1, 1},
    {"getScriptInteger", cmd_getScriptInteger, 1, 1},
    {"getScriptString", cmd_getScriptString, 1, 1},
    // The Lua and Squirrel forms of these take the reference as their one argument and
    // return the answer, unlike the built-in commands of the same names.
    {"variableExist", cmd_variableExistHelper, 1, 1},
    {"variableErase", cmd_variableEraseHelper, 1, 1},
    {"execLua", cmd_execLuaHelper, 0, 1},
    {"execSqu", cmd_execSquHelper, 0, 1},
    {"SetRenderTarget2", nullptr, 1, 1},
};

constexpr size_t kHelperCapacity = 64;
ScriptHelperFunction g_helpers[kHelperCapacity];
size_t g_helperCount = 0;

void resolveHelpers() {
  size_t n = 0;
  for (const CommandEntry& e : builtinCommands())
    if (!e.ownScriptOnly && n < kHelperCapacity) g_helpers[n++] = ScriptHelperFunction{e.name, e.body, e.luaResults, e.squirrelResults};
  for (const OwnHelper& h : kHelpersOnly)
    if (n < kHelperCapacity) g_helpers[n++] = ScriptHelperFunction{h.name, h.body, h.luaResults, h.squirrelResults};
  g_helperCount = n;
}

}  // namespace

bool provideScriptHelperBody(const char* name, CommandBody body) {
  for (OwnHelper& h : kHelpersOnly)
    if (std::strcmp(h.name, name) == 0 && !h.body) {
      h.body = body;
      g_helperCount = 0;  // resolved again on the next use
      return true;
    }
  return false;
}

std::span<const ScriptHelperFunction> scriptHelperFunctions() {
  if (!g_helperCount) resolveHelpers();
  return {g_helpers, g_helperCount};
}
