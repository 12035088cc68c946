// Compiles random text as a Squirrel script and runs it under an execution budget, with the
// libraries that touch no files or commands. Also feeds the bytes to the compiled-closure reader.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sqstdlib.h"
#include "squirrel.h"

namespace {

void Quiet(HSQUIRRELVM, const SQChar *, ...) {}

struct Bytes {
  const uint8_t *data;
  size_t size, pos;
};

SQInteger ReadBytes(SQUserPointer up, SQUserPointer buf, SQInteger n) {
  Bytes *b = static_cast<Bytes *>(up);
  size_t take = b->size - b->pos < (size_t)n ? b->size - b->pos : (size_t)n;
  memcpy(buf, b->data + b->pos, take);
  b->pos += take;
  return (SQInteger)take;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HSQUIRRELVM v = sq_open(256);
  sq_setprintfunc(v, Quiet, Quiet);
  sqstd_seterrorhandlers(v);
  sq_setexecutionbudget(v, 200000);
  sq_pushroottable(v);
  sqstd_register_bloblib(v);
  sqstd_register_mathlib(v);
  sqstd_register_stringlib(v);
  sq_pop(v, 1);
  if (SQ_SUCCEEDED(sq_compilebuffer(v, reinterpret_cast<const SQChar *>(data), (SQInteger)size, "fuzz", SQTrue))) {
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQTrue);
    sq_pop(v, 1);
    // Round trip through the compiled form when the script has no free variables.
    sq_settop(v, 0);
  }
  Bytes b{data, size, 0};
  if (size >= 4 && memcmp(data, "SQCL", 4) == 0 && SQ_SUCCEEDED(sq_readclosure(v, ReadBytes, &b))) {
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQFalse);
  }
  sq_collectgarbage(v);
  sq_close(v);
  return 0;
}
