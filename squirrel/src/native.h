// Helpers for the built-in native functions, which reach the stack directly.
#pragma once
#include "vm.h"

struct NativeDef {
  const char *name;
  SQFUNCTION func;
  SQInteger nparams;  // as for sq_setparamscheck
  const char *mask;
};

// Argument n of the running native (0 is 'this').
inline SQObjectPtr &Arg(SQVM *v, SQInteger n) { return v->stack[v->frames.back().base + n]; }
// Number of arguments including 'this'.
inline SQInteger NArgs(SQVM *v) { return v->top - v->frames.back().base; }
inline SQInteger Ret(SQVM *v, const SQObjectPtr &o) {
  v->Push(o);
  return 1;
}

void RegisterNatives(SQVM *v, SQTable *t, const NativeDef *defs, size_t n);
void RegisterThreadLib(SQVM *v, SQTable *root);
