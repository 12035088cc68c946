// libFuzzer target: an already-read text (already.dat unpacked) over a small script index.
#include <cstddef>
#include <cstdint>

#include "persist/already_file.h"
#include "script/core/script_loader.h"
#include "tests/fuzz/engine_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  g_loadedScripts.clear();
  g_loadedScripts[0x123456789ull] = {{1, 1}, {5, 0}, {9, 1}};
  g_loadedScripts[42] = {{3, 0}, {4, 0}};
  g_loadedScripts[7] = {};
  applyAlreadyText(reinterpret_cast<const char*>(data), size);
  return 0;
}
