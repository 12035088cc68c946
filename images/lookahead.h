// Read-ahead of the images the coming script lines name, into the image cache, while an
// effect runs (on a thread of its own) or after it (on the calling thread). The pass
// itself is empty for now: it returns at once; the job protocol around it is complete.
#pragma once
#include <atomic>
#include <cstdint>

// The job record of the read-ahead thread; it lives on the starter's stack until
// waitLookaheadThread has returned.
struct LookaheadThreadJob {
  std::atomic<int32_t> state{0};    // 1 while running, -1 when done
  const int32_t* budget = nullptr;  // time budget in milliseconds
};

// One pass on the calling thread, unless jump mode is on or "LookaHead" is 0; writes
// "lookahead" into currentCommandName. deadline: timeGetTime bound, 0 for none.
void runLookahead(uint32_t deadline);
// Starts the read-ahead thread on the job under the same conditions as runLookahead; the
// thread turns the budget into a deadline, runs one pass and sets the state to -1.
void startLookaheadThread(LookaheadThreadJob* job);
// Returns at once when no thread was started; else polls the job every millisecond,
// calling pump (when given) each time, until the thread is done, then joins it. A pump
// that returns 0 (the quit message) ends the wait early; the thread is still joined.
void waitLookaheadThread(LookaheadThreadJob* job, int (*pump)());
