// The interpreter loop, call frames, generators and error unwinding.
#include <cmath>
#include <new>
#include <optional>

#include "opcodes.h"
#include "vm.h"

static void Execute(SQVM *v, bool raiseerror, size_t rootlevel);

SQVM::SQVM(SQSharedState *s) : SQCollectable(s, OT_THREAD) {}

SQVM::~SQVM() {
  for (SQInteger i = 0; i < stacksize; ++i) stack[i].~SQObjectPtr();
  free(stack);
}

void SQVM::Mark(std::vector<SQCollectable *> &work) {
  for (SQInteger i = 0; i < top; ++i) MarkValue(stack[i], work);
  MarkValue(roottable, work);
  MarkValue(lasterror, work);
  MarkValue(errorhandler, work);
  MarkValue(debughook, work);
  MarkValue(suspendvalue, work);
  MarkValue(threadfunc, work);
  for (SQOuter *o = openouters; o; o = o->nextopen)
    if (!o->mark) work.push_back(o);
}

void SQVM::Clear() {
  CloseOuters(this, 0);
  for (SQInteger i = 0; i < stacksize; ++i) stack[i].Null();
  top = 0;
  frames.clear();
  traps.clear();
  roottable.Null();
  lasterror.Null();
  errorhandler.Null();
  debughook.Null();
  suspendvalue.Null();
  threadfunc.Null();
}

void SQVM::Grow(SQInteger need) {
  if (need > kMaxStack) {
    // Leave room for the error handler to run.
    RaiseError(this, "stack overflow");
  }
  SQInteger n = stacksize ? stacksize : 64;
  while (n < need) n *= 2;
  if (n > kMaxStack + 256) n = kMaxStack + 256;
  SQObjectPtr *ns = static_cast<SQObjectPtr *>(malloc(sizeof(SQObjectPtr) * (size_t)n));
  if (!ns) RaiseError(this, "out of memory");
  if (stacksize) memcpy(static_cast<void *>(ns), stack, sizeof(SQObjectPtr) * (size_t)stacksize);
  for (SQInteger i = stacksize; i < n; ++i) new (&ns[i]) SQObjectPtr();
  free(stack);
  stack = ns;
  stacksize = n;
}

// ------------------------------------------------------------------ outers
static SQOuter *FindOuter(SQVM *v, SQInteger idx) {
  SQOuter **pp = &v->openouters;
  while (*pp && (*pp)->idx > idx) pp = &(*pp)->nextopen;
  if (*pp && (*pp)->idx == idx) return *pp;
  SQOuter *o = new SQOuter(v->ss);
  o->thread = v;
  o->idx = idx;
  o->nextopen = *pp;
  *pp = o;
  return o;
}

void CloseOuters(SQVM *v, SQInteger from) {
  while (v->openouters && v->openouters->idx >= from) {
    SQOuter *o = v->openouters;
    v->openouters = o->nextopen;
    o->value = v->stack[o->idx];
    o->open = false;
    o->thread = nullptr;
    o->nextopen = nullptr;
  }
}

SQOuter::~SQOuter() {
  if (open && thread) {
    SQOuter **pp = &thread->openouters;
    while (*pp && *pp != this) pp = &(*pp)->nextopen;
    if (*pp) *pp = nextopen;
  }
}

void SpendBudget(SQVM *v) {
  if (v->ss->budget <= 0) RaiseError(v, "the execution budget is exhausted");
  --v->ss->budget;
}

// A call from the host or a native starts a run of its own (see SQVM::runbase).
struct OwnRun {
  SQVM *v;
  bool raise;
  size_t base;
  OwnRun(SQVM *vm, bool raiseerror) : v(vm), raise(vm->runraise), base(vm->runbase) {
    v->runraise = raiseerror;
    v->runbase = v->frames.size();
  }
  ~OwnRun() {
    v->runraise = raise;
    v->runbase = base;
  }
};

// ------------------------------------------------------------------ the debug hook
// Every call of a script function is reported ('c') and so is every way out of it ('r'): a
// return, a yield, an error leaving it. A generator reports a call each time it is resumed; a
// frame a tail call took over returns once for each call it stood for. So calls and returns
// pair up, as they do in 3.0.
static bool HookActive(SQVM *v) {
  return !v->inhook && (v->debughook._type != OT_NULL || v->nativedebughook != nullptr);
}

// Reports a call ('c'), a return ('r') or a new line ('l') to the debug hook. A script hook gets
// null as the name of a function that has none. An error inside the hook ends the hook only: the
// code it watches goes on as if the hook had returned (a spent execution budget still stops the
// run).
static void CallHook(SQVM *v, int type, const SQFunctionProto *p, int32_t line) {
  if (v->inhook) return;
  const char *src = p->source._type == OT_STRING ? _string(p->source)->data : "unknown";
  v->inhook = true;
  if (v->nativedebughook) {
    v->nativedebughook(v, type, src, line, p->name._type == OT_STRING ? _string(p->name)->data : "unknown");
  } else {
    SQObjectPtr args[5] = {v->roottable, SQObjectPtr::Int(type), MakeString(v->ss, src), SQObjectPtr::Int(line),
                           p->name._type == OT_STRING ? p->name : SQObjectPtr()};
    SQObjectPtr hook = v->debughook, res, err = v->lasterror;
    bool handled = v->errorhandled;
    try {
      CallWith(v, hook, args, 5, res);
    } catch (SQException &) {
      v->inhook = false;
      if (BudgetSpent(v)) throw;
      v->lasterror = err;
      v->errorhandled = handled;
    }
  }
  v->inhook = false;
}

// The returns of a frame at line: one for the frame's own call and one for each tail call.
static void ReturnHook(SQVM *v, const SQFunctionProto *p, uint32_t tailcalls, int32_t line) {
  for (uint32_t k = 0; k <= tailcalls; ++k) CallHook(v, 'r', p, line);
}

// The returns of a frame of function p that an error leaves, at the line of the instruction
// before ip (the one that failed). The error on its way out is the one that counts, even when
// the budget ran out inside the hook.
static __attribute__((noinline)) void HookLeftByError(SQVM *v, const SQFunctionProto *p, const SQInstr *ip,
                                                      uint32_t tailcalls) {
  uint32_t pc = (uint32_t)(ip - p->code.data());
  SQObjectPtr err = v->lasterror;
  bool handled = v->errorhandled;
  try {
    ReturnHook(v, p, tailcalls, p->LineAt(pc ? pc - 1 : 0));
  } catch (SQException &) {
  }
  v->lasterror = err;
  v->errorhandled = handled;
}

// The same for the script frame on top, before it is dropped: the hook runs above it.
static __attribute__((noinline)) void HookFrameLeftByError(SQVM *v) {
  const SQCallInfo &ci = v->frames.back();
  SQObjectPtr keep(ci.closure);
  if (v->top < ci.top) v->top = ci.top;
  HookLeftByError(v, ci.closure->proto, ci.ip, ci.tailcalls);
}

// The call of a generator frame just resumed, at the line of the yield it stopped at (of its
// first instruction when it starts).
static __attribute__((noinline)) void HookResumed(SQVM *v) {
  const SQCallInfo &ci = v->frames.back();
  const SQFunctionProto *p = ci.closure->proto;
  uint32_t pc = (uint32_t)(ci.ip - p->code.data());
  CallHook(v, 'c', p, p->LineAt(pc ? pc - 1 : 0));
}

// A call and its return at once, for the call of a generator function (which makes the
// generator and runs none of its code), with the registers of the frame on top kept.
static __attribute__((noinline)) void HookGeneratorMade(SQVM *v, const SQFunctionProto *p) {
  SQInteger top = v->top;
  if (!v->frames.empty() && v->frames.back().top > v->top) v->top = v->frames.back().top;
  CallHook(v, 'c', p, p->LineAt(0));
  CallHook(v, 'r', p, p->LineAt(0));
  v->top = top;
}

// ------------------------------------------------------------------ frames
__attribute__((always_inline)) static inline void PopFrame(SQVM *v) {
  SQCallInfo f = v->frames.back();
  if (v->openouters && v->openouters->idx >= f.base) CloseOuters(v, f.base);
  if (f.native) v->ss->nestedruns--;
  uint32_t level = (uint32_t)v->frames.size() - 1;
  while (!v->traps.empty() && v->traps.back().framelevel >= level) v->traps.pop_back();
  SQInteger end = f.top > v->top ? f.top : v->top;
  if (end > v->stacksize) end = v->stacksize;
  for (SQInteger i = f.base; i < end; ++i) v->stack[i].Null();
  v->frames.pop_back();
  v->top = f.base;
}

// Drops a frame an error leaves: a generator running in it dies.
static void DropFrame(SQVM *v) {
  if (v->frames.back().gen) v->frames.back().gen->state = GenState::Dead;
  if (v->frames.back().closure && HookActive(v)) HookFrameLeftByError(v);
  PopFrame(v);
}

static void MakeGenerator(SQVM *v, SQClosure *c, SQInteger base);

// Prepares the registers of a script call: defaults, rest arguments and the bound environment.
static void PrepareArgs(SQVM *v, SQClosure *c, SQInteger base, SQInteger nargs) {
  SQFunctionProto *p = c->proto;
  SQInteger np = p->nparams;
  SQObjectPtr *S = v->stack;
  if (nargs < np) {
    SQInteger nd = p->ndefaults;
    if (np - nargs > nd) RaiseError(v, "wrong number of parameters");
    for (SQInteger k = nargs; k < np; ++k) S[base + k] = c->defaults[(size_t)(nd - (np - k))];
    nargs = np;
  }
  if (p->varparams) {
    SQArray *va = new SQArray(v->ss);
    SQObjectPtr vao(va);
    for (SQInteger k = np; k < nargs; ++k) {
      va->values.push_back(std::move(S[base + k]));
    }
    S[base + np] = vao;
  } else if (nargs > np) {
    RaiseError(v, "wrong number of parameters");
  }
  if (c->env._type == OT_WEAKREF) S[base] = _weakref(c->env)->obj;  // null once the environment died
}

// Pushes a frame for a script closure whose callee and arguments sit at funcidx.
__attribute__((always_inline)) static inline bool PushScriptFrame(SQVM *v, SQClosure *c, SQInteger funcidx, SQInteger nargs,
                                                                bool root) {
  SQFunctionProto *p = c->proto;
  SQInteger base = funcidx + 1;
  SQInteger newtop = base + p->stacksize;
  if (newtop + 8 > v->stacksize) v->Grow(newtop + 8);
  if (nargs != p->nparams || p->varparams || c->env._type != OT_NULL) PrepareArgs(v, c, base, nargs);
  if (p->generator) {
    MakeGenerator(v, c, base);
    return false;
  }
  if (v->frames.size() >= kMaxFrames) RaiseError(v, "stack overflow");
  if (v->ss->budgeted) SpendBudget(v);
  // Filled in place: a frame built aside and copied in is read back wider than it was written.
  SQCallInfo &ci = v->frames.emplace_back();
  ci.ip = p->code.data();
  ci.closure = c;
  ci.base = base;
  ci.top = newtop;
  ci.traps = (uint32_t)v->traps.size();
  ci.root = root;
  v->top = newtop;
  return true;
}

// A class called by the interpreter: its constructor runs as a frame of the loop (so that
// constructors nest as deep as calls) and returns the new instance. Other constructors (natives,
// bound or generator functions) go through CallAt.
static __attribute__((noinline)) bool PushConstructorFrame(SQVM *v, SQInteger funcidx, SQInteger nargs) {
  SQClass *c = _class(v->stack[funcidx]);
  if (c->constructor._type != OT_CLOSURE) return false;
  SQClosure *ctor = _closure(c->constructor);
  if (ctor->env._type != OT_NULL || ctor->proto->generator || ctor->proto->thiswritten) return false;
  SQObjectPtr keep(ctor);
  v->stack[funcidx + 1] = SQObjectPtr(CreateInstance(v, c));
  v->stack[funcidx] = keep;
  PushScriptFrame(v, ctor, funcidx, nargs, false);
  v->frames.back().ctor = true;
  return true;
}

static void MakeGenerator(SQVM *v, SQClosure *c, SQInteger base) {
  SQFunctionProto *p = c->proto;
  SQGenerator *g = new SQGenerator(v->ss, SQObjectPtr(c));
  SQObjectPtr go(g);
  g->stack.resize(p->stacksize);
  for (SQInteger i = 0; i < p->stacksize; ++i) g->stack[(size_t)i] = std::move(v->stack[base + i]);
  v->stack[base - 1] = go;
  v->top = base;
  if (HookActive(v)) HookGeneratorMade(v, p);
}

static bool CheckParams(SQVM *, SQNativeClosure *nc, SQInteger nargs) {
  SQInteger n = nc->nparamscheck;
  if (n > 0 && nargs != n) return false;
  if (n < 0 && nargs < -n) return false;
  return true;
}

// A native call nests on the C stack like a run of the interpreter: both count against one bound.
static void CallNative(SQVM *v, SQNativeClosure *nc, SQInteger funcidx, SQInteger nargs) {
  if (v->ss->nestedruns >= kMaxNativeDepth) RaiseError(v, "Native stack overflow");
  if (!CheckParams(v, nc, nargs)) RaiseError(v, "wrong number of parameters");
  SQInteger base = funcidx + 1;
  for (size_t k = 0; k < nc->typecheck.size() && (SQInteger)k < nargs; ++k) {
    int32_t mask = nc->typecheck[k];
    if (mask != -1 && !(v->stack[base + (SQInteger)k]._type & (uint32_t)mask)) {
      std::string expected;
      for (uint32_t bit = 1; bit <= OT_WEAKREF; bit <<= 1) {
        if (!((uint32_t)mask & bit)) continue;  // a closure and a native closure both say "function"
        if (!expected.empty()) expected += '|';
        expected += TypeName(bit);
      }
      RaiseError(v, "parameter %d has an invalid type '%s' ; expected: '%s'", (int)k,
                 TypeName(v->stack[base + (SQInteger)k]), expected.c_str());
    }
  }
  SQInteger nouters = (SQInteger)nc->outers.size();
  SQInteger top = base + nargs + nouters;
  if (top + 32 > v->stacksize) v->Grow(top + 32);
  for (SQInteger k = 0; k < nouters; ++k) v->stack[base + nargs + k] = nc->outers[(size_t)k];
  if (nc->env._type == OT_WEAKREF) v->stack[base] = _weakref(nc->env)->obj;
  SQCallInfo ci;
  ci.native = nc;
  ci.base = base;
  ci.top = top;
  ci.traps = (uint32_t)v->traps.size();
  v->frames.push_back(ci);
  v->top = top;
  v->ss->nestedruns++;
  SQInteger r;
  try {
    r = nc->func(v);
  } catch (SQException &) {
    v->errorhandled = false;  // the run that called the native reports it again
    throw;
  }
  if (r < 0) {  // the native set the error value
    v->errorhandled = false;
    throw SQException();
  }
  SQObjectPtr res;
  if (r > 0 && v->top > base) res = v->stack[v->top - 1];
  PopFrame(v);
  v->stack[funcidx] = res;
  if (v->suspending) v->suspendresultidx = funcidx;
}

bool ResumeSuspended(SQVM *v, const SQObjectPtr &wakeval, SQObjectPtr &out, bool raiseerror) {
  v->suspending = false;
  v->stack[v->suspendresultidx] = wakeval;
  // The frame goes on after its call of suspend() as after any call: its registers are its own
  // again, so a metamethod, handler or debug hook it calls next starts above them.
  if (!v->frames.empty() && v->top < v->frames.back().top) v->top = v->frames.back().top;
  size_t root = v->suspendroot;
  SQInteger funcidx = v->suspendfuncidx;
  OwnRun run(v, raiseerror);
  v->runbase = root;
  try {
    Execute(v, raiseerror, root);
  } catch (SQException &) {
    ReportUncaught(v, raiseerror);
    while (v->frames.size() > root) DropFrame(v);
    for (SQInteger k = funcidx; k < v->top; ++k) v->stack[k].Null();
    v->top = funcidx;
    throw;
  }
  if (v->suspending) {
    out = v->suspendvalue;
    v->suspendvalue.Null();
    return false;
  }
  out = v->stack[funcidx];
  for (SQInteger k = funcidx; k < v->top; ++k) v->stack[k].Null();
  v->top = funcidx;
  return true;
}

static void CallClass(SQVM *v, SQClass *c, SQInteger funcidx, SQInteger nargs, bool raiseerror);

// A class whose constructor is a class, or a _call metamethod that is itself called through
// _call, reaches its callee by recursion here: such chains count as nested runs and end in
// "Native stack overflow" like any other.
struct NestedDispatch {
  SQVM *v;
  explicit NestedDispatch(SQVM *vm) : v(vm) {
    if (v->ss->nestedruns >= kMaxNativeDepth) RaiseError(v, "Native stack overflow");
    ++v->ss->nestedruns;
  }
  ~NestedDispatch() { --v->ss->nestedruns; }
};

// The depth of a run that has just ended, back for as long as its frames are dropped.
struct RunDepthAgain {
  SQVM *v;
  bool on;
  RunDepthAgain(SQVM *vm, bool again) : v(vm), on(again) {
    if (on) ++v->ss->nestedruns;
  }
  ~RunDepthAgain() {
    if (on) --v->ss->nestedruns;
  }
};

// Calls the value at funcidx with nargs values above it; leaves the result at funcidx and the top above it.
static void CallAt(SQVM *v, SQInteger funcidx, SQInteger nargs, bool raiseerror) {
  SQObjectPtr fn = v->stack[funcidx];
  size_t level = v->frames.size();
  try {
    switch (fn._type) {
      case OT_CLOSURE:
        if (PushScriptFrame(v, _closure(fn), funcidx, nargs, true)) {
          Execute(v, raiseerror, level);
          if (v->suspending) {
            // The run stopped in suspend(): its frames stay for the wake-up.
            v->suspendroot = level;
            v->suspendfuncidx = funcidx;
            return;
          }
        }
        break;
      case OT_NATIVECLOSURE: CallNative(v, _nativeclosure(fn), funcidx, nargs); break;
      case OT_CLASS: {
        NestedDispatch nested(v);
        CallClass(v, _class(fn), funcidx, nargs, raiseerror);
        break;
      }
      case OT_TABLE:
      case OT_INSTANCE:
      case OT_USERDATA: {
        SQObjectPtr mm;
        if (!GetMetaMethod(v, fn, MT_CALL, mm)) RaiseError(v, "attempt to call '%s'", TypeName(fn));
        // A function counts as it runs; only a _call that is no function nests here.
        std::optional<NestedDispatch> nested;
        if (!(mm._type & (OT_CLOSURE | OT_NATIVECLOSURE))) nested.emplace(v);
        v->Reserve(2);
        for (SQInteger k = funcidx + nargs; k > funcidx; --k) v->stack[k + 1] = std::move(v->stack[k]);
        v->stack[funcidx + 1] = fn;
        v->stack[funcidx] = mm;
        v->top = funcidx + nargs + 2;
        CallAt(v, funcidx, nargs + 1, raiseerror);
        break;
      }
      default: RaiseError(v, "attempt to call '%s'", TypeName(fn));
    }
  } catch (SQException &) {
    // A run's root frame is left here, after its run has ended: the hook hears its return at
    // the depth it heard its call, so at the nesting limit a frame whose call went unheard
    // does not return.
    {
      RunDepthAgain again(v, fn._type == OT_CLOSURE);
      while (v->frames.size() > level) DropFrame(v);
    }
    // An error that never ran script code (a native, a wrong parameter count) is reported
    // here only when nothing runs below to report it.
    if (v->executedepth == 0) ReportUncaught(v, raiseerror);
    for (SQInteger k = funcidx + 1; k < v->top; ++k) v->stack[k].Null();
    v->top = funcidx + 1;
    throw;
  }
  for (SQInteger k = funcidx + 1; k < v->top; ++k) v->stack[k].Null();
  v->top = funcidx + 1;
}

static void CallClass(SQVM *v, SQClass *c, SQInteger funcidx, SQInteger nargs, bool raiseerror) {
  SQObjectPtr inst(CreateInstance(v, c));
  if (c->constructor._type & (OT_CLOSURE | OT_NATIVECLOSURE)) {  // a constructor of another kind is not called
    v->stack[funcidx] = c->constructor;
    v->stack[funcidx + 1] = inst;
    CallAt(v, funcidx, nargs, raiseerror);
  }  // without a constructor, arguments are ignored
  v->stack[funcidx] = inst;
}

void CallValue(SQVM *v, const SQObjectPtr &func, SQInteger nargs, SQObjectPtr &ret, bool raiseerror) {
  // 'this' and the arguments are the top nargs values; the callee goes below them.
  SQObjectPtr f = func;
  v->Reserve(1);
  SQInteger funcidx = v->top - nargs;
  for (SQInteger k = v->top; k > funcidx; --k) v->stack[k] = std::move(v->stack[k - 1]);
  v->stack[funcidx] = f;
  v->top++;
  OwnRun run(v, raiseerror);
  CallAt(v, funcidx, nargs, raiseerror);
  ret = v->stack[funcidx];
  v->stack[funcidx].Null();
  v->top = funcidx;
}

void CallWith(SQVM *v, const SQObjectPtr &func, const SQObjectPtr *args, SQInteger nargs, SQObjectPtr &ret) {
  std::vector<SQObjectPtr> copy(args, args + nargs);
  SQObjectPtr f = func;
  v->Reserve(nargs + 1);
  SQInteger funcidx = v->top;
  v->stack[v->top++] = f;
  for (SQObjectPtr &a : copy) v->stack[v->top++] = std::move(a);
  OwnRun run(v, false);  // metamethods, hooks and handlers report nothing themselves
  CallAt(v, funcidx, nargs, false);
  SQObjectPtr r = v->stack[funcidx];
  v->stack[funcidx].Null();
  v->top = funcidx;
  ret = r;
}

void ReportUncaught(SQVM *v, bool raiseerror) {
  if (!raiseerror || v->errorhandled) return;
  if (!v->traps.empty() && v->traps.back().framelevel >= v->runbase) return;
  // 'throw null' in _get/_set is the answer "no such key", not an error.
  if (v->lasterror._type == OT_NULL && v->keymetacalls > 0) return;
  CallErrorHandler(v, v->lasterror);
}

void CallErrorHandler(SQVM *v, const SQObjectPtr &err) {
  v->errorhandled = true;
  if (v->errorhandler._type == OT_NULL) return;
  SQObjectPtr handler = v->errorhandler, e = err, res;
  SQObjectPtr saved = v->lasterror;
  SQObjectPtr args[2] = {v->roottable, e};
  v->errorhandler.Null();  // an error inside the handler must not call it again
  try {
    CallWith(v, handler, args, 2, res);
  } catch (SQException &) {
  }
  v->errorhandler = handler;
  v->lasterror = saved;
  v->errorhandled = true;
}

// ------------------------------------------------------------------ generators
// Puts a suspended generator's frame back on the stack above funcidx, its traps with it. A frame
// that runs in the loop of the instruction that resumed it keeps the generator alive in the slot
// below funcidx (its code might drop the last other reference); that slot is cleared when it
// yields or returns, or with the frames above an error's trap.
static __attribute__((noinline)) void PushGeneratorFrame(SQVM *v, SQGenerator *g, SQInteger funcidx, bool root) {
  if (g->state == GenState::Dead) RaiseError(v, "resuming dead generator");
  if (g->state == GenState::Running) RaiseError(v, "resuming active generator");
  if (v->frames.size() >= kMaxFrames) RaiseError(v, "stack overflow");
  if (v->ss->budgeted) SpendBudget(v);
  SQClosure *c = _closure(g->closure);
  SQInteger n = (SQInteger)g->stack.size();
  SQInteger base = funcidx + 1;
  if (base + n + 8 > v->stacksize) v->Grow(base + n + 8);
  if (!root) v->stack[funcidx - 1] = SQObjectPtr(g);
  v->stack[funcidx] = g->closure;
  for (SQInteger i = 0; i < n; ++i) v->stack[base + i] = std::move(g->stack[(size_t)i]);
  g->stack.clear();
  SQCallInfo &ci = v->frames.emplace_back();
  ci.ip = c->proto->code.data() + g->pc;
  ci.closure = c;
  ci.base = base;
  ci.top = base + n;
  ci.traps = (uint32_t)v->traps.size();
  ci.root = root;
  ci.gen = g;
  uint32_t level = (uint32_t)v->frames.size() - 1;
  for (SQTrap t : g->traps) {
    t.framelevel = level;
    t.top += base;
    v->traps.push_back(t);
  }
  g->traps.clear();
  v->top = base + n;
  g->state = GenState::Running;
}

// A generator frame resumed by the instruction before ip (a resume or a foreach) has yielded
// val, or returned it (alive false); gives the instruction to go on with.
static __attribute__((noinline)) const SQInstr *GeneratorLeft(SQObjectPtr *R, const SQInstr *ip, SQObjectPtr &&val, bool alive) {
  const SQInstr *from = ip - 1;
  if (from->op == OP_RESUME) {
    R[from->a] = std::move(val);
    return ip;
  }
  if (!alive) return ip + from->sbx;  // the foreach is over; what the generator returned is dropped
  R[from->a + 2] = std::move(val);   // the value; the key was set as the step began
  return ip;
}

bool ResumeGenerator(SQVM *v, SQGenerator *g, SQObjectPtr &out) {
  SQObjectPtr keep(g);
  OwnRun run(v, true);
  SQInteger funcidx = v->top;
  PushGeneratorFrame(v, g, funcidx, true);
  size_t entry = v->frames.size() - 1;
  try {
    if (HookActive(v)) HookResumed(v);
    Execute(v, true, entry);
  } catch (SQException &) {
    g->state = GenState::Dead;
    while (v->frames.size() > entry) DropFrame(v);
    for (SQInteger k = funcidx; k < v->top; ++k) v->stack[k].Null();
    v->top = funcidx;
    throw;
  }
  out = v->stack[funcidx];
  for (SQInteger k = funcidx; k < v->top; ++k) v->stack[k].Null();
  v->top = funcidx;
  return g->state != GenState::Dead;
}

// ------------------------------------------------------------------ the interpreter
static void Foreach(SQVM *v, SQObjectPtr *R, const SQInstr &i, bool &done);
// The register a foreach walks: its own hidden local, or the local it was written over.
static inline int ContainerReg(const SQInstr &i) { return i.k ? i.k - 1 : i.a; }

#define RKB ((ins->k & 1) ? K[ins->b] : R[ins->b])
#define RKC ((ins->k & 2) ? K[ins->c] : R[ins->c])
#define RELOAD() (R = v->stack + base)

static void RunLoop(SQVM *v);

// Every native path back into the interpreter (metamethods, generators, call/acall, sort
// comparators, _tostring, thread wake-ups) nests a run on the C stack: bound them all here.
struct ExecuteDepth {
  SQVM *v;
  explicit ExecuteDepth(SQVM *vm) : v(vm) {
    if (v->ss->nestedruns >= kMaxNativeDepth) RaiseError(v, "Native stack overflow");
    ++v->executedepth;
    ++v->ss->nestedruns;
  }
  ~ExecuteDepth() {
    --v->executedepth;
    --v->ss->nestedruns;
  }
};

// Catching an error is a step too (code may jump back to its trap without a backward jump);
// once the budget is spent, errors pass every trap.
static bool TrapWithinBudget(SQVM *v) {
  if (!v->ss->budgeted) return true;
  if (v->ss->budget > 0) {
    --v->ss->budget;
    return true;
  }
  v->lasterror = MakeString(v->ss, "the execution budget is exhausted");
  return false;
}

// Runs frames until the one at rootlevel returns (or the thread suspends).
static void Execute(SQVM *v, bool raiseerror, size_t rootlevel) {
  ExecuteDepth depth(v);
  for (;;) {
    try {
      try {
        RunLoop(v);
      } catch (std::bad_alloc &) {
        RaiseError(v, "out of memory");
      }
      return;
    } catch (SQException &) {
      // A native that failed is over: the error shows from the frame that called it.
      while (v->frames.size() > rootlevel + 1 && v->frames.back().native) PopFrame(v);
      // Frames above rootlevel belong to this run; find a trap among them.
      if (!v->traps.empty() && v->traps.back().framelevel >= rootlevel && TrapWithinBudget(v)) {
        SQTrap t = v->traps.back();
        v->traps.pop_back();
        while (v->frames.size() - 1 > t.framelevel) DropFrame(v);
        SQCallInfo &ci = v->frames.back();
        for (SQInteger k = ci.top; k < v->top; ++k) v->stack[k].Null();
        v->top = ci.top;
        v->stack[ci.base + t.reg] = v->lasterror;
        ci.ip = ci.closure->proto->code.data() + t.target;
        continue;
      }
      ReportUncaught(v, raiseerror);
      while (v->frames.size() > rootlevel + 1) DropFrame(v);
      // A tail call that failed to start has already dropped the root frame.
      if (v->frames.size() == rootlevel + 1 && v->frames.back().gen) v->frames.back().gen->state = GenState::Dead;
      throw;
    }
  }
}

// The slot of an instance's field or method, or null when the class has no such member.
static inline const SQObjectPtr *InstanceMember(SQInstance *inst, const SQObjectPtr &key) {
  int32_t e = inst->klass->members->Find(key);
  if (e < 0) return nullptr;
  SQInteger d = _integer(inst->klass->members->entries[e].val);
  return (d & kMemberField) ? &inst->values[(size_t)(d & kMemberIndexMask)]
                            : &inst->klass->methods[(size_t)(d & kMemberIndexMask)].val;
}

// Register 0 is 'this': a slot it lacks is read from and written to the root table, whether
// named bare or as this.x or this[k].
static __attribute__((noinline)) void GetFromThis(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key,
                                                  SQObjectPtr &out) {
  if (!Get(v, self, key, out, false) && !Get(v, v->roottable, key, out, false)) RaiseIndexError(v, key);
}
static __attribute__((noinline)) void SetInThis(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key,
                                                const SQObjectPtr &val) {
  if (Set(v, self, key, val, false)) return;
  // Only a table, an instance or a userdata falls back to the root table.
  if (!(self._type & (OT_TABLE | OT_INSTANCE | OT_USERDATA))) SetOrThrow(v, self, key, val);
  if (!Set(v, v->roottable, key, val, false)) RaiseIndexError(v, key);
}

// A new slot; k bit 4 marks a member of a class body, bit 3 one with attributes, whose register
// the next instruction names.
// Out of the interpreter loop: inline it costs the hot handlers registers.
static __attribute__((noinline)) void NewSlotInstr(SQVM *v, SQObjectPtr *R, const SQObjectPtr *K,
                                                   const SQInstr *ins) {
  SQObjectPtr so = R[ins->a], sk = RKB, sv = RKC;
  if (ins->k & 8) NewMemberSlot(v, so, sk, sv, &R[ins[1].a], (ins->k & 4) != 0);
  else if (ins->k & 16) NewMemberSlot(v, so, sk, sv, nullptr, (ins->k & 4) != 0);
  else NewSlot(v, so, sk, sv, (ins->k & 4) != 0, false);
}

// '++'/'--' as '+ 1' or '+ -1' on any value (a float, a string that grows, an instance's _add).
// Postfix, the slot dst gets the value from before.
static __attribute__((noinline)) void IncrementSlow(SQVM *v, SQInteger src, SQInteger dst, SQInteger d, bool postfix) {
  SQObjectPtr old = v->stack[src], sum;
  if (old._type == OT_INTEGER) sum.SetInt((SQInteger)((uint32_t)_integer(old) + (uint32_t)d));
  else if (old._type == OT_FLOAT) sum.SetFloat(_float(old) + (SQFloat)d);
  else Arith(v, OP_ADD, old, SQObjectPtr::Int(d), sum);
  if (postfix) {
    v->stack[src] = std::move(sum);
    v->stack[dst] = std::move(old);
  } else {
    v->stack[dst] = std::move(sum);
  }
}

// A fused loop step on a value or limit that is no integer; true when the loop goes on.
static __attribute__((noinline)) bool ForIncSlow(SQVM *v, SQInteger base, const SQObjectPtr *K, const SQInstr *ins) {
  IncrementSlow(v, base + ins->a, base + ins->a, (ins->c & 0x100) ? -1 : 1, false);
  SQObjectPtr x = v->stack[base + ins->a], lim = (ins->k & 1) ? K[ins->b] : v->stack[base + ins->b];
  int kind = ins->c & 0xFF;
  if (kind == CMP_NE) return !IsEqual(x, lim);
  return CompareIs(v, kind, x, lim);
}

// A tail call into a script function takes over the caller's frame: the callee and its
// arguments move down over it. The move may free the running closure, and its code with it,
// so nothing of the caller's code is read once it starts.
__attribute__((noinline)) static void TakeOverFrame(SQVM *v, SQInteger base, SQInteger from, SQInteger nargs) {
  CloseOuters(v, base);
  // Taken before the move, which may free it: the hook hears the frame return should its
  // callee fail to start.
  SQObjectPtr caller = HookActive(v) ? SQObjectPtr(v->frames.back().closure) : SQObjectPtr();
  SQInteger funcidx = base - 1, n = nargs + 1;
  for (SQInteger k = 0; k < n; ++k) v->stack[funcidx + k] = std::move(v->stack[from + k]);
  // A bound environment that only this frame's locals hold must outlive their release.
  const SQObjectPtr &env = _closure(v->stack[funcidx])->env;
  SQObjectPtr keepenv = env._type == OT_WEAKREF ? SQObjectPtr(_weakref(env)->obj) : SQObjectPtr();
  SQCallInfo &ci = v->frames.back();
  for (SQInteger k = funcidx + n; k < ci.top; ++k) v->stack[k].Null();
  bool root = ci.root;
  uint32_t tailcalls = ci.tailcalls + 1;
  const SQInstr *callip = ci.ip;
  v->frames.pop_back();
  v->top = funcidx + n;
  SQObjectPtr f = v->stack[funcidx];
  try {
    PushScriptFrame(v, _closure(f), funcidx, nargs, root);
  } catch (SQException &) {
    // The frame is gone: it returns now, at its tail call, for the hook.
    if (caller._type == OT_CLOSURE) HookLeftByError(v, _closure(caller)->proto, callip, tailcalls - 1);
    throw;
  }
  v->frames.back().tailcalls = tailcalls;
}

static void RunLoop(SQVM *v) {
  SQCallInfo *ci = &v->frames.back();
  const SQInstr *ip = ci->ip;
  SQClosure *cl = ci->closure;
  SQInteger base = ci->base;
  SQObjectPtr *R = v->stack + base;
  const SQObjectPtr *K = cl->proto->consts.data();
  SQSharedState *ss = v->ss;

#define ENTER_FRAME()                     \
  do {                                    \
    ci = &v->frames.back();               \
    cl = ci->closure;                     \
    base = ci->base;                      \
    ip = ci->ip;                          \
    K = cl->proto->consts.data();         \
    RELOAD();                             \
  } while (0)
#define SAVE() (ci->ip = ip)
// Loops spend the execution budget on their backward jumps.
#define BACKWARD(off)                           \
  if ((off) < 0 && ss->budgeted) {              \
    SAVE();                                     \
    SpendBudget(v);                             \
  }
#define AFTERCALL()              \
  do {                           \
    ci = &v->frames.back();      \
    RELOAD();                    \
    hooked = HookActive(v);      \
  } while (0)

  // A frame entered at its first instruction is a call the hook has not heard yet; a generator's
  // was heard as it was resumed (HookResumed), its first resume too.
  bool hooked = HookActive(v);
  if (hooked && ip == cl->proto->code.data() && !ci->gen) {
    CallHook(v, 'c', cl->proto, cl->proto->LineAt(0));
    AFTERCALL();
  }
  // Each handler jumps straight to the next one through this table (one indirect jump per
  // handler, which the processor predicts far better than a single shared one); the switch
  // below is only the first entry. Every byte value has an
  // entry, so an opcode needs no range check (the compiler and the closure reader only make
  // known ones; any other lands on the fallback).
  static_assert(OP_COUNT == 66, "the dispatch table lists every opcode in order, then the fallback");
#define DEFAULT4 &&L_default, &&L_default, &&L_default, &&L_default
#define DEFAULT16 DEFAULT4, DEFAULT4, DEFAULT4, DEFAULT4
  static const void *const kDispatch[] = {
      &&L_OP_LOADK, &&L_OP_LOADINT, &&L_OP_LOADFLOAT, &&L_OP_LOADNULL, &&L_OP_LOADBOOL, &&L_OP_LOADROOT,
      &&L_OP_LOADCONSTS, &&L_OP_MOVE, &&L_OP_GETOUTER, &&L_OP_SETOUTER, &&L_OP_GETENV, &&L_OP_SETENV,
      &&L_OP_SETENV, &&L_OP_GET, &&L_OP_SET, &&L_OP_NEWSLOT, &&L_OP_DELETE, &&L_OP_ADD, &&L_OP_ADD,
      &&L_OP_ADD, &&L_OP_DIV, &&L_OP_DIV, &&L_OP_BAND, &&L_OP_BAND, &&L_OP_BAND, &&L_OP_BAND, &&L_OP_BAND,
      &&L_OP_BAND, &&L_OP_EQ, &&L_OP_NE, &&L_OP_LT, &&L_OP_LT, &&L_OP_LT, &&L_OP_LT, &&L_OP_LT, &&L_OP_UNM,
      &&L_OP_BNOT, &&L_OP_NOT, &&L_OP_INC, &&L_OP_JMP, &&L_OP_JZ, &&L_OP_JNZ, &&L_OP_JCMP, &&L_OP_CALL,
      &&L_OP_TAILCALL, &&L_OP_RETURN, &&L_OP_CLOSURE, &&L_OP_CLOSE, &&L_OP_NEWTABLE, &&L_OP_NEWARRAY,
      &&L_OP_APPEND, &&L_OP_NEWCLASS, &&L_OP_TYPEOF, &&L_OP_INSTANCEOF, &&L_OP_IN, &&L_OP_CLONE,
      &&L_OP_RESUME, &&L_OP_YIELD, &&L_OP_THROW, &&L_OP_PUSHTRAP, &&L_OP_POPTRAP, &&L_OP_FOREACH, &&L_OP_BASE,
      &&L_OP_FORINC, &&L_OP_PINC, &&L_OP_LINE, &&L_default, &&L_default,  // 68 entries
      DEFAULT4, DEFAULT4, DEFAULT4,                                          // 80
      DEFAULT16, DEFAULT16, DEFAULT16, DEFAULT16, DEFAULT16,                 // 160
      DEFAULT16, DEFAULT16, DEFAULT16, DEFAULT16, DEFAULT16, DEFAULT16,      // 256
  };
  static_assert(sizeof kDispatch / sizeof kDispatch[0] == 256, "one entry per byte value");
#undef DEFAULT16
#undef DEFAULT4
#define NEXT()                \
  do {                        \
    ins = ip++;               \
    goto *kDispatch[ins->op]; \
  } while (0)
  const SQInstr *ins;  // the instruction running (ip is already past it)
  for (;;) {
    ins = ip++;
    switch (ins->op) {
      case OP_LOADK: L_OP_LOADK: R[ins->a] = K[ins->bx]; NEXT();
      case OP_LOADINT: L_OP_LOADINT: R[ins->a].SetInt(ins->sbx); NEXT();
      case OP_LOADFLOAT: L_OP_LOADFLOAT: {
        SQFloat f;
        memcpy(&f, &ins->bx, 4);
        R[ins->a].SetFloat(f);
        NEXT();
      }
      case OP_LOADNULL: L_OP_LOADNULL:
        for (int k = 0; k < ins->b; ++k) R[ins->a + k].Null();
        NEXT();
      case OP_LOADBOOL: L_OP_LOADBOOL: R[ins->a].SetBool(ins->b != 0); NEXT();
      case OP_LOADROOT: L_OP_LOADROOT: R[ins->a] = v->roottable; NEXT();
      case OP_LOADCONSTS: L_OP_LOADCONSTS: R[ins->a] = ss->consttable; NEXT();
      case OP_MOVE: L_OP_MOVE: R[ins->a] = R[ins->b]; NEXT();
      case OP_GETOUTER: L_OP_GETOUTER: R[ins->a] = _outer(cl->outers[ins->b])->Ref(); NEXT();
      case OP_SETOUTER: L_OP_SETOUTER: _outer(cl->outers[ins->a])->Ref() = RKB; NEXT();
      case OP_GETENV: L_OP_GETENV: {
        const SQObjectPtr &key = K[ins->b];
        const SQObjectPtr &self = R[0];
        if (self._type == OT_TABLE) {
          int32_t e = _table(self)->Find(key);
          if (e >= 0 && _table(self)->entries[e].val._type != OT_WEAKREF) {
            R[ins->a] = _table(self)->entries[e].val;
            NEXT();
          }
        } else if (self._type == OT_INSTANCE) {  // a method reading its own fields and methods
          const SQObjectPtr *val = InstanceMember(_instance(self), key);
          if (val && val->_type != OT_WEAKREF) {
            R[ins->a] = *val;
            NEXT();
          }
        }
        SAVE();
        SQObjectPtr tmp;
        GetFromThis(v, SQObjectPtr(self), key, tmp);
        AFTERCALL();
        R[ins->a] = tmp;
        break;
      }
      case OP_SETENV:
      case OP_NEWSLOTENV: L_OP_SETENV: {
        SAVE();
        SQObjectPtr self = R[0], val = R[ins->a];
        const SQObjectPtr &key = K[ins->b];
        if (ins->op == OP_NEWSLOTENV) NewSlot(v, self, key, val, false, false);
        else SetInThis(v, self, key, val);
        AFTERCALL();
        break;
      }
      case OP_GET: L_OP_GET: {
        const SQObjectPtr &o = R[ins->b];
        const SQObjectPtr &key = RKC;
        if (o._type == OT_TABLE) {
          int32_t e = _table(o)->Find(key);
          if (e >= 0 && _table(o)->entries[e].val._type != OT_WEAKREF) {
            R[ins->a] = _table(o)->entries[e].val;
            NEXT();
          }
        } else if (o._type == OT_ARRAY && key._type == OT_INTEGER) {
          std::vector<SQObjectPtr> &vals = _array(o)->values;
          uint32_t idx = (uint32_t)_integer(key);
          if (idx < vals.size() && vals[idx]._type != OT_WEAKREF) {
            R[ins->a] = vals[idx];
            NEXT();
          }
        } else if (o._type == OT_INSTANCE) {
          const SQObjectPtr *val = InstanceMember(_instance(o), key);
          if (val && val->_type != OT_WEAKREF) {
            R[ins->a] = *val;
            NEXT();
          }
        }
        SAVE();
        SQObjectPtr tmp;
        if (ins->b == 0) GetFromThis(v, SQObjectPtr(o), SQObjectPtr(key), tmp);
        else GetOrThrow(v, SQObjectPtr(o), SQObjectPtr(key), tmp);
        AFTERCALL();
        R[ins->a] = tmp;
        break;
      }
      case OP_SET: L_OP_SET: {
        const SQObjectPtr &o = R[ins->a];
        const SQObjectPtr &key = RKB;
        const SQObjectPtr &val = RKC;
        if (o._type == OT_ARRAY && key._type == OT_INTEGER) {
          std::vector<SQObjectPtr> &vals = _array(o)->values;
          uint32_t idx = (uint32_t)_integer(key);
          if (idx < vals.size()) {
            vals[idx] = val;
            NEXT();
          }
        } else if (o._type == OT_TABLE) {
          int32_t e = _table(o)->Find(key);
          if (e >= 0) {
            _table(o)->entries[e].val = val;
            NEXT();
          }
        }
        SAVE();
        SQObjectPtr so = o, sk = key, sv = val;
        if (ins->a == 0) SetInThis(v, so, sk, sv);
        else SetOrThrow(v, so, sk, sv);
        AFTERCALL();
        break;
      }
      case OP_NEWSLOT: L_OP_NEWSLOT: {
        SAVE();
        NewSlotInstr(v, R, K, ins);
        AFTERCALL();
        if (ins->k & 8) ++ip;  // past the instruction that carries the attributes
        break;
      }
      case OP_DELETE: L_OP_DELETE: {
        SAVE();
        SQObjectPtr tmp;
        DeleteSlot(v, SQObjectPtr(R[ins->b]), SQObjectPtr(RKC), tmp, false);
        AFTERCALL();
        R[ins->a] = tmp;
        break;
      }
      case OP_ADD:
      case OP_SUB:
      case OP_MUL: L_OP_ADD: {
        const SQObjectPtr &x = RKB;
        const SQObjectPtr &y = RKC;
        if ((x._type | y._type) == OT_INTEGER) {
          uint32_t a = (uint32_t)_integer(x), b = (uint32_t)_integer(y);
          R[ins->a].SetInt((SQInteger)(ins->op == OP_ADD ? a + b : ins->op == OP_SUB ? a - b : a * b));
          NEXT();
        }
        if (((x._type | y._type) & ~(OT_INTEGER | OT_FLOAT)) == 0) {
          SQFloat a = NumToFloat(x), b = NumToFloat(y);
          R[ins->a].SetFloat(ins->op == OP_ADD ? a + b : ins->op == OP_SUB ? a - b : a * b);
          NEXT();
        }
      }
        [[fallthrough]];
      case OP_DIV:
      case OP_MOD: L_OP_DIV: {
        SAVE();
        SQObjectPtr tmp;
        Arith(v, ins->op, SQObjectPtr(RKB), SQObjectPtr(RKC), tmp);
        AFTERCALL();
        R[ins->a] = std::move(tmp);
        break;
      }
      case OP_BAND: case OP_BOR: case OP_BXOR: case OP_SHL: case OP_SHR: case OP_USHR: L_OP_BAND: {
        SAVE();
        SQObjectPtr tmp;
        BitOp(v, ins->op, RKB, RKC, tmp);
        R[ins->a] = tmp;
        break;
      }
      case OP_EQ: L_OP_EQ: R[ins->a].SetBool(IsEqual(RKB, RKC)); NEXT();
      case OP_NE: L_OP_NE: R[ins->a].SetBool(!IsEqual(RKB, RKC)); NEXT();
      case OP_LT: case OP_LE: case OP_GT: case OP_GE: case OP_CMP3: L_OP_LT: {
        SAVE();
        if (ins->op == OP_CMP3) {
          SQInteger c = Compare(v, SQObjectPtr(RKB), SQObjectPtr(RKC));
          AFTERCALL();
          R[ins->a].SetInt(c);
        } else {
          static_assert(OP_LE - OP_LT == CMP_LE - CMP_LT && OP_GE - OP_LT == CMP_GE - CMP_LT, "same order");
          bool r = CompareIs(v, ins->op - OP_LT + CMP_LT, SQObjectPtr(RKB), SQObjectPtr(RKC));
          AFTERCALL();
          R[ins->a].SetBool(r);
        }
        NEXT();
      }
      case OP_JCMP: L_OP_JCMP: {
        const SQObjectPtr &x = RKB;
        const SQObjectPtr &y = RKC;
        bool res;
        int kind = ins->a & 0xFF;
        if ((x._type | y._type) == OT_INTEGER) {
          SQInteger a = _integer(x), b = _integer(y);
          switch (kind) {
            case CMP_EQ: res = a == b; break;
            case CMP_NE: res = a != b; break;
            case CMP_LT: res = a < b; break;
            case CMP_LE: res = a <= b; break;
            case CMP_GT: res = a > b; break;
            default: res = a >= b; break;
          }
        } else if (kind == CMP_EQ) {
          res = IsEqual(x, y);
        } else if (kind == CMP_NE) {
          res = !IsEqual(x, y);
        } else {
          SAVE();
          res = CompareIs(v, kind, SQObjectPtr(x), SQObjectPtr(y));
          AFTERCALL();
        }
        if (res == ((ins->a >> 8) != 0)) {
          BACKWARD(ip->sbx);
          ip += ip->sbx + 1;
        } else {
          ++ip;
        }
        NEXT();
      }
      case OP_FORINC: L_OP_FORINC: {
        SQObjectPtr &x = R[ins->a];
        const SQObjectPtr &lim = (ins->k & 1) ? K[ins->b] : R[ins->b];
        int kind = ins->c & 0xFF;
        bool res;
        if ((x._type | lim._type) == OT_INTEGER) {
          SQInteger n = (SQInteger)((uint32_t)_integer(x) + ((ins->c & 0x100) ? 0xFFFFFFFFu : 1u));
          x._unVal.raw = SQObjectPtr::IntBits(n);
          SQInteger l = _integer(lim);
          switch (kind) {
            case CMP_LT: res = n < l; break;
            case CMP_LE: res = n <= l; break;
            case CMP_GT: res = n > l; break;
            case CMP_GE: res = n >= l; break;
            default: res = n != l; break;
          }
        } else {
          SAVE();
          res = ForIncSlow(v, base, K, ins);
          AFTERCALL();
          if (res) {
            BACKWARD(ip->sbx);
            ip += ip->sbx + 1;
          } else {
            ++ip;
          }
          NEXT();
        }
        if (res) {
          BACKWARD(ip->sbx);
          ip += ip->sbx + 1;
        } else {
          ++ip;
        }
        NEXT();
      }
      case OP_UNM: L_OP_UNM: {
        const SQObjectPtr &x = R[ins->b];
        if (x._type == OT_INTEGER) {
          R[ins->a].SetInt((SQInteger)(0u - (uint32_t)_integer(x)));
        } else if (x._type == OT_FLOAT) {
          R[ins->a].SetFloat(-_float(x));
        } else {
          SAVE();
          SQObjectPtr mm, res;
          if (!GetMetaMethod(v, x, MT_UNM, mm)) RaiseError(v, "attempt to negate a %s", TypeName(x));
          SQObjectPtr self = x;
          CallWith(v, mm, &self, 1, res);
          AFTERCALL();
          R[ins->a] = res;
        }
        NEXT();
      }
      case OP_BNOT: L_OP_BNOT:
        if (R[ins->b]._type != OT_INTEGER) {
          SAVE();
          RaiseError(v, "attempt to perform a bitwise op on a %s", TypeName(R[ins->b]));
        }
        R[ins->a].SetInt(~_integer(R[ins->b]));
        NEXT();
      case OP_NOT: L_OP_NOT: R[ins->a].SetBool(IsFalse(R[ins->b])); NEXT();
      case OP_INC: L_OP_INC: {
        const SQObjectPtr &x = R[ins->b];
        SQInteger d = (int16_t)ins->c;
        if (x._type == OT_INTEGER) {
          R[ins->a].SetInt((SQInteger)((uint32_t)_integer(x) + (uint32_t)d));
        } else if (x._type == OT_FLOAT) {
          R[ins->a].SetFloat(_float(x) + (SQFloat)d);
        } else {
          SAVE();
          IncrementSlow(v, base + ins->b, base + ins->a, d, false);
          AFTERCALL();
        }
        NEXT();
      }
      case OP_PINC: L_OP_PINC:  // rare in loops: out of line
        SAVE();
        IncrementSlow(v, base + ins->b, base + ins->a, (int16_t)ins->c, true);
        AFTERCALL();
        NEXT();
      case OP_JMP: L_OP_JMP:
        BACKWARD(ins->sbx);
        ip += ins->sbx;
        NEXT();
      case OP_JZ: L_OP_JZ:
        if (IsFalse(R[ins->a])) {
          BACKWARD(ins->sbx);
          ip += ins->sbx;
        }
        NEXT();
      case OP_JNZ: L_OP_JNZ:
        if (!IsFalse(R[ins->a])) {
          BACKWARD(ins->sbx);
          ip += ins->sbx;
        }
        NEXT();
      case OP_CALL: L_OP_CALL: {
        SQInteger funcidx = base + ins->a;
        const SQObjectPtr &fn = R[ins->a];
        SAVE();
        if (fn._type == OT_CLOSURE) {
          if (PushScriptFrame(v, _closure(fn), funcidx, ins->b, false)) goto entered;
          AFTERCALL();
          v->top = ci->top;
          NEXT();
        }
        if (fn._type == OT_NATIVECLOSURE) {
          CallNative(v, _nativeclosure(fn), funcidx, ins->b);
          if (v->suspending) return;
        } else if (fn._type == OT_CLASS && PushConstructorFrame(v, funcidx, ins->b)) {
          goto entered;
        } else {
          v->top = funcidx + 1 + ins->b;
          CallAt(v, funcidx, ins->b, v->runraise);
        }
        AFTERCALL();
        v->top = ci->top;
        NEXT();
      entered:  // a frame of this loop was pushed: run it
        ENTER_FRAME();
        if (hooked) {
          CallHook(v, 'c', cl->proto, cl->proto->LineAt(0));
          AFTERCALL();
        }
        NEXT();
      }
      case OP_TAILCALL: L_OP_TAILCALL: {
        const SQObjectPtr &fn = R[ins->a];
        SAVE();
        if (fn._type == OT_CLOSURE && !_closure(fn)->proto->generator && v->traps.size() == ci->traps &&
            !ci->gen && !ci->ctor) {  // a constructor's frame must stay to give its instance back
          TakeOverFrame(v, base, base + ins->a, ins->b);
          ENTER_FRAME();
          if (hooked) {
            CallHook(v, 'c', cl->proto, cl->proto->LineAt(0));
            AFTERCALL();
          }
          break;
        }
        // Anything else is an ordinary call; the compiler puts a return of R[a] after it.
        goto L_OP_CALL;
      }
      case OP_RETURN: L_OP_RETURN: {
        if (hooked) {
          SAVE();
          ReturnHook(v, cl->proto, ci->tailcalls, cl->proto->LineAt((uint32_t)(ins - cl->proto->code.data())));
          AFTERCALL();
        }
        SQInteger fbase = ci->base;
        bool froot = ci->root;
        SQGenerator *fgen = ci->gen;
        {
          SQObjectPtr res;
          if (__builtin_expect(ci->ctor, 0)) res = std::move(R[0]);
          else if (ins->b) res = std::move(R[ins->a]);
          PopFrame(v);
          v->stack[fbase - 1] = std::move(res);
        }
        if (fgen) fgen->state = GenState::Dead;
        if (froot) {
          v->top = fbase;
          return;
        }
        ENTER_FRAME();
        if (fgen) {
          ip = GeneratorLeft(R, ip, std::move(v->stack[fbase - 1]), false);
          v->stack[fbase - 2].Null();
        }
        v->top = ci->top;
        NEXT();
      }
      case OP_CLOSURE: L_OP_CLOSURE: {
        SQFunctionProto *p = _funcproto(cl->proto->protos[ins->b]);
        SQClosure *c = NewClosure(ss, p);
        SQObjectPtr co(c);
        c->outers.reserve(p->outers.size());
        for (const SQOuterVarInfo &ov : p->outers) {
          if (ov.fromlocal) c->outers.emplace_back(FindOuter(v, base + ov.index));
          else c->outers.push_back(cl->outers[ov.index]);
        }
        for (int k = 0; k < p->ndefaults; ++k) c->defaults.push_back(R[ins->c + k]);
        R[ins->a] = std::move(co);
        break;
      }
      case OP_CLOSE: L_OP_CLOSE: CloseOuters(v, base + ins->a); NEXT();
      // A table literal starts with room for its slots, which sets the order they iterate in.
      // An array's hint only saves regrowth: a damaged file's large hint must not make every
      // literal in a loop allocate a megabyte.
      case OP_NEWTABLE: L_OP_NEWTABLE:
        R[ins->a] = SQObjectPtr(new SQTable(ss, ins->b));
        NEXT();
      case OP_NEWARRAY: L_OP_NEWARRAY: {
        SQArray *a = new SQArray(ss);
        a->values.reserve(ins->b < kMaxSizeHint ? ins->b : kMaxSizeHint);
        R[ins->a] = SQObjectPtr(a);
        NEXT();
      }
      case OP_APPEND: L_OP_APPEND:
        if (R[ins->a]._type != OT_ARRAY) {  // only a damaged compiled file gets here
          SAVE();
          RaiseError(v, "invalid instruction");
        }
        _array(R[ins->a])->values.push_back(RKB);
        NEXT();
      case OP_NEWCLASS: L_OP_NEWCLASS: {
        SAVE();
        SQClass *basec = nullptr;
        if (ins->b != 0xFFFF) {
          if (R[ins->b]._type != OT_CLASS) RaiseError(v, "trying to inherit from a %s", TypeName(R[ins->b]));
          basec = _class(R[ins->b]);
        }
        SQClass *c = new SQClass(ss, basec);
        SQObjectPtr co(c);
        if (ins->c != 0xFFFF) c->attributes = R[ins->c];
        if (basec && basec->metamethods[MT_INHERITED]._type != OT_NULL) {
          SQObjectPtr args[2] = {co, c->attributes}, res;
          try {
            CallWith(v, basec->metamethods[MT_INHERITED], args, 2, res);
          } catch (SQException &) {  // the class is made all the same
          }
          AFTERCALL();
        }
        R[ins->a] = co;
        break;
      }
      case OP_TYPEOF: L_OP_TYPEOF: {
        SAVE();
        SQObjectPtr tmp;
        TypeOf(v, SQObjectPtr(R[ins->b]), tmp);
        AFTERCALL();
        R[ins->a] = tmp;
        break;
      }
      case OP_INSTANCEOF: L_OP_INSTANCEOF: {
        const SQObjectPtr &x = RKB;
        const SQObjectPtr &c = RKC;
        if (c._type != OT_CLASS) {
          SAVE();
          RaiseError(v, "cannot apply instanceof between a %s and a %s", TypeName(c), TypeName(x));
        }
        R[ins->a].SetBool(x._type == OT_INSTANCE && _instance(x)->InstanceOf(_class(c)));
        NEXT();
      }
      case OP_IN: L_OP_IN: {
        SAVE();
        bool r = InOp(v, SQObjectPtr(RKB), SQObjectPtr(RKC));
        AFTERCALL();
        R[ins->a].SetBool(r);
        NEXT();
      }
      case OP_CLONE: L_OP_CLONE: {
        SAVE();
        SQObjectPtr tmp;
        Clone(v, SQObjectPtr(R[ins->b]), tmp);
        AFTERCALL();
        R[ins->a] = tmp;
        break;
      }
      // A generator runs in this loop like a called function, so a suspend() inside it
      // suspends the thread; its yield or return comes back through GeneratorLeft.
      case OP_RESUME: L_OP_RESUME: {
        SAVE();
        if (R[ins->b]._type != OT_GENERATOR) RaiseError(v, "trying to resume a '%s',only genenerator can be resumed", TypeName(R[ins->b]));
        PushGeneratorFrame(v, _generator(R[ins->b]), ci->top + 1, false);
        ENTER_FRAME();
        if (hooked) {
          HookResumed(v);
          AFTERCALL();
        }
        break;
      }
      case OP_YIELD: L_OP_YIELD: {
        SAVE();
        if (!ci->gen) RaiseError(v, "cannot yield from a function that is not a generator");
        if (hooked) {
          CallHook(v, 'r', cl->proto, cl->proto->LineAt((uint32_t)(ins - cl->proto->code.data())));
          AFTERCALL();
        }
        SQGenerator *g = ci->gen;
        SQObjectPtr val;
        if (ins->b) val = R[ins->a];
        CloseOuters(v, base);
        SQInteger n = cl->proto->stacksize;
        g->stack.resize((size_t)n);
        for (SQInteger k = 0; k < n; ++k) g->stack[(size_t)k] = std::move(R[k]);
        g->pc = (uint32_t)(ip - cl->proto->code.data());
        uint32_t level = (uint32_t)v->frames.size() - 1;
        size_t first = v->traps.size();
        while (first > 0 && v->traps[first - 1].framelevel >= level) --first;
        for (size_t k = first; k < v->traps.size(); ++k) {
          SQTrap t = v->traps[k];
          t.top -= base;
          g->traps.push_back(t);
        }
        v->traps.resize(first);
        bool froot = ci->root;
        PopFrame(v);
        g->state = GenState::Suspended;
        v->top = base;
        if (froot) {
          v->stack[base - 1] = std::move(val);
          return;
        }
        SQInteger keepslot = base - 2;
        v->stack[base - 1].Null();
        ENTER_FRAME();
        ip = GeneratorLeft(R, ip, std::move(val), true);
        v->stack[keepslot].Null();  // may release the generator: nothing of it is used after
        v->top = ci->top;
        break;
      }
      case OP_THROW: L_OP_THROW: SAVE(); RaiseValue(v, R[ins->a]);
      case OP_PUSHTRAP: L_OP_PUSHTRAP: {
        SQTrap t;
        t.framelevel = (uint32_t)v->frames.size() - 1;
        t.target = (uint32_t)(ip - cl->proto->code.data() + ins->sbx);
        t.reg = ins->a;
        t.top = v->top;
        v->traps.push_back(t);
        NEXT();
      }
      case OP_POPTRAP: L_OP_POPTRAP:
        for (int k = 0; k < ins->a && !v->traps.empty() && v->traps.back().framelevel == v->frames.size() - 1; ++k)
          v->traps.pop_back();
        NEXT();
      case OP_FOREACH: L_OP_FOREACH: {
        SAVE();
        const SQObjectPtr &walked = R[ContainerReg(*ins)];
        if (walked._type == OT_GENERATOR && _generator(walked)->state == GenState::Suspended) {
          // The key counts the steps; it is set before the generator runs, so that the
          // generator's step sees it (and an error in that step reports it).
          const int key = ins->a + 1, iter = ins->a + 3;
          SQInteger n = R[iter]._type == OT_INTEGER ? _integer(R[iter]) + 1 : 0;
          R[key].SetInt(n);
          R[iter].SetInt(n);
          PushGeneratorFrame(v, _generator(walked), ci->top + 1, false);
          ENTER_FRAME();
          if (hooked) {
            HookResumed(v);
            AFTERCALL();
          }
          break;
        }
        bool done = false;
        Foreach(v, R, *ins, done);
        AFTERCALL();
        if (done) {
          BACKWARD(ins->sbx);
          ip += ins->sbx;
        }
        NEXT();
      }
      case OP_LINE: L_OP_LINE:
        if (hooked) {
          SAVE();
          CallHook(v, 'l', cl->proto, ins->sbx);
          AFTERCALL();
        }
        NEXT();
      case OP_BASE: L_OP_BASE: {
        SQObjectPtr res;
        if (cl->klass._type == OT_WEAKREF && _weakref(cl->klass)->obj._type == OT_CLASS) {
          SQClass *c = _class(_weakref(cl->klass)->obj);
          if (c->base) res = SQObjectPtr(c->base);
        }
        R[ins->a] = res;
        break;
      }
      default: L_default: SAVE(); RaiseError(v, "invalid instruction");
    }
  }
}

// One step of a foreach loop: container R[a] (or the local R[k-1] it walks), key R[a+1], value
// R[a+2], iterator R[a+3].
static void Foreach(SQVM *v, SQObjectPtr *R, const SQInstr &i, bool &done) {
  SQInteger base = R - v->stack;
  const int key = i.a + 1, val = i.a + 2, iter = i.a + 3;
  SQObjectPtr container = R[ContainerReg(i)];
  SQInteger pos = R[iter]._type == OT_INTEGER ? _integer(R[iter]) : 0;
  switch (container._type) {
    case OT_TABLE: {
      SQTable *t = _table(container);
      int32_t e = t->NextLive((uint32_t)pos);
      if (e < 0) {
        done = true;
        return;
      }
      R[key] = t->entries[e].key;
      R[val] = t->entries[e].val;
      if (R[val]._type == OT_WEAKREF) R[val] = _weakref(R[val])->obj;
      R[iter].SetInt(e + 1);
      return;
    }
    case OT_ARRAY: {
      std::vector<SQObjectPtr> &vals = _array(container)->values;
      if ((size_t)pos >= vals.size()) {
        done = true;
        return;
      }
      R[key].SetInt(pos);
      R[val] = vals[(size_t)pos];
      if (R[val]._type == OT_WEAKREF) R[val] = _weakref(R[val])->obj;
      R[iter].SetInt(pos + 1);
      return;
    }
    case OT_STRING: {
      SQString *s = _string(container);
      if (pos >= s->len) {
        done = true;
        return;
      }
      R[key].SetInt(pos);
      R[val].SetInt((signed char)s->data[pos]);
      R[iter].SetInt(pos + 1);
      return;
    }
    case OT_CLASS: {
      SQClass *c = _class(container);
      int32_t e = c->members->NextLive((uint32_t)pos);
      if (e < 0) {
        done = true;
        return;
      }
      R[key] = c->members->entries[e].key;
      SQObjectPtr member;
      c->Get(c->members->entries[e].key, member);
      R[val] = member;
      R[iter].SetInt(e + 1);
      return;
    }
    case OT_INSTANCE:
    case OT_USERDATA: {  // only through _nexti
      if (container._type == OT_USERDATA && !_userdata(container)->delegate) RaiseError(v, "cannot iterate userdata");
      SQObjectPtr mm;
      if (!GetMetaMethod(v, container, MT_NEXTI, mm)) RaiseError(v, "_nexti failed");
      SQObjectPtr prev = R[iter], next;
      SQObjectPtr args[2] = {container, prev};
      CallWith(v, mm, args, 2, next);
      R = v->stack + base;
      if (next._type == OT_NULL) {
        done = true;
        return;
      }
      // Key and iterator move on before the value is read: _get and an error report see them.
      R[key] = next;
      R[iter] = next;
      SQObjectPtr member;
      // An index the container cannot give, its _get failing included, is _nexti's fault.
      bool got = false;
      try {
        got = Get(v, container, next, member, false);
      } catch (SQException &) {
      }
      if (!got) RaiseError(v, "_nexti returned an invalid idx");
      R = v->stack + base;
      R[val] = member;
      return;
    }
    case OT_GENERATOR:  // a suspended one runs in the interpreter loop; a running one cannot be walked
      if (_generator(container)->state != GenState::Dead) RaiseError(v, "cannot iterate generator");
      done = true;
      return;
    default: RaiseError(v, "cannot iterate %s", TypeName(container));
  }
}

// Entry point used by the API: calls the value at funcidx.
void CallStackValue(SQVM *v, SQInteger funcidx, SQInteger nargs, bool raiseerror) {
  OwnRun run(v, raiseerror);
  CallAt(v, funcidx, nargs, raiseerror);
}
