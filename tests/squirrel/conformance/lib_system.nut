// The system library with edge arguments.
dofile("lib_cases.inc");

NAME <- "lib_system_test.tmp";
OTHER <- "lib_system_test2.tmp";
local f = file(NAME, "w");
f.close();
// date(time, format): the slots of that time, in UTC with 'u' (any other format is local time).
run([
  "date(0, 'u')", "date(86400 * 365 + 3661, 'u')", "date(1.9, 'u').sec", "typeof date().year", "typeof date(0).hour",
  "date(`0`)", "date(0, `u`)", "date(0, 'u', 1)", "typeof time()", "time(1)", "typeof clock()", "clock(1, 2) >= 0",
  "getenv(`LIB_SYSTEM_SURELY_UNSET`)", "typeof getenv(`PATH`)", "getenv()", "getenv(5)",
  "system(`exit 3`) != 0", "system()", "rename(NAME, OTHER)", "rename(NAME, OTHER)", "remove(OTHER)", "remove(OTHER)",
  "remove()", "rename(NAME)",
]);
