// Millisecond clock over CLOCK_MONOTONIC, sleeps, and the settable test clock.
#include "platform/clock.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace {

std::atomic<bool> g_testClockOn{false};
// The thread whose sleeps (and reads, with a read step) move the test clock: the one that
// turned it on (the engine's main thread, a test's own). Other threads' sleeps pass in
// real time and leave the clock to it: a worker polling in 1 ms sleeps would otherwise
// run the clock ahead of the script.
std::atomic<std::thread::id> g_testClockOwner{};
std::atomic<uint32_t> g_testClockNow{0};
std::atomic<uint64_t> g_testClockSlept{0};
std::atomic<uint32_t> g_testClockReadStep{0};

}  // namespace

uint32_t timeGetTime() {
  if (g_testClockOn.load(std::memory_order_acquire)) {
    if (g_testClockOwner.load() != std::this_thread::get_id()) return g_testClockNow.load(std::memory_order_acquire);
    return g_testClockNow.fetch_add(g_testClockReadStep.load(std::memory_order_relaxed), std::memory_order_acq_rel);
  }
  return monotonicTime();
}

uint32_t monotonicTime() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void platformSleep(uint32_t ms) {
  if (g_testClockOn.load(std::memory_order_acquire) && g_testClockOwner.load() == std::this_thread::get_id()) {
    g_testClockNow.fetch_add(ms, std::memory_order_acq_rel);
    g_testClockSlept.fetch_add(ms, std::memory_order_relaxed);
    return;
  }
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void clockUseTestTime(bool on, uint32_t now) {
  g_testClockOwner.store(std::this_thread::get_id());
  g_testClockNow.store(now, std::memory_order_release);
  g_testClockSlept.store(0, std::memory_order_relaxed);
  g_testClockReadStep.store(0, std::memory_order_relaxed);
  g_testClockOn.store(on, std::memory_order_release);
}

bool clockTestTimeOn() { return g_testClockOn.load(std::memory_order_acquire); }

void clockSetTestTime(uint32_t now) { g_testClockNow.store(now, std::memory_order_release); }

void clockStepTestTime(uint32_t ms) { g_testClockNow.fetch_add(ms, std::memory_order_acq_rel); }

void clockStepTestTimeOnRead(uint32_t ms) { g_testClockReadStep.store(ms, std::memory_order_relaxed); }

uint64_t clockTestSleptMs() { return g_testClockSlept.load(std::memory_order_relaxed); }
