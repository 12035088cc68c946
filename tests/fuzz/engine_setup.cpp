/*
 * Sets the process up once for fuzzing, and writes each input to a file under /dev/shm named by
 * process id and input name; all these files are removed at exit.
 */
#include "tests/fuzz/engine_setup.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "runtime/log.h"

void prepareEngineForFuzzing() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  // The last argument 0 keeps any value already set.
  setenv("ENGINE_MESSAGEBOX_ANSWER", "1", 0);
  // 1 << 20 is 1048576 bytes.
  g_logLimit = uint64_t{1} << 20;
}

const char* writeInputFile(const char* name, const uint8_t* data, size_t size) {
  // Name to path; the nodes stay where they are, and so do the paths handed out.
  static std::map<std::string, std::string> paths;
  const auto [at, added] = paths.try_emplace(name, "/dev/shm/fuzz_" + std::to_string(getpid()) + "_" + name);
  // The remover is registered only with the first name, so it runs once.
  if (added && paths.size() == 1)
    std::atexit([] {
      for (const auto& [key, path] : paths) std::remove(path.c_str());
    });
  FILE* f = std::fopen(at->second.c_str(), "wb");
  if (!f) return nullptr;
  const bool written = std::fwrite(data, 1, size, f) == size;
  // A short write or a failed close gives null.
  return std::fclose(f) == 0 && written ? at->second.c_str() : nullptr;
}
