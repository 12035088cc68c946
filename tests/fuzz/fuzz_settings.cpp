// libFuzzer target: a settings file's text as the reader applies it (first byte: a normal
// read or a take-over), then the text the writer makes of the result, read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/settings.h"
#include "persist/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  applySettingsText(reinterpret_cast<const char*>(data + 1), size - 1, data[0] & 1, "fuzz.dat");
  const std::string written = buildSettingsText(0);
  applySettingsText(written.data(), written.size(), false, "fuzz.dat");
  return 0;
}
