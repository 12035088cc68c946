// Calendar commands over the local time zone.
#include "script/commands/time_commands.h"

#include <ctime>

#include "script/host/command_args.h"
#include "script/host/command_table.h"
#include "script/core/error_report.h"
#include "script/core/script_cp932.h"
#include "script/core/script_host.h"

namespace {

int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = floorDiv(year, 400);
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// Year, month, day, hour, minute, second of a time in local time, delivered from
// position first on as one multi-value result.
void deliverLocalTime(void* vm, int first, int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&time, &local)) local = std::tm{};  // out of the calendar's range: zeros
  const int values[6] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
  g_scriptHost.newResultList(vm);
  for (int k = 0; k < 6; ++k) {
    g_scriptHost.returnInt(vm, first + k, values[k]);
    g_scriptHost.appendResult(vm);
  }
}

}  // namespace

int weekdayOf(int64_t year, int64_t month, int64_t day) {
  // Months outside 1..12 roll into neighbouring years and days into neighbouring
  // months, as the calendar conversion does; 1970-01-01 was a Thursday.
  const int64_t monthIndex = month - 1;
  year += floorDiv(monthIndex, 12);
  const int64_t days = daysFromCivil(year, floorMod(monthIndex, 12) + 1, 1) + (day - 1);
  return static_cast<int>(floorMod(days + 4, 7));
}

void cmd_getLocalTime(void* vm) {
  setCommandName("getLocalTime");
  deliverLocalTime(vm, 1, static_cast<int64_t>(std::time(nullptr)));
}

void cmd_getLocalTime2(void* vm) {
  setCommandName("getLocalTime2");
  deliverLocalTime(vm, 2, g_scriptHost.getArgInt64(vm, 1));
}

void cmd_getWeek(void* vm) {
  setCommandName("getWeek");
  g_scriptHost.returnInt(vm, 4, weekdayOf(g_scriptHost.getArgInt(vm, 1), g_scriptHost.getArgInt(vm, 2),
                                          g_scriptHost.getArgInt(vm, 3)));
}
