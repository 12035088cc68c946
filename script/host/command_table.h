// The command table: every command of the engine, found by the CRC-32 of its name.
//
// A command is one language-neutral body, `void cmd_<name>(void* vm)`, that reads its
// arguments and delivers its results only through g_scriptHost. Its own-script entry is
// generated (ownScriptEntry<cmd_<name>>); the Lua and Squirrel hosts make their entries
// from the same body. Registration is one line in app/command_registry.cpp (engine
// commands) or script/commands/builtin_commands.cpp (built-ins of the own script).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "script/core/command_map.h"
#include "script/core/script_host.h"

// Language-neutral body: the VM handle (ScriptArgs*, Lua state or Squirrel VM).
using CommandBody = void (*)(void* vm);

// The own-script entry of every body: evaluate the argument text into a ScriptArgs and
// call the body with its address.
template <CommandBody B>
void ownScriptEntry(const char* text, int length) {
  ScriptArgs args;
  parseScriptArgs(args, text, length > 0 ? static_cast<size_t>(length) : 0);
  B(&args);
}

// One line of the registration lists.
struct CommandEntry {
  const char* name;
  CommandHandler handler;  // own-script entry
  CommandBody body;        // null for built-ins that work on the raw argument text
  int8_t luaResults;       // values the Lua entry returns
  int8_t squirrelResults;  // values the Squirrel entry returns
  bool ownScriptOnly;      // no Lua / Squirrel entry (getTag, systemMessage)
};

// A command written as a body. Lua entries return nothing and Squirrel entries one value
// unless the command's description says otherwise.
template <CommandBody B>
constexpr CommandEntry command(const char* name, int luaResults = 0, int squirrelResults = 1) {
  return CommandEntry{name, &ownScriptEntry<B>, B, static_cast<int8_t>(luaResults),
                      static_cast<int8_t>(squirrelResults), false};
}
// A command that exists for the own script only.
template <CommandBody B>
constexpr CommandEntry ownScriptCommand(const char* name) {
  return CommandEntry{name, &ownScriptEntry<B>, B, 0, 0, true};
}
// A body whose own-script entry is written by hand (it reads the raw pieces itself).
constexpr CommandEntry customCommand(const char* name, CommandHandler handler, CommandBody body,
                                     int luaResults = 0, int squirrelResults = 1) {
  return CommandEntry{name, handler, body, static_cast<int8_t>(luaResults),
                      static_cast<int8_t>(squirrelResults), false};
}
// A built-in that parses its raw argument text itself (for, if, cal, int ...).
constexpr CommandEntry textCommand(const char* name, CommandHandler handler) {
  return CommandEntry{name, handler, nullptr, 0, 0, true};
}

// The engine command list, in registration order (the built-in list is
// script/commands/builtin_commands.h). The Lua and Squirrel hosts walk engineCommands() to
// make their globals (skipping ownScriptOnly entries); built-ins are never made globals of
// those languages.
std::span<const CommandEntry> engineCommands();
// The engine command list names bodies of every subsystem, so it is kept above them
// (app/command_registry.cpp) and handed over at start-up; empty until then.
void setEngineCommands(std::span<const CommandEntry> list);
