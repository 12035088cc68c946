// libFuzzer target: the double-byte Lua source filter every Lua text goes through.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/lua/lua_source_filter.h"
#include "tests/fuzz/engine_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  std::string out;
  filterLuaSource(reinterpret_cast<const char*>(data), size, out);
  return 0;
}
