// Cooperative threads: newthread, suspend and the thread methods.
#include "native.h"

SQObjectPtr NewThread(SQVM *maker, SQInteger stacksize) {
  SQVM *t = new SQVM(maker->ss);
  SQObjectPtr to(t);
  t->Grow(stacksize > 64 ? stacksize : 64);
  t->roottable = maker->roottable;
  t->errorhandler = maker->errorhandler;
  t->debughook = maker->debughook;  // a new thread reports to the hook of the thread that made it
  t->nativedebughook = maker->nativedebughook;
  return to;
}

namespace {

SQInteger base_newthread(HSQUIRRELVM v) {
  SQObjectPtr to = NewThread(v, 64);
  _thread(to)->threadfunc = Arg(v, 1);
  return Ret(v, to);
}

// suspend([value]): stops the running thread, and in the main script the VM, which returns to
// its host; wakeup() or sq_wakeupvm continues it.
SQInteger base_suspend(HSQUIRRELVM v) {
  for (size_t k = 0; k + 1 < v->frames.size(); ++k)
    if (!v->frames[k].closure) return sq_throwerror(v, "cannot suspend through native calls/metamethods");
  return sq_suspendvm(v);
}

SQVM *Self(SQVM *v) { return _thread(Arg(v, 0)); }

// Moves an error of the thread to the calling VM.
SQInteger Propagate(SQVM *v, SQVM *t) {
  v->lasterror = t->lasterror;
  t->lasterror.Null();
  v->errorhandled = true;
  return SQ_ERROR;
}

SQInteger thread_call(HSQUIRRELVM v) {
  SQObjectPtr self = Arg(v, 0);
  SQVM *t = Self(v);
  if (t->vmstate != SQ_VMSTATE_IDLE) {  // a running or suspended thread: 3.0 raises null
    sq_pushnull(v);
    return sq_throwobject(v);
  }
  if (t->threadfunc._type == OT_NULL) return sq_throwerror(v, "the thread has no function");
  SQInteger nargs = NArgs(v);
  t->Reserve(nargs + 1);
  SQInteger funcidx = t->top;
  t->Push(t->threadfunc);
  t->Push(t->roottable);
  for (SQInteger k = 1; k < nargs; ++k) t->Push(Arg(v, k));
  t->vmstate = SQ_VMSTATE_RUNNING;
  try {
    CallStackValue(t, funcidx, nargs, true);
  } catch (SQException &) {
    t->vmstate = SQ_VMSTATE_IDLE;
    return Propagate(v, t);
  }
  if (t->suspending) {
    t->vmstate = SQ_VMSTATE_SUSPENDED;
    SQObjectPtr val = t->suspendvalue;
    t->suspendvalue.Null();
    return Ret(v, val);
  }
  t->vmstate = SQ_VMSTATE_IDLE;
  SQObjectPtr res = t->stack[funcidx];
  t->Pop(t->top - funcidx);
  return Ret(v, res);
}

SQInteger thread_wakeup(HSQUIRRELVM v) {
  SQObjectPtr self = Arg(v, 0);
  SQVM *t = Self(v);
  if (t->vmstate == SQ_VMSTATE_IDLE) return sq_throwerror(v, "cannot wakeup a idle thread");
  if (t->vmstate == SQ_VMSTATE_RUNNING) return sq_throwerror(v, "cannot wakeup a running thread");
  SQObjectPtr val = NArgs(v) > 1 ? Arg(v, 1) : SQObjectPtr(), out;
  t->vmstate = SQ_VMSTATE_RUNNING;
  bool finished;
  try {
    finished = ResumeSuspended(t, val, out, true);
  } catch (SQException &) {
    t->vmstate = SQ_VMSTATE_IDLE;
    return Propagate(v, t);
  }
  t->vmstate = finished ? SQ_VMSTATE_IDLE : SQ_VMSTATE_SUSPENDED;
  return Ret(v, out);
}

SQInteger thread_getstatus(HSQUIRRELVM v) {
  switch (Self(v)->vmstate) {
    case SQ_VMSTATE_RUNNING: return Ret(v, MakeString(v->ss, "running"));
    case SQ_VMSTATE_SUSPENDED: return Ret(v, MakeString(v->ss, "suspended"));
    default: return Ret(v, MakeString(v->ss, "idle"));
  }
}

SQInteger thread_getstackinfos(HSQUIRRELVM v) { return PushStackInfos(v, Self(v), NumToInt(Arg(v, 1))); }

const NativeDef kThreadFuncs[] = {
    {"newthread", base_newthread, 2, ".c"},
    {"suspend", base_suspend, -1, nullptr},
};

}  // namespace

void RegisterThreadLib(SQVM *v, SQTable *root) {
  RegisterNatives(v, root, kThreadFuncs, sizeof kThreadFuncs / sizeof kThreadFuncs[0]);
}

void RegisterThreadDelegate(SQSharedState *ss, SQTable *t) {
  static const NativeDef defs[] = {
      {"call", thread_call, -1, "v"},
      {"wakeup", thread_wakeup, -1, "v"},
      {"getstatus", thread_getstatus, 1, "v"},
      {"getstackinfos", thread_getstackinfos, 2, "vn"},
      {"weakref", obj_weakref, 1, nullptr},
      {"tostring", obj_tostring, 1, "."},
  };
  FillNatives(ss, t, defs, sizeof defs / sizeof defs[0]);
}

// The caller of call() or wakeup() gets the value on top of the native's stack: suspend's last
// argument, or with none the 'this' of its call.
SQRESULT sq_suspendvm(HSQUIRRELVM v) {
  if (v->vmstate == SQ_VMSTATE_SUSPENDED) return sq_throwerror(v, "the vm is already suspended");
  if (v->executedepth != 1) return sq_throwerror(v, "cannot suspend through native calls/metamethods");
  v->suspendvalue = v->Top();
  v->suspending = true;
  return 0;
}

SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool resumedret, SQBool retval, SQBool raiseerror, SQBool) {
  if (v->vmstate != SQ_VMSTATE_SUSPENDED && !v->suspending) return sq_throwerror(v, "the vm is not suspended");
  SQObjectPtr val;
  if (resumedret) {
    val = v->Top();
    v->Pop();
  }
  SQObjectPtr out;
  bool finished;
  // Once the run ends the stack holds the callee again, as after a call that never suspended.
  SQInteger funcidx = v->suspendfuncidx;
  SQObjectPtr callee = v->stack[funcidx];
  v->vmstate = SQ_VMSTATE_RUNNING;
  try {
    finished = ResumeSuspended(v, val, out, raiseerror != 0);
  } catch (SQException &) {
    v->vmstate = SQ_VMSTATE_IDLE;
    v->Push(callee);
    return SQ_ERROR;
  }
  if (finished) {
    v->vmstate = SQ_VMSTATE_IDLE;
    v->Push(callee);
  } else {
    v->vmstate = SQ_VMSTATE_SUSPENDED;
    v->suspending = false;
  }
  if (retval) v->Push(out);
  return SQ_OK;
}
