// Fade steps: linear from the start value to the target over the fade's length.
#include "sound/sound_fade.h"

#include "platform/clock.h"
#include "runtime/saturate.h"

void beginFade(const SoundFade& fade, int32_t target, int32_t ms) {
  if (fade.time != 0) {
    // Between a start and a target of any 32-bit values the wrapped product below may
    // carry the current value past the 32-bit range: it is held at the range's ends.
    fade.value = saturatingDoubleToInt(fade.current.load());
  }
  fade.start = timeGetTime();
  fade.target = target;
  fade.time = ms;  // last: the streaming thread reads the others once it sees a length
}

void setWithoutFade(const SoundFade& fade, int32_t value) {
  fade.time = 0;
  fade.value = value;
  fade.current = value;
}

bool stepFade(const SoundFade& fade, uint32_t now) {
  const int32_t length = fade.time;
  const uint32_t elapsed = now - fade.start;
  if (elapsed > static_cast<uint32_t>(length)) {
    fade.value = fade.target.load();
    fade.current = fade.target.load();
    fade.time = 0;
    return true;
  }
  const int32_t from = fade.value;
  // The product in 32-bit integers, wrapping, the division in double precision.
  const uint32_t product = (static_cast<uint32_t>(fade.target.load()) - static_cast<uint32_t>(from)) * elapsed;
  fade.current = from + static_cast<double>(static_cast<int32_t>(product)) / length;
  return false;
}
