// The user's cache folder for what the engine keeps between runs to start faster
// (driver program binaries, the menu font's file name): nothing in it is needed, and a
// missing or stale entry is made again.
#pragma once
#include <string>

// "$XDG_CACHE_HOME/amberlight-engine/<part>/" (else "$HOME/.cache/..."), made with the
// folders above it when it is missing; empty when it cannot be made.
std::string userCacheFolder(const char* part);

// Puts contents into the file at path whole: written aside and renamed, so that another
// run never reads half a file. False, with nothing left behind, when it cannot be written.
bool replaceCacheFile(const std::string& path, const std::string& contents);
