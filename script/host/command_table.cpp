// The command map and its registration.
#include "script/host/command_table.h"

#include <cstring>

#include "runtime/crc.h"

char currentCommandName[128];
namespace {
std::span<const CommandEntry> g_engineCommandList;
}  // namespace

std::span<const CommandEntry> engineCommands() { return g_engineCommandList; }
void setEngineCommands(std::span<const CommandEntry> list) { g_engineCommandList = list; }

CommandMap g_commandMap;

void setCommandName(const char* name) {
  size_t n = strnlen(name, sizeof(currentCommandName) - 1);
  memcpy(currentCommandName, name, n);
  currentCommandName[n] = 0;
}

void registerCommand(CommandMap& map, const char* name, CommandHandler handler) {
  map[crc32_hash(name)] = handler;
}

void registerBuiltinCommands(CommandMap& map) {
  for (const CommandEntry& entry : builtinCommands()) registerCommand(map, entry.name, entry.handler);
}

void registerCommands(CommandMap& map) {
  registerBuiltinCommands(map);
  for (const CommandEntry& entry : engineCommands()) registerCommand(map, entry.name, entry.handler);
}
