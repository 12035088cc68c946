// preMessGosub and sufMessGosub (see message_routine_commands.h).
#include <cstddef>
#include <cstdint>

#include "text/commands/message_routine_commands.h"

#include "runtime/crc.h"
#include "runtime/keyvalue.h"
#include "script/script.h"

namespace {

// Sets target to the key of the label named by argument 1; a missing label is reported and
// target keeps its value.
void setRoutine(void* vm, uint32_t& target) {
  size_t length = 0;
  const char* text = g_scriptHost.countArgs(vm) >= 1 ? g_scriptHost.getArgBytes(vm, 1, &length) : "";
  const uint32_t key = messageRoutineKey(text, length);
  if (key)
    target = key;
  else
    errorc(kLabelMissing, 1);
}

}  // namespace

uint32_t messageRoutineKey(const char* text, size_t length) {
  if (!text) return 0;
  size_t kept = 0;
  const char* name = trimRange(text, 0, static_cast<int>(length) - 1, &kept);
  if (kept < 2) return 0;
  const uint32_t key = crc32_hash2(name + 1, static_cast<unsigned>(kept - 1));
  return g_labelMap.contains(key) ? key : 0;
}

void cmd_preMessGosub(void* vm) {
  setCommandName("preMessGosub");
  setRoutine(vm, g_preMessGosub);
}

void cmd_sufMessGosub(void* vm) {
  setCommandName("sufMessGosub");
  setRoutine(vm, g_sufMessGosub);
}
