// Registers a table of native functions in the table on top of the stack.
#include <cstddef>

#include "sqstdlib.h"

void RegisterFunctions(HSQUIRRELVM v, const SQRegFunction *funcs, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    sq_pushstring(v, funcs[i].name, -1);
    sq_newclosure(v, funcs[i].f, 0);
    sq_setparamscheck(v, funcs[i].nparamscheck, funcs[i].typemask);
    sq_setnativeclosurename(v, -1, funcs[i].name);
    sq_newslot(v, -3, SQFalse);
  }
}

// Gives the instance 'this' (of the class tagged tag) its native object, releasing the one an
// earlier constructor call gave it. On failure the object is released and an error raised.
SQRESULT SetInstanceObject(HSQUIRRELVM v, const void *tag, SQUserPointer p, SQRELEASEHOOK release) {
  SQUserPointer old = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 1, &old, (SQUserPointer)tag))) {
    release(p, 0);
    return SQ_ERROR;
  }
  if (old) release(old, 0);
  sq_setinstanceup(v, 1, p);
  sq_setreleasehook(v, 1, release);
  return SQ_OK;
}
