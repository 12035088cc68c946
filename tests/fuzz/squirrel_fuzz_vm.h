// The virtual machine both Squirrel fuzz targets run in: quiet, with a small execution budget
// and the libraries that touch no files or commands. Building one (its delegates and libraries
// are hundreds of objects, each checked by the sanitizers) costs far more than most inputs, so
// one VM serves many inputs: each starts from a copy of the pristine root table, an empty
// constant table and the standard handlers, and the VM is built again every few hundred inputs
// so that what scripts change in shared objects (a library class's members) cannot pile up.
#pragma once
#include "sqstdlib.h"
#include "squirrel.h"

inline void FuzzQuiet(HSQUIRRELVM, const SQChar *, ...) {}

constexpr int kFuzzVmInputs = 500;       // inputs one VM serves
constexpr SQInteger kFuzzVmSteps = 5000;  // calls and backward jumps one input may make
constexpr SQInteger kFuzzRexSteps = 200000;  // the work of one regular expression match or search

inline HSQUIRRELVM OpenFuzzVm(bool stringlib) {
  static HSQUIRRELVM v = nullptr;
  static HSQOBJECT pristine;
  static int inputs = 0;
  if (v && ++inputs >= kFuzzVmInputs) {
    sq_release(v, &pristine);
    sq_close(v);
    v = nullptr;
  }
  if (!v) {
    inputs = 0;
    v = sq_open(256);
    sq_setprintfunc(v, FuzzQuiet, FuzzQuiet);
    sq_pushroottable(v);
    sqstd_register_bloblib(v);
    sqstd_register_mathlib(v);
    if (stringlib) sqstd_register_stringlib(v);
    sqstd_rex_setstepbudget(kFuzzRexSteps);
    sq_getstackobj(v, -1, &pristine);
    sq_addref(v, &pristine);
    sq_pop(v, 1);
  }
  sq_pushobject(v, pristine);
  sq_clone(v, -1);
  sq_setroottable(v);
  sq_pop(v, 1);
  sq_newtable(v);
  sq_setconsttable(v);
  sq_pushnull(v);
  sq_setdebughook(v);
  sq_enabledebuginfo(v, SQTrue);
  sqstd_seterrorhandlers(v);
  sq_setexecutionbudget(v, kFuzzVmSteps);
  return v;
}

// Drops what the input left behind, cycles included; the VM stays for the next input.
inline void CloseFuzzVm(HSQUIRRELVM v) {
  sq_settop(v, 0);
  sq_collectgarbage(v);
}
