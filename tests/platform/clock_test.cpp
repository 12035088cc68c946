// The settable test clock: it stands still until stepped, its own thread's sleeps advance
// it at once, and the real clock comes back when it is switched off.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"

TEST(TestClock, SetStepSleepAndWrap) {
  clockUseTestTime(true, 1000);
  EXPECT_TRUE(clockTestTimeOn());
  EXPECT_EQ(timeGetTime(), 1000u);
  EXPECT_EQ(timeGetTime(), 1000u);  // stands still
  clockStepTestTime(16);
  EXPECT_EQ(timeGetTime(), 1016u);
  platformSleep(1);
  platformSleep(3);
  EXPECT_EQ(timeGetTime(), 1020u);
  EXPECT_EQ(clockTestSleptMs(), 4u);
  clockSetTestTime(0xFFFFFFFFu);
  clockStepTestTime(2);
  EXPECT_EQ(timeGetTime(), 1u);  // wraps like the 32-bit count
  clockUseTestTime(false);
  EXPECT_FALSE(clockTestTimeOn());
  const uint32_t a = timeGetTime();
  platformSleep(2);
  EXPECT_GE(timeGetTime() - a, 2u);
}

// Only the thread that turned the test clock on moves it: another thread's sleeps wait in
// real time and its reads do not step it, so a worker polling the clock leaves it to the
// script.
TEST(TestClock, OtherThreadsLeaveItWhereItStands) {
  clockUseTestTime(true, 1000);
  clockStepTestTimeOnRead(5);
  std::thread([] {
    const auto before = std::chrono::steady_clock::now();
    platformSleep(3);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(3));
    EXPECT_EQ(timeGetTime(), 1000u);
    EXPECT_EQ(timeGetTime(), 1000u);
  }).join();
  EXPECT_EQ(clockTestSleptMs(), 0u);
  EXPECT_EQ(timeGetTime(), 1000u);
  EXPECT_EQ(timeGetTime(), 1005u);  // its own reads step it
  platformSleep(10);
  EXPECT_EQ(timeGetTime(), 1020u);
  clockUseTestTime(false);
}
