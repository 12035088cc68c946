/* Preloaded into the sanitizer test runs only (tests/CMakeLists.txt).
 *
 * At exit the GL loader unloads Mesa's driver (the "*_dri.so" module and the EGL/GLX
 * vendor libraries). LeakSanitizer runs after that, finds the driver's own blocks whose
 * only references lived in the unloaded module's data, and reports them against an
 * "<unknown module>" (or a reused address in another one), so no suppression by module
 * name can match them. Keeping these modules loaded keeps those references visible, and
 * leak detection stays on for everything else. Every other library unloads as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <string.h>

static int isGlDriver(void* handle) {
  struct link_map* map = NULL;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return 0;
  const char* name = map->l_name;
  return strstr(name, "_dri.so") || strstr(name, "libGLX_mesa") || strstr(name, "libEGL_mesa") ||
         strstr(name, "libgallium") || strstr(name, "libglapi");
}

int dlclose(void* handle) {
  static int (*next)(void*) = NULL;
  if (!next) next = (int (*)(void*))dlsym(RTLD_NEXT, "dlclose");
  if (handle && isGlDriver(handle)) return 0;
  return next ? next(handle) : -1;
}
