// Millisecond clock over CLOCK_MONOTONIC.
#include "platform/clock.h"

#include <ctime>

uint32_t timeGetTime() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}
