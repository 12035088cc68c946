// Millisecond clock: CLOCK_MONOTONIC as an unsigned 32-bit count that wraps, and the
// engine's sleeps.
//
// Test clock: clockUseTestTime(true, t) makes timeGetTime return t instead of the
// monotonic count; clockSetTestTime and clockStepTestTime move it, and every sleep of the
// thread that turned it on advances it by the slept milliseconds at once instead of
// waiting, so pacing code (frame limiter, sound requests due at a time) runs
// deterministically and fast. Sleeps of other threads (workers) wait in real time and do
// not move it. clockUseTestTime(false) returns to the real clock. The state is atomic:
// worker threads may read the clock while a test moves it.
#pragma once
#include <cstdint>

uint32_t timeGetTime();
// The monotonic count also while the test clock is on: for limits that must pass in real
// time.
uint32_t monotonicTime();
// Sleeps whole milliseconds (the limiter's 1 ms sleep among them).
void platformSleep(uint32_t ms);

void clockUseTestTime(bool on, uint32_t now = 0);
bool clockTestTimeOn();
void clockSetTestTime(uint32_t now);
void clockStepTestTime(uint32_t ms);
// Each read of the test clock by its thread then moves it on by ms after answering: the
// time that passes between two reads (a message pump, say) without a test hook in between.
// Off (0) again with clockUseTestTime.
void clockStepTestTimeOnRead(uint32_t ms);
// Milliseconds the test clock's thread slept through platformSleep while the clock was on
// (tests read how long pacing code waited); clockUseTestTime resets it.
uint64_t clockTestSleptMs();
