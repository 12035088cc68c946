// The settable test clock: it stands still until stepped, sleeps advance it at once,
// and the real clock comes back when it is switched off.
#include <gtest/gtest.h>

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
