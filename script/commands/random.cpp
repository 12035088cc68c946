// A linear congruential generator of the C run-time's kind, written here so that a seed
// gives the same sequence on every machine (saved games and scripts rely on it).
#include "script/commands/random.h"

#include <ctime>

namespace {

thread_local uint32_t t_state = 1;
thread_local bool t_seeded = false;

}  // namespace

void seedRandom(uint32_t seed) {
  t_state = seed;
  t_seeded = true;
}

int nextRandom() {
  if (!t_seeded) seedRandom(static_cast<uint32_t>(std::time(nullptr)));
  t_state = t_state * 214013u + 2531011u;
  return static_cast<int>((t_state >> 16) & 0x7FFF);
}

int32_t randomInRange(int32_t min, int32_t max) {
  const int32_t r = nextRandom();
  // The span in 64 bits: over the whole int range it is 2^32, which wraps to 0 in 32.
  const int64_t wide = int64_t(max) - min + 1;
  if (wide > 0) return static_cast<int32_t>(min + r % wide);
  // A reversed range keeps its 32-bit wrapping arithmetic, so scripts get the same numbers.
  const int32_t span = static_cast<int32_t>(static_cast<uint32_t>(max) - static_cast<uint32_t>(min) + 1u);
  if (span == 0) return min;  // max + 1 == min: no range, and no division by zero
  return static_cast<int32_t>(static_cast<uint32_t>(min) + static_cast<uint32_t>(r % span));
}
