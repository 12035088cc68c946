// libFuzzer target: a save container as a slot file holds it, through the check a load
// makes before it tears anything down, and the container split and join of the save stack;
// a state that passes is restored into the sprite tables and the message state and run
// through frames: motions and quakes, the commit, placements in draw order, and a message
// typed out with the restored speeds and window metrics.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "persist/save_format.h"
#include "runtime/keyvalue.h"
#include "tests/fuzz/frame_steps.h"

namespace {

// 「あい、う{え/あ}。」 with a page break and single bytes (CP932).
constexpr char kMessageLine[] = "\x81\x75\x82\xA0\x82\xA2\x81\x41\x82\xA4{\x82\xA6/\x82\xA0}\x81\x42\f\x82\xA2\x81\x76 ab";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareFrameTargets();
  const std::string text(reinterpret_cast<const char*>(data), size);
  KeyValueViews current;
  if (!checkSaveContainer(text, &current)) {
    // A load at a time of the clock given by the state's size, then frames a moment,
    // a second and most of the clock's range later.
    const uint32_t now = static_cast<uint32_t>(size) * 2654435761u;
    restoreFrameState(current, now);
    for (const uint32_t later : {0u, 16u, 1000u, 0x80000000u}) runSpriteFrame(now + later);
    runMessageFrame(kMessageLine, now);
    // Nothing an input restored is left for the next (or for the leak check at the end).
    resetFrameState();
  }
  const std::vector<std::string_view> pieces = splitSaveContainer(text);
  const std::string joined = joinSaveStack(pieces, pieces.size());
  if (joined.size() > text.size() + 2 * pieces.size() + 1) __builtin_trap();
  return 0;
}
