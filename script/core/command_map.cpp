// The command map and the name of the running command.
#include "script/core/command_map.h"

#include <cstring>

#include "runtime/crc.h"

char currentCommandName[128];

CommandMap g_commandMap;

void setCommandName(const char* name) {
  size_t n = strnlen(name, sizeof(currentCommandName) - 1);
  memcpy(currentCommandName, name, n);
  currentCommandName[n] = 0;
}

void registerCommand(CommandMap& map, const char* name, CommandHandler handler) {
  map[crc32_hash(name)] = handler;
}
