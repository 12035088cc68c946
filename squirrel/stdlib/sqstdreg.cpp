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
