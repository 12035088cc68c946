// Test plug-in with device notices only: each copy counts the calls it receives.
#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int g_resets = 0;
int g_losts = 0;
}  // namespace

PLUGIN_EXPORT void DeviceReset() { ++g_resets; }
PLUGIN_EXPORT void DeviceLost() { ++g_losts; }
PLUGIN_EXPORT int deviceResetCount() { return g_resets; }
PLUGIN_EXPORT int deviceLostCount() { return g_losts; }
