// The slot's three timed fades (volume, second volume, pan) share one shape: a start
// value, the current value, a target, a length in ms (0: no fade) and a start time.
#pragma once
#include <atomic>
#include <cstdint>

struct SoundFade {
  std::atomic<int32_t>& value;  // the fade's start value, and the value when none runs
  std::atomic<double>& current;
  std::atomic<int32_t>& target;
  std::atomic<int32_t>& time;
  std::atomic<uint32_t>& start;
};

// Starts a fade to `target` over `ms`; a running fade first leaves its current value
// as the new start.
void beginFade(const SoundFade& fade, int32_t target, int32_t ms);
// Ends any fade and sets the value at once.
void setWithoutFade(const SoundFade& fade, int32_t value);
// Moves a running fade to `now`: true when it is over (value and current at the target).
bool stepFade(const SoundFade& fade, uint32_t now);
