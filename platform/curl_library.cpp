// libcurl through dlopen (see the header).
#include "platform/curl_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

constexpr char kLibraryName[] = "libcurl.so.4";

// Casts dlsym's result to the slot's function pointer type; a null result names the missing symbol
// on standard error and returns false.
template <class F>
bool find(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(library, name));
  if (!slot) std::fprintf(stderr, "engine: %s has no %s; downloads fail\n", kLibraryName, name);
  return slot != nullptr;
}

const CurlLibrary* load() {
  // Static, so the pointer handed out stays valid for the whole run and its slots start out null.
  static CurlLibrary api;
  // RTLD_NOW resolves every symbol at once, so a library with unresolved symbols fails here;
  // RTLD_LOCAL keeps curl's symbols out of the global namespace.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    // dlerror can return null, hence the fallback reason.
    std::fprintf(stderr, "engine: downloads need %s, which cannot be loaded: %s\n", kLibraryName,
                 reason ? reason : "not found");
    return nullptr;
  }
  // The && chain stops at the first missing symbol, so at most one miss is reported and later
  // slots stay null.
  const bool all = find(library, "curl_global_init", api.global_init) &&
                   find(library, "curl_easy_init", api.easy_init) &&
                   find(library, "curl_easy_setopt", api.easy_setopt) &&
                   find(library, "curl_easy_getinfo", api.easy_getinfo) &&
                   find(library, "curl_easy_cleanup", api.easy_cleanup) &&
                   find(library, "curl_multi_init", api.multi_init) &&
                   find(library, "curl_multi_add_handle", api.multi_add_handle) &&
                   find(library, "curl_multi_perform", api.multi_perform) &&
                   find(library, "curl_multi_poll", api.multi_poll) &&
                   find(library, "curl_multi_info_read", api.multi_info_read) &&
                   find(library, "curl_multi_remove_handle", api.multi_remove_handle) &&
                   find(library, "curl_multi_cleanup", api.multi_cleanup) &&
                   find(library, "curl_slist_append", api.slist_append) &&
                   find(library, "curl_slist_free_all", api.slist_free_all) &&
                   find(library, "curl_url", api.url) && find(library, "curl_url_set", api.url_set) &&
                   find(library, "curl_url_get", api.url_get) &&
                   find(library, "curl_url_cleanup", api.url_cleanup) && find(library, "curl_free", api.free);
  // The library stays loaded for the rest of the run (its global state lives on).
  if (!all || api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  return &api;
}

}  // namespace

const CurlLibrary* curlLibrary() {
  // A function-local static is initialised once even under concurrent first calls, so load runs
  // once and a failure stays null, neither retried nor reported again.
  static const CurlLibrary* const api = load();
  return api;
}
