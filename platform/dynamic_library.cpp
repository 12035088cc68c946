// Plug-in libraries over dlopen. Local binding keeps one plug-in's symbols from
// resolving another's; immediate binding makes a missing symbol fail the load.
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/files.h"

void* openDynamicLibrary(const char* path) {
  if (!path || !*path)
    return nullptr;
  std::string p = path;
  // Without a "/" dlopen would search the system's library folders instead.
  if (p.find('/') == std::string::npos)
    p = "./" + p;
  // The loader's own open would wait on a FIFO in the game's folder for good.
  if (!hostIsRegularFile(p))
    return nullptr;
  return dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
}

static void* openWithSoName(const std::string& path) {
  if (void* h = openDynamicLibrary(path.c_str()))
    return h;
  size_t n = path.size();
  if (n >= 4 && path.compare(n - 4, 4, ".dll") == 0)
    return openDynamicLibrary((path.substr(0, n - 4) + ".so").c_str());
  return nullptr;
}

void* openPluginLibrary(const char* path) {
  if (!path || !*path)
    return nullptr;
  std::string p = path;
  for (char& c : p)
    if (c == '\\')
      c = '/';
  if (void* h = openWithSoName(p))
    return h;
  if (p[0] == '/')
    return nullptr;
  return openWithSoName("plugin/" + p);
}

void* findLibrarySymbol(void* library, const char* name) {
  return library ? dlsym(library, name) : nullptr;
}

int closeDynamicLibrary(void* library) {
  if (!library)
    return 1;
  return dlclose(library) == 0 ? 1 : 0;
}

void releaseDll(DllHolder& holder) {
  if (holder.module)
    closeDynamicLibrary(holder.module);
  holder.module = nullptr;
}
