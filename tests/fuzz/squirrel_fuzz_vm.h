// The virtual machine both Squirrel fuzz targets run in: quiet, with a small execution budget
// and the libraries that touch no files or commands.
#pragma once
#include "sqstdlib.h"
#include "squirrel.h"

inline void FuzzQuiet(HSQUIRRELVM, const SQChar *, ...) {}

inline HSQUIRRELVM OpenFuzzVm(bool stringlib) {
  HSQUIRRELVM v = sq_open(256);
  sq_setprintfunc(v, FuzzQuiet, FuzzQuiet);
  sqstd_seterrorhandlers(v);
  sq_setexecutionbudget(v, 20000);
  sq_pushroottable(v);
  sqstd_register_bloblib(v);
  sqstd_register_mathlib(v);
  if (stringlib) sqstd_register_stringlib(v);
  sq_pop(v, 1);
  return v;
}

inline void CloseFuzzVm(HSQUIRRELVM v) {
  sq_settop(v, 0);
  sq_collectgarbage(v);
  sq_close(v);
}
