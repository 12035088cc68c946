// Compiles random text as a Squirrel script and runs it under a small execution budget, with the
// libraries that touch no files or commands (compiled closures have their own target).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sqstdlib.h"
#include "squirrel.h"

namespace {

void Quiet(HSQUIRRELVM, const SQChar *, ...) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HSQUIRRELVM v = sq_open(256);
  sq_setprintfunc(v, Quiet, Quiet);
  sqstd_seterrorhandlers(v);
  sq_setexecutionbudget(v, 20000);
  sq_pushroottable(v);
  sqstd_register_bloblib(v);
  sqstd_register_mathlib(v);
  sqstd_register_stringlib(v);
  sq_pop(v, 1);
  if (SQ_SUCCEEDED(sq_compilebuffer(v, reinterpret_cast<const SQChar *>(data), (SQInteger)size, "fuzz", SQTrue))) {
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQTrue);
  }
  sq_settop(v, 0);
  sq_collectgarbage(v);
  sq_close(v);
  return 0;
}
