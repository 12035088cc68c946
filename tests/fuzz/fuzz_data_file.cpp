// libFuzzer target: a data file read by loadFile, plain and compressed (a file in memory).
#include <cstddef>
#include <cstdint>

#include "script/archive/archive.h"
#include "script/archive/data_files.h"
#include "tests/fuzz/engine_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  const char* path = writeInputFile("data.dat", data, size);
  if (!path) return 0;
  for (int compressed : {0, 1}) {
    char* buffer = nullptr;
    uint32_t length = 0;
    if (loadDataZlib(path, compressed, buffer, length)) freeAligned(buffer);
  }
  return 0;
}
