// Calendar commands under a fixed time zone (JST, nine hours ahead of UTC).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "runtime/crc.h"
#include "script/command_fixture.h"
#include "script/host/command_table.h"
#include "script/commands/time_commands.h"
#include "script/core/variables.h"

namespace {

// weekdayOf returns 0 for Sunday up to 6 for Saturday and rolls out-of-range months and days into
// neighbouring ones. For example, 2024-02-30 is March 1 (Friday, 5), month 13 of 2023 is January
// 2024 (Monday, 1), and day 0 of March is February 29 (Thursday, 4).
TEST(Weekday, RollsOverLikeTheCalendarConversion) {
  const struct {
    int64_t year, month, day;
    int weekday;
  } cases[] = {
      {2000, 1, 1, 6},  {2024, 2, 30, 5}, {1970, 1, 1, 4},   {2024, 2, 29, 4}, {2023, 13, 1, 1},
      {2024, 0, 1, 5},  {2024, 3, 0, 4},  {1900, 1, 1, 1},   {1600, 3, 1, 3},  {3000, 12, 31, 3},
      {2024, 1, -1, 6}, {2024, -11, 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(weekdayOf(c.year, c.month, c.day), c.weekday) << c.year << "-" << c.month << "-" << c.day;
}

class TimeCommandTest : public testing::Test {
 protected:
  // TZ "JST-9" followed by tzset fixes the zone that local-time conversions use. TearDown restores
  // or unsets the previous TZ, so later tests see the original zone.
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    hadTz_ = tz != nullptr;
    oldTz_ = tz ? tz : "";
    setenv("TZ", "JST-9", 1);
    tzset();
    for (const char* n : {"y", "mo", "d", "h", "mi", "s", "w"}) *declareIntVariable(n) = -1;
  }
  void TearDown() override {
    if (hadTz_) setenv("TZ", oldTz_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    clearScriptVariables();
  }
  static int32_t v(const char* name) { return *declareIntVariable(name); }
  bool hadTz_ = false;
  std::string oldTz_;
};

// The first argument is seconds since the epoch: 0 is 09:00 local time on 1970-01-01, and -32400
// (minus nine hours) is local midnight. 2147483647 is the largest signed 32-bit value.
TEST_F(TimeCommandTest, LocalTimeOfAGivenTime) {
  const struct {
    const char* time;
    int y, mo, d, h, mi, s;
  } cases[] = {
      {"0", 1970, 1, 1, 9, 0, 0},
      {"951782400", 2000, 2, 29, 9, 0, 0},
      {"2147483647", 2038, 1, 19, 12, 14, 7},
      {"-32400", 1970, 1, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    runCommand("getLocalTime2", std::string(c.time) + ", %y, %mo, %d, %h, %mi, %s");
    EXPECT_EQ(v("y"), c.y) << c.time;
    EXPECT_EQ(v("mo"), c.mo) << c.time;
    EXPECT_EQ(v("d"), c.d) << c.time;
    EXPECT_EQ(v("h"), c.h) << c.time;
    EXPECT_EQ(v("mi"), c.mi) << c.time;
    EXPECT_EQ(v("s"), c.s) << c.time;
  }
}

TEST_F(TimeCommandTest, NowAndWeekday) {
  // The clock may tick between the two reads, so only the year is compared exactly; month and hour
  // are checked by range.
  const std::time_t before = std::time(nullptr);
  runCommand("getLocalTime", "%y, %mo, %d, %h, %mi, %s");
  std::tm now{};
  localtime_r(&before, &now);
  EXPECT_EQ(v("y"), now.tm_year + 1900);
  EXPECT_TRUE(v("mo") >= 1 && v("mo") <= 12);
  EXPECT_TRUE(v("h") >= 0 && v("h") <= 23);
  runCommand("getWeek", "2000, 1, 1, %w");
  EXPECT_EQ(v("w"), 6);
  runCommand("getWeek", "2024, 2, 30, %w");
  EXPECT_EQ(v("w"), 5);
}

}  // namespace
