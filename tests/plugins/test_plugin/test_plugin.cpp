// Test plug-in: at load it asks the engine, through the exported interface, for the
// running command's name and that name's hash, and reports through errorc; it prints
// its device notices and its release.
#include <cstdio>

#include "plugins/engine_plugin.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

__attribute__((constructor)) void onLoad() {
  char* command = nullptr;
  if (getErrorCmd(&command) != &command || !command) return;
  std::printf("test_plugin load %s %08x\n", command, crc32_hash(command));
  std::fflush(stdout);
  errorc("test_plugin report", 0);
}

__attribute__((destructor)) void onFree() {
  std::printf("test_plugin free\n");
  std::fflush(stdout);
}

}  // namespace

PLUGIN_EXPORT void DeviceLost() { std::printf("test_plugin lost\n"); }
PLUGIN_EXPORT void DeviceReset() { std::printf("test_plugin reset\n"); }
