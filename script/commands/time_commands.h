// Calendar commands: getLocalTime, getLocalTime2, getWeek.
#pragma once
#include <cstdint>

void cmd_getLocalTime(void* vm);   // %year, %month, %day, %hour, %minute, %second (now)
void cmd_getLocalTime2(void* vm);  // time, then the six results (local time of that time)
void cmd_getWeek(void* vm);        // year, month, day, %weekday (0 Sunday .. 6 Saturday)

// Weekday of a date; months and days outside their ranges roll over.
int weekdayOf(int64_t year, int64_t month, int64_t day);
