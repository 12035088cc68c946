// The run-time library's random generator, reproduced: a 32-bit state per thread,
// s = s * 214013 + 2531011, each draw giving (s >> 16) & 0x7FFF.
#pragma once
#include <cstdint>

// Sets the calling thread's state (start-up seeds it with the time).
void seedRandom(uint32_t seed);
// Next value, 0 to 32767. A thread that was never seeded is seeded with the time first.
int nextRandom();
// min + r mod (max - min + 1) in signed 32-bit arithmetic, as the rand command computes
// it; an empty range (max + 1 == min) gives min.
int32_t randomInRange(int32_t min, int32_t max);
