// The helper functions that every Lua state (and Squirrel VM) gets as globals, in their
// registration order. Most are also built-in commands of the own script; the others
// exist for Lua and Squirrel only.
#pragma once
#include <cstdint>
#include <span>

#include "script/host/command_table.h"

struct ScriptHelperFunction {
  const char* name;
  CommandBody body;        // null while the function is not built (it is then not registered)
  int8_t luaResults;       // values the Lua entry returns
  int8_t squirrelResults;  // values the Squirrel entry returns
};

// The 47 helpers in registration order: the built-in commands that are not ownScriptOnly
// (with the body and result counts of their registration line), then the helpers that
// exist for Lua and Squirrel only.
std::span<const ScriptHelperFunction> scriptHelperFunctions();
// The body of a helper that a subsystem above the script hosts defines (SetRenderTarget2
// in graphics), handed over at start-up before the first Lua state or Squirrel VM is
// made. False when the name is no such helper or it already has a body.
bool provideScriptHelperBody(const char* name, CommandBody body);
