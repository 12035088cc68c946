// Command-line runner: sq file.nut [arguments...]
#include <cstdarg>
#include <cstdio>

#include "sqstdlib.h"
#include "squirrel.h"

namespace {

void PrintOut(HSQUIRRELVM, const SQChar *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stdout, fmt, ap);
  va_end(ap);
}

void PrintErr(HSQUIRRELVM, const SQChar *fmt, ...) {
  fflush(stdout);
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
  fflush(stderr);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: sq file.nut [arguments...]\n");
    return 2;
  }
  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, PrintOut, PrintErr);
  sqstd_seterrorhandlers(v);
  sq_pushroottable(v);
  sqstd_register_bloblib(v);
  sqstd_register_iolib(v);
  sqstd_register_mathlib(v);
  sqstd_register_systemlib(v);
  sqstd_register_stringlib(v);
  sq_pop(v, 1);
  int status = 0;
  if (SQ_FAILED(sqstd_loadfile(v, argv[1], SQTrue))) {
    // A file that cannot be read or compiled: the compiler's report went to the error output,
    // and the error itself goes to the output as 3.0's runner prints it.
    const SQChar *err = "";
    sq_getlasterror(v);
    if (SQ_SUCCEEDED(sq_getstring(v, -1, &err))) printf("Error [%s]\n", err);
    sq_pop(v, 1);
    status = 1;
  } else {
    sq_pushroottable(v);
    for (int i = 2; i < argc; ++i) sq_pushstring(v, argv[i], -1);
    if (SQ_FAILED(sq_call(v, argc - 1, SQTrue, SQTrue))) {
      status = 1;
    } else {
      SQInteger ret;  // an integer the script returns is the exit status, as with 3.0's runner
      if (SQ_SUCCEEDED(sq_getinteger(v, -1, &ret)) && sq_gettype(v, -1) == OT_INTEGER) status = (int)ret;
      sq_pop(v, 1);
    }
    sq_pop(v, 1);
  }
  fflush(stdout);
  sq_close(v);
  return status;
}
