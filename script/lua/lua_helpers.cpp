// The helper function list of the Lua and Squirrel hosts.
#include "script/lua/lua_helpers.h"

#include <cstring>

#include "script/commands/file_commands.h"
#include "script/lua/lua_host.h"
#include "script/lua/lua_variable_helpers.h"
#include "script/squirrel/squirrel_host.h"

namespace {

// Helpers that are not commands of the own script: their bodies are here, or handed
// over at start-up by the subsystem that defines them (provideScriptHelperBody). The
// rest are found among the built-in commands by name.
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
    {"execLua", cmd_execLua, 0, 1},
    {"execSqu", cmd_execSqu, 0, 1},
    {"SetRenderTarget2", nullptr, 0, 1},
};

const char* const kHelperNames[] = {
    "console",          "print",           "error",          "confirm",          "inform",
    "end",              "itos16",          "stoi16",         "count",            "countU",
    "regexp_create",    "regexp_count",    "regexp_replace", "regexp_trans",     "getParentFolderName",
    "getBaseName",      "getExtensionName", "getFileName",   "loadFile",         "saveFile",
    "existFile",        "copyFile",        "moveFile",       "deleteFile",       "getLocalTime",
    "getLocalTime2",    "getWeek",         "loadLibrary",    "freeLibrary",      "match",
    "split",            "splitU",          "regexp_match",   "regexp_split",     "getFileList",
    "getFolderList",    "newScriptInteger", "newScriptString", "setScriptInteger", "setScriptString",
    "getScriptInteger", "getScriptString", "variableExist",  "variableErase",    "execLua",
    "execSqu",          "SetRenderTarget2",
};
constexpr size_t kHelperCount = std::size(kHelperNames);
static_assert(kHelperCount == 47);

ScriptHelperFunction g_helpers[kHelperCount];
bool g_helpersResolved = false;

const OwnHelper* findOwn(const char* name) {
  for (const OwnHelper& h : kHelpersOnly)
    if (std::strcmp(h.name, name) == 0) return &h;
  return nullptr;
}

void resolveHelpers() {
  for (size_t i = 0; i < kHelperCount; ++i) {
    const char* name = kHelperNames[i];
    ScriptHelperFunction& out = g_helpers[i];
    out = ScriptHelperFunction{name, nullptr, 0, 1};
    if (const OwnHelper* h = findOwn(name)) {
      out = ScriptHelperFunction{name, h->body, h->luaResults, h->squirrelResults};
      continue;
    }
    for (const CommandEntry& e : builtinCommands()) {
      if (e.body && std::strcmp(e.name, name) == 0) {
        out = ScriptHelperFunction{name, e.body, e.luaResults, e.squirrelResults};
        break;
      }
    }
  }
  g_helpersResolved = true;
}

}  // namespace

bool provideScriptHelperBody(const char* name, CommandBody body) {
  for (OwnHelper& h : kHelpersOnly)
    if (std::strcmp(h.name, name) == 0 && !h.body) {
      h.body = body;
      g_helpersResolved = false;
      return true;
    }
  return false;
}

std::span<const ScriptHelperFunction> scriptHelperFunctions() {
  if (!g_helpersResolved) resolveHelpers();
  return {g_helpers, kHelperCount};
}
