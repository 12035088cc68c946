// Times a piece of work against its anchor in the same process: each benchmark iteration
// runs both, alternating which goes first, so a busy machine slows both alike. The
// iteration time is the measured work's (register the benchmark with UseManualTime()),
// and the counter `name` (when not null) is anchor time / measured time: above 1 the work
// is faster than its anchor, below 1 slower. The clock is the wall clock unless one is
// passed: work that runs on the calling thread alone is better timed by threadCpuSeconds,
// which other processes' load does not inflate.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>

struct PairedTimes {
  double anchor = 0, measured = 0;  // seconds, summed over the iterations
};

inline double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time the calling thread has used, in seconds.
inline double threadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class Anchor, class Measured>
PairedTimes runPaired(benchmark::State& state, const char* name, Anchor&& anchor, Measured&& measured,
                      double (*now)() = wallSeconds) {
  auto timed = [now](auto& work) {
    const double t0 = now();
    work();
    return now() - t0;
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
