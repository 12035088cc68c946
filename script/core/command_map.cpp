// The command map and the name of the running command.
#include "script/core/command_map.h"

#include <cstring>

#include "runtime/crc.h"

char currentCommandName[128];

CommandMap g_commandMap;

void registerCommand(CommandMap& map, const char* name, CommandHandler handler) {
  map[crc32_hash(name)] = handler;
}
