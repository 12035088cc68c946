// Feeds bytes to the compiled-closure reader; what it accepts is run under an execution budget
// (without the string library, whose regular expressions the compiler target covers).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tests/fuzz/squirrel_fuzz_vm.h"

namespace {

struct Bytes {
  const uint8_t *data;
  size_t size, pos;
};

SQInteger ReadBytes(SQUserPointer up, SQUserPointer buf, SQInteger n) {
  Bytes *b = static_cast<Bytes *>(up);
  size_t take = b->size - b->pos < (size_t)n ? b->size - b->pos : (size_t)n;
  if (take) memcpy(buf, b->data + b->pos, take);
  b->pos += take;
  return (SQInteger)take;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HSQUIRRELVM v = OpenFuzzVm(false);
  Bytes b{data, size, 0};
  if (SQ_SUCCEEDED(sq_readclosure(v, ReadBytes, &b))) {
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQFalse);
  }
  CloseFuzzVm(v);
  return 0;
}
