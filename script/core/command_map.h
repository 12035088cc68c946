// The command map the line loop dispatches through, and the name of the running command.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <boost/unordered/unordered_flat_map.hpp>

// Own-script entry: the argument text and its byte length.
using CommandHandler = void (*)(const char* text, int length);

// Name of the running command; every body writes it on entry (setCommandName).
extern char currentCommandName[128];
// Copies `name` into currentCommandName, cut to 127 bytes. Inline: every statement of
// the line loop sets it, and a literal name then costs a few stores.
inline void setCommandName(const char* name) {
  const size_t length = std::strlen(name);
  const size_t n = length < sizeof currentCommandName ? length : sizeof currentCommandName - 1;
  std::memcpy(currentCommandName, name, n);
  currentCommandName[n] = 0;
}

// crc32_hash of the name -> own-script entry. A name registered twice keeps the last.
using CommandMap = boost::unordered_flat_map<uint32_t, CommandHandler>;
extern CommandMap g_commandMap;

// Registration of one name: crc32_hash of the name, the entry created or overwritten.
void registerCommand(CommandMap& map, const char* name, CommandHandler handler);
