// The system library: clock, date, environment, files and commands.
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "sqstdlib.h"

namespace {

// Falls back to empty text when the argument is not a string, although the typemasks already
// demand one.
const char *ArgText(HSQUIRRELVM v, SQInteger i) {
  const SQChar *s = "";
  sq_getstring(v, i, &s);
  return s;
}

SQInteger system_getenv(HSQUIRRELVM v) {
  const char *val = getenv(ArgText(v, 2));
  // An unset variable returns nothing, which the script sees as null.
  if (!val) return 0;
  sq_pushstring(v, val, -1);
  return 1;
}
SQInteger system_system(HSQUIRRELVM v) {
  // The status is passed on exactly as the C library returns it, without decoding.
  sq_pushinteger(v, system(ArgText(v, 2)));
  return 1;
}
SQInteger system_clock(HSQUIRRELVM v) {
  // Processor time used, in seconds as a float, not wall-clock time.
  sq_pushfloat(v, (SQFloat)clock() / (SQFloat)CLOCKS_PER_SEC);
  return 1;
}
SQInteger system_time(HSQUIRRELVM v) {
  sq_pushinteger(v, (SQInteger)time(nullptr));
  return 1;
}
SQInteger system_remove(HSQUIRRELVM v) {
  if (remove(ArgText(v, 2)) != 0) return sq_throwerror(v, "remove() failed");
  return 0;
}
SQInteger system_rename(HSQUIRRELVM v) {
  if (rename(ArgText(v, 2), ArgText(v, 3)) != 0) return sq_throwerror(v, "rename() failed");
  return 0;
}
void Slot(HSQUIRRELVM v, const char *name, SQInteger value) {
  sq_pushstring(v, name, -1);
  sq_pushinteger(v, value);
  sq_rawset(v, -3);
}
// Argument 2 is a time in seconds (defaulting to now); argument 3 is a character code, where 'u'
// gives UTC and any other value local time.
SQInteger system_date(HSQUIRRELVM v) {
  time_t t = time(nullptr);
  SQInteger it;
  if (sq_gettop(v) > 1 && SQ_SUCCEEDED(sq_getinteger(v, 2, &it))) t = (time_t)it;
  SQInteger format = 'l';
  if (sq_gettop(v) > 2) sq_getinteger(v, 3, &format);
  struct tm parts;
  bool ok = format == 'u' ? gmtime_r(&t, &parts) != nullptr : localtime_r(&t, &parts) != nullptr;
  if (!ok) return sq_throwerror(v, "crt api failure");
  sq_newtable(v);
  Slot(v, "sec", parts.tm_sec);
  Slot(v, "min", parts.tm_min);
  Slot(v, "hour", parts.tm_hour);
  Slot(v, "day", parts.tm_mday);
  // month stays 0-based, so January is 0, while year adds 1900 to tm_year.
  Slot(v, "month", parts.tm_mon);
  Slot(v, "year", parts.tm_year + 1900);
  Slot(v, "wday", parts.tm_wday);
  Slot(v, "yday", parts.tm_yday);
  return 1;
}

// clock's nparamscheck of 0 turns the count check off, time demands exactly 'this', and date takes
// up to two numbers.
const SQRegFunction kSystemFuncs[] = {
    {"getenv", system_getenv, 2, ".s"}, {"system", system_system, 2, ".s"}, {"clock", system_clock, 0, nullptr},
    {"time", system_time, 1, nullptr},  {"remove", system_remove, 2, ".s"}, {"rename", system_rename, 3, ".ss"},
    {"date", system_date, -1, ".nn"},
};

}  // namespace

void RegisterFunctions(HSQUIRRELVM v, const SQRegFunction *funcs, size_t n);

SQRESULT sqstd_register_systemlib(HSQUIRRELVM v) {
  RegisterFunctions(v, kSystemFuncs, sizeof kSystemFuncs / sizeof kSystemFuncs[0]);
  return SQ_OK;
}
