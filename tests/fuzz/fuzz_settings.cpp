// libFuzzer target: a settings file's text as the reader applies it (first byte: a normal
// read or a take-over), then the text the writer makes of the result, read back; then a
// message typed out with the typing settings read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "persist/settings_file.h"
#include "script/core/variables.h"
#include "settings/settings.h"
#include "tests/fuzz/frame_steps.h"

namespace {

// 「あい、う{え/あ}。」 with a page break and single bytes (CP932).
constexpr char kMessageLine[] = "\x81\x75\x82\xA0\x82\xA2\x81\x41\x82\xA4{\x82\xA6/\x82\xA0}\x81\x42\f\x82\xA2\x81\x76 ab";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareFrameTargets();
  if (size == 0) return 0;
  // The global variables a settings file declares do not carry over to the next input.
  clearScriptVariables();
  applySettingsText(reinterpret_cast<const char*>(data + 1), size - 1, data[0] & 1, "fuzz.dat");
  const std::string written = buildSettingsText(0);
  applySettingsText(written.data(), written.size(), false, "fuzz.dat");
  resetMessageState();
  // Before and across the clock's wrap.
  runMessageFrame(kMessageLine, (data[0] & 2) ? 0xFFFFFF00u : 1000u);
  return 0;
}
