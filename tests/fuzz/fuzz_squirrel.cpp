// Compiles random text as a Squirrel script and runs it under a small execution budget
// (compiled closures have their own target).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/squirrel_fuzz_vm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HSQUIRRELVM v = OpenFuzzVm(true);
  if (SQ_SUCCEEDED(sq_compilebuffer(v, reinterpret_cast<const SQChar *>(data), (SQInteger)size, "fuzz", SQTrue))) {
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQTrue);
  }
  CloseFuzzVm(v);
  return 0;
}
