// Times a piece of work against its anchor in the same process: each benchmark iteration
// runs both, alternating which goes first, so a busy machine slows both alike. The
// iteration time is the measured work's (register the benchmark with UseManualTime()),
// and the counter `name` (when not null) is anchor time / measured time: above 1 the work
// is faster than its anchor, below 1 slower.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

struct PairedTimes {
  double anchor = 0, measured = 0;  // seconds, summed over the iterations
};

template <class Anchor, class Measured>
PairedTimes runPaired(benchmark::State& state, const char* name, Anchor&& anchor,
                      Measured&& measured) {
  using Clock = std::chrono::steady_clock;
  auto timed = [](auto& work) {
    auto t0 = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  PairedTimes times;
  bool anchorFirst = true;
  for (auto _ : state) {
    double a, m;
    if (anchorFirst) {
      a = timed(anchor);
      m = timed(measured);
    } else {
      m = timed(measured);
      a = timed(anchor);
    }
    anchorFirst = !anchorFirst;
    times.anchor += a;
    times.measured += m;
    state.SetIterationTime(m);
  }
  if (name && times.measured > 0) state.counters[name] = times.anchor / times.measured;
  return times;
}
