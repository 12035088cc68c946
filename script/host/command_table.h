// The command table: every command of the engine, found by the CRC-32 of its name.
//
// A command is one language-neutral body, `void cmd_<name>(void* vm)`, that reads its
// arguments and delivers its results only through g_scriptHost. Its own-script entry is
// generated (ownScriptEntry<cmd_<name>>); the Lua and Squirrel hosts make their entries
// from the same body. Registration is one line in app/command_registry.cpp (engine
// commands) or script/host/builtin_commands.cpp (built-ins of the own script).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include <boost/unordered/unordered_flat_map.hpp>

#include "script/host/script_host.h"

// Own-script entry: the argument text and its byte length.
using CommandHandler = void (*)(const char* text, int length);
// Language-neutral body: the VM handle (ScriptArgs*, Lua state or Squirrel VM).
using CommandBody = void (*)(void* vm);

// Name of the running command; every body writes it on entry (setCommandName).
extern char currentCommandName[128];
// Copies `name` into currentCommandName, cut to 127 bytes.
void setCommandName(const char* name);

// crc32_hash of the name -> own-script entry. A name registered twice keeps the last.
using CommandMap = boost::unordered_flat_map<uint32_t, CommandHandler>;
extern CommandMap g_commandMap;

// Registers the built-in commands, then every engine command. Called once at start-up.
void registerCommands(CommandMap& map);
// Registers the built-in commands of the own script language.
void registerBuiltinCommands(CommandMap& map);
// Registration of one name: crc32_hash of the name, the entry created or overwritten.
void registerCommand(CommandMap& map, const char* name, CommandHandler handler);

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

// The registration lists, in registration order. The Lua and Squirrel hosts walk
// engineCommands() to make their globals (skipping ownScriptOnly entries); built-ins are
// never made globals of those languages.
std::span<const CommandEntry> builtinCommands();
std::span<const CommandEntry> engineCommands();
// The engine command list names bodies of every subsystem, so it is kept above them
// (app/command_registry.cpp) and handed over at start-up; empty until then.
void setEngineCommands(std::span<const CommandEntry> list);
