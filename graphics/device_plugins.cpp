// What plug-ins see of the device: the adapter and device objects (getDirect3D9), and the
// device notices. While the own script is the host, the accessor
// table is switched to Lua (when a Lua state exists) and then to Squirrel (when a VM
// exists) for the calls, so that a plug-in may call script functions, and switched back
// afterwards.
#include "graphics/device.h"
#include "script/script.h"

std::vector<PluginDeviceEntries> g_pluginDeviceEntries;

namespace {

void notifyPlugins(bool reset) {
  if (g_pluginDeviceEntries.empty()) return;
  bool switched = g_scriptHost.hostKind == kHostOwnScript;
  if (switched && g_pLuaState) switchHostToLua(g_pLuaState);
  if (switched && g_pSquirrelVM) switchHostToSquirrel(g_pSquirrelVM);
  for (const PluginDeviceEntries& entry : g_pluginDeviceEntries) {
    void (*call)() = reset ? entry.deviceReset : entry.deviceLost;
    if (call) call();
  }
  if (switched) switchHostToOwn();
}

}  // namespace

void notifyPluginsDeviceReset() { notifyPlugins(true); }
void notifyPluginsDeviceLost() { notifyPlugins(false); }

extern "C" void getDirect3D9(GpuSystem** system, GpuDevice** device) {
  if (system) *system = g_pDirect3D9;
  if (device) *device = g_pDevice;
}
