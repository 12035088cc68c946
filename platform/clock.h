// Millisecond clock: CLOCK_MONOTONIC as an unsigned 32-bit count that wraps.
#pragma once
#include <cstdint>

uint32_t timeGetTime();
