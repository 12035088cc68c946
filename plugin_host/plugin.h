// Plug-in libraries loaded by scripts (loadLibrary / freeLibrary) and the list that owns them.
#pragma once
#include <vector>

// One loaded library. Records move freely inside g_plugins: only unload (or the end of
// the run) frees the library.
struct CPlugin {
  void* module;            // null when nothing is loaded
  char name[32];           // the path given to load, cut to 31 bytes at a whole character
  void (*DeviceReset)();   // the library's "DeviceReset", or null
  void (*DeviceLost)();    // the library's "DeviceLost", or null

  // Frees a module already held, then loads `path` (code-page bytes, relative to the game
  // folder, also tried under "plugin/", ".dll" also tried as ".so"). A failure is reported
  // fatally as the path followed by " LoadLibrary Error". Returns 1 either way.
  int load(const char* path);
  // Frees the module when one is held and clears the record; the release's result, or 1
  // when nothing was held.
  int unload();
};

// Loaded plug-ins in load order. The first loadLibrary registers releasePlugins at exit.
extern std::vector<CPlugin> g_plugins;

// The name field's form of a path: cut to at most 31 bytes, never inside a double-byte
// character. freeLibrary compares arguments in this form.
void pluginNameOf(char (&name)[32], const char* path);
// Index of the first record whose name equals `path`'s name form, or -1.
int findPlugin(const char* path);
// Frees the library of record `index` and removes the record; the others keep their order.
void removePlugin(int index);
// Frees every remaining library and empties the list (end of the run).
void releasePlugins();
// Fills the script's plug-in loader (loadLibrary / freeLibrary) with this list. Start-up.
void installPluginLoader();
