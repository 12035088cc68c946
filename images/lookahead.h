// Read-ahead of the images the coming script lines name, into the image cache, while an
// effect runs (on a thread of its own) or after it (on the calling thread).
#pragma once
#include <atomic>
#include <cstdint>

struct Image;

// The job record of the read-ahead thread; it lives on the starter's stack until
// waitLookaheadThread has returned.
struct LookaheadThreadJob {
  std::atomic<int32_t> state{0};    // 1 while running, -1 when done
  const int32_t* budget = nullptr;  // time budget in milliseconds
};

// One pass: scans the level-2 lines after the current position with the rules, keeps the
// named images and the stop images in the cache (releasing the others), and loads the
// missing ones and then their base images on the worker threads. deadline: timeGetTime
// bound after which every worker slot is used (0: none, every slot from the start).
void runLookaheadPass(uint32_t deadline);
// One pass without a deadline on the calling thread, unless jump mode is on or
// "LookaHead" is 0; writes "lookahead" into currentCommandName.
void runLookahead();
// Reads and decodes one image file for a worker (tests put a fake here); null on failure.
extern Image* (*g_lookaheadLoadImage)(const char* path);
// Starts the read-ahead thread on the job under the same conditions as runLookahead; the
// thread turns the budget into a deadline, runs one pass and sets the state to -1.
void startLookaheadThread(LookaheadThreadJob* job);
// Returns at once when no thread was started; else polls the job every millisecond,
// calling pump (when given) each time, until the thread is done, then joins it. A pump
// that returns 0 (the quit message) sets g_quitRequest and ends the wait early; the
// thread is still joined.
void waitLookaheadThread(LookaheadThreadJob* job, int (*pump)());
