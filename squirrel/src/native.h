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
// Pushes the table getstackinfos() gives for a call level of target (0 is its newest frame).
SQInteger PushStackInfos(SQVM *v, SQVM *target, SQInteger level);
// The methods every object type shares.
SQInteger obj_tostring(HSQUIRRELVM v);
SQInteger obj_weakref(HSQUIRRELVM v);
// Fills a table with natives without needing a running VM.
void FillNatives(SQSharedState *ss, SQTable *t, const NativeDef *defs, size_t n);
void RegisterThreadLib(SQVM *v, SQTable *root);
