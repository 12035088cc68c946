// The built-in commands of the own script language and the registration of every command.
#pragma once
#include <span>

#include "script/host/command_table.h"

// The built-in list, in registration order (never Lua or Squirrel globals).
std::span<const CommandEntry> builtinCommands();
// Registers the built-in commands of the own script language.
void registerBuiltinCommands(CommandMap& map);
// Registers the built-in commands, then every engine command. Called once at start-up.
void registerCommands(CommandMap& map);
