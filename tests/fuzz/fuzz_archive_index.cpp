// libFuzzer target: an archive index as a game ships it (written to a file in memory).
#include <cstddef>
#include <cstdint>

#include "script/archive/archive.h"
#include "tests/fuzz/engine_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  const char* path = writeInputFile("archive.dat", data, size);
  if (!path) return 0;
  ArchiveIndex index;
  readArchiveIndexFile(path, index);
  return 0;
}
