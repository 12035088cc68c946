// libFuzzer target: a save container as a slot file holds it, through the check a load
// makes before it tears anything down, and the container split and join of the save stack.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "persist/save_format.h"
#include "runtime/keyvalue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  KeyValueViews current;
  if (!checkSaveContainer(text, &current)) {
    // What passed the check is what the restore reads: every key's values.
    for (const auto& [key, run] : current.keys)
      for (std::string_view v : valuesOf(current, run)) (void)v.size();
  }
  const std::vector<std::string_view> pieces = splitSaveContainer(text);
  const std::string joined = joinSaveStack(pieces, pieces.size());
  if (joined.size() > text.size() + 2 * pieces.size() + 1) __builtin_trap();
  return 0;
}
