// Shared libraries loaded at run time (plug-ins), over dlopen.
#pragma once

// Loads a library by a host (UTF-8, "/") path relative to the game folder: the path as
// given, then "plugin/" + path; a name ending ".dll" is tried as given and then with
// ".so" in its place. Returns the handle or null.
void* openPluginLibrary(const char* path);
// Loads exactly this path (a path without "/" is taken relative to the current folder,
// never from the system's library search). Returns the handle or null.
void* openDynamicLibrary(const char* path);
void* findLibrarySymbol(void* library, const char* name);
// Returns 1 when the library was released (or nothing was held), 0 on failure.
int closeDynamicLibrary(void* library);

// One module handle that is freed at exit (the regular-expression library ...).
struct DllHolder {
  void* module;
};
// Frees the holder's module when one is held and clears the holder.
void releaseDll(DllHolder& holder);
