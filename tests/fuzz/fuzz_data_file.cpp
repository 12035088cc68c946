// libFuzzer target: a data file read by loadFile, plain and compressed (a file in memory).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "script/archive/archive.h"
#include "script/archive/data_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/dev/shm/fuzz_data_" + std::to_string(getpid()) + ".dat";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (int compressed : {0, 1}) {
    char* buffer = nullptr;
    uint32_t length = 0;
    if (loadDataZlib(path.c_str(), compressed, buffer, length)) freeAligned(buffer);
  }
  return 0;
}
