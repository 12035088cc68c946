// What a test's VM prints, gathered in one text: the tests set capturePrint as the VM's print
// and error functions and read g_printed.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "squirrel.h"

inline std::string g_printed;

inline void capturePrint(HSQUIRRELVM, const SQChar *fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g_printed += buf;
}
