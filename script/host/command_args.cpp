// Argument helpers shared by the command bodies.
#include "script/host/command_args.h"

#include "runtime/convert.h"
#include "script/core/script_host.h"

// The host's length is kept, so zero bytes inside the argument survive; a null pointer gives the
// empty string.
std::string argBytes(void* vm, int i) {
  size_t length = 0;
  const char* bytes = g_scriptHost.getArgBytes(vm, i, &length);
  return bytes ? std::string(bytes, length) : std::string();
}

std::string argString(void* vm, int i) {
  const char* text = g_scriptHost.getArgString(vm, i);
  return text ? std::string(text) : std::string();
}

// A type equal to stringTypeId stays text even if it also matches intTypeId or floatTypeId; every
// other type goes through argBytes.
std::string argText(void* vm, int i) {
  const int type = g_scriptHost.getArgType(vm, i);
  if (type != g_scriptHost.stringTypeId && (type == g_scriptHost.intTypeId || type == g_scriptHost.floatTypeId))
    return dtos10(g_scriptHost.getArgDouble(vm, i));
  return argBytes(vm, i);
}
