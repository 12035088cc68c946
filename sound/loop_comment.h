// The loop points of an Ogg file: the first comment holding "COMMENT", whose value is
// "setSample" or "setTime" (milliseconds at sampleRate) and three numbers.
#pragma once
#include <cstdint>

// 1 with points (restart, start, end) set, the end no later than totalSamples; 0 for no
// loop comment, or after a report naming `name` for a malformed one, a negative point or a
// point the loop goes back to past totalSamples.
int parseLoopPoints(char* const* comments, const char* name, int32_t sampleRate, int64_t totalSamples,
                    int32_t points[3]);
