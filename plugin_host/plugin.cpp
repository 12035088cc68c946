// Plug-in records: loading, freeing, and keeping the device notice list in step.
#include "plugin_host/plugin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/device.h"
#include "platform/dynamic_library.h"
#include "runtime/dbcs.h"
#include "runtime/files.h"
#include "script/script.h"

std::vector<CPlugin> g_plugins;

namespace {

using DeviceEntry = void (*)();

void addDeviceEntries(const CPlugin& plugin) {
  if (plugin.DeviceReset || plugin.DeviceLost)
    g_pluginDeviceEntries.push_back({plugin.DeviceReset, plugin.DeviceLost});
}

// Records of one library loaded twice carry equal entries, so dropping the first equal
// pair keeps the list the same as dropping this record's own.
void removeDeviceEntries(const CPlugin& plugin) {
  if (!plugin.DeviceReset && !plugin.DeviceLost) return;
  auto it = std::find_if(g_pluginDeviceEntries.begin(), g_pluginDeviceEntries.end(),
                         [&](const PluginDeviceEntries& e) {
                           return e.deviceReset == plugin.DeviceReset && e.deviceLost == plugin.DeviceLost;
                         });
  if (it != g_pluginDeviceEntries.end()) g_pluginDeviceEntries.erase(it);
}

// Registered at the first load, so it runs before any static object is destroyed.
void registerRelease() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  std::atexit(releasePlugins);
}

}  // namespace

void pluginNameOf(char (&name)[32], const char* path) {
  size_t n = 0;
  if (path) {
    while (path[n]) {
      size_t step = (isLeadByte(path[n]) && path[n + 1]) ? 2 : 1;
      if (n + step > sizeof name - 1) break;
      n += step;
    }
    std::memcpy(name, path, n);
  }
  std::memset(name + n, 0, sizeof name - n);
}

int CPlugin::load(const char* path) {
  if (module) unload();
  if (!path) path = "";
  // An empty host path (none given, or one that does not convert) would name the
  // program itself.
  const std::string host = *path ? toHostPath(path) : std::string();
  void* handle = host.empty() ? nullptr : openPluginLibrary(host.c_str());
  if (!handle) {
    errorc(std::string(path) + " LoadLibrary Error", 1);
    return 1;
  }
  module = handle;
  pluginNameOf(name, path);
  DeviceLost = reinterpret_cast<DeviceEntry>(findLibrarySymbol(handle, "DeviceLost"));
  DeviceReset = reinterpret_cast<DeviceEntry>(findLibrarySymbol(handle, "DeviceReset"));
  addDeviceEntries(*this);
  registerRelease();
  return 1;
}

int CPlugin::unload() {
  if (!module) return 1;
  removeDeviceEntries(*this);
  int result = closeDynamicLibrary(module);
  *this = CPlugin{};
  return result;
}

int findPlugin(const char* path) {
  char name[32];
  pluginNameOf(name, path);
  for (size_t i = 0; i < g_plugins.size(); ++i)
    if (std::memcmp(g_plugins[i].name, name, sizeof name) == 0) return static_cast<int>(i);
  return -1;
}

void removePlugin(int index) {
  if (index < 0 || static_cast<size_t>(index) >= g_plugins.size()) return;
  g_plugins[index].unload();
  g_plugins.erase(g_plugins.begin() + index);
}

void releasePlugins() {
  for (CPlugin& plugin : g_plugins) plugin.unload();
  g_plugins.clear();
}

namespace {

void loadIntoNewRecord(const char* path) {
  // The record stays even when loading fails (empty name, no library).
  g_plugins.emplace_back();
  g_plugins.back().load(path);
}

int releaseByName(const char* path) {
  int index = findPlugin(path);
  if (index < 0) return 0;
  removePlugin(index);
  return 1;
}

}  // namespace

void installPluginLoader() {
  g_pluginLoader.load = loadIntoNewRecord;
  g_pluginLoader.release = releaseByName;
}
