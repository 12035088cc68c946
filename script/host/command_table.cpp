// The engine command list handed over at start-up.
#include "script/host/command_table.h"

namespace {
std::span<const CommandEntry> g_engineCommandList;
}  // namespace

std::span<const CommandEntry> engineCommands() { return g_engineCommandList; }
void setEngineCommands(std::span<const CommandEntry> list) { g_engineCommandList = list; }
