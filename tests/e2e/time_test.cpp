// Calendar commands in the engine binary, run under a fixed time zone (JST).
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_fixture.h"

namespace {

TEST(TimeGame, WeekdaysAndLocalTimesUnderJst) {
  TestGame game;
  game.addScript("script/0.txt",
                 "getWeek 2000, 1, 1, %1:print %1\n"
                 "getWeek 2024, 2, 30, %1:print %1\n"
                 "getWeek 2023, 13, 1, %1:print %1\n"
                 "print '|'\n"
                 "getLocalTime2 0, %1, %2, %3, %4, %5, %6\n"
                 "print %1:print '-':print %2:print '-':print %3:print ' ':print %4:print ':':print %5:print ':':print %6\n"
                 "print '|'\n"
                 "getLocalTime2 1700000000, %1, %2, %3, %4, %5, %6\n"
                 "print %1:print '-':print %2:print '-':print %3:print ' ':print %4:print ':':print %5:print ':':print %6\n"
                 "print '|'\n"
                 "getLocalTime %1, %2, %3, %4, %5, %6\n"
                 "print %1 >= 2024 && %2 >= 1 && %2 <= 12 && %4 <= 23\n"
                 "getLocalTime2 0, %1, %2\n"  // results without variables are dropped
                 "print '|':print %1:print %2\n");
  ASSERT_TRUE(game.pack());
  // JST-9, as a POSIX zone string, is nine hours ahead of UTC, so the expected local times do not
  // depend on the machine's own zone.
  GameRun run = runInTimeZone(game, "JST-9");
  EXPECT_EQ(run.exitCode, 0);
  // February 30, 2024 rolls over to Friday, March 1 (5), and month 13 of 2023 to Monday, January
  // 1, 2024 (1), after Saturday (6). Epoch 0 is 9:00 in JST; 1700000000 is 22:13:20 UTC on
  // November 14, so 7:13:20 the next day. Fields print unpadded.
  EXPECT_EQ(run.out, "651|1970-1-1 9:0:0|2023-11-15 7:13:20|1|19701");
  EXPECT_EQ(run.log, "");
}

}  // namespace
