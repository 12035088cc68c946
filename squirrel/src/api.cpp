// The public C interface over the virtual machine's stack.
#include <new>

#include "vm.h"

namespace {

// Returns a reference to the stack slot, not a copy; functions below that push or pop before they
// are done with a value copy it into a local SQObjectPtr instead of holding this reference.
SQObjectPtr &At(HSQUIRRELVM v, SQInteger idx) { return v->StackAt(idx); }

// Stores msg as a new string in lasterror and returns SQ_ERROR, so callers can write return
// Fail(...); it does not touch the stack itself.
SQRESULT Fail(HSQUIRRELVM v, const char *msg) {
  v->lasterror = MakeString(v->ss, msg);
  return SQ_ERROR;
}

// Runs an operation that may raise a script error and turns the error into SQ_ERROR.
template <class F>
SQRESULT Protect(HSQUIRRELVM v, F f) {
  // The stack height is recorded so that values f pushed before raising can be cleared again; on
  // success they stay, which is how wrappers such as sq_typeof hand back their result.
  SQInteger top = v->top;
  try {
    f();
    return SQ_OK;
  } catch (SQException &) {
  } catch (std::bad_alloc &) {
    // Allocation failure has no script error object, so a fixed message is stored; for SQException
    // this function leaves lasterror as it is.
    v->lasterror = MakeString(v->ss, "out of memory");
  }
  while (v->top > top) v->stack[--v->top].Null();
  return SQ_ERROR;
}

// Builds the state that every thread of one VM shares: the metamethod name strings, the
// constructor name, the registry, const and root tables, and then the default delegates.
SQSharedState *NewShared() {
  SQSharedState *ss = new SQSharedState();
  // The array is sized MT_LAST and filled in order, so entry i must be the name for the metamethod
  // whose MT_ value is i.
  static const char *const names[MT_LAST] = {"_add", "_sub", "_mul", "_div", "_unm", "_modulo", "_set", "_get",
                                             "_typeof", "_nexti", "_cmp", "_call", "_cloned", "_newslot",
                                             "_delslot", "_tostring", "_newmember", "_inherited"};
  for (int i = 0; i < MT_LAST; ++i) ss->mmnames[i] = MakeString(ss, names[i]);
  ss->constructorname = MakeString(ss, "constructor");
  // The shared tables start with capacity 0, the same as sq_newtableex with a non-positive size.
  ss->registry = SQObjectPtr(new SQTable(ss, 0));
  ss->consttable = SQObjectPtr(new SQTable(ss, 0));
  ss->roottable = SQObjectPtr(new SQTable(ss, 0));
  // Runs last, once the name strings and tables above are set.
  CreateDefaultDelegates(ss);
  return ss;
}

}  // namespace

// The returned handle is the main thread of a new shared state; sq_close later tears the whole
// state down through that thread.
HSQUIRRELVM sq_open(SQInteger initialstacksize) {
  SQSharedState *ss = NewShared();
  SQVM *v = new SQVM(ss);
  // The extra reference keeps the main thread alive by itself; sq_close drops it with DecRef(main)
  // as its last step before deleting the shared state.
  AddRef(v);
  ss->mainthread = v;
  // The stack is grown to at least 64 slots, so sq_open(10) still gets 64 while sq_open(1024) gets
  // 1024.
  v->Grow(initialstacksize > 64 ? initialstacksize : 64);
  // The thread gets the shared root table; sq_setroottable later replaces only this thread's copy.
  v->roottable = ss->roottable;
  RegisterBaseLib(v);
  return v;
}

// The new thread is pushed on friendvm's stack, and that slot holds its reference; the returned
// raw handle holds none of its own.
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize) {
  SQObjectPtr t = NewThread(friendvm, initialstacksize);
  friendvm->Push(t);
  return _thread(t);
}

// Any thread of the VM may be passed; teardown always goes through the shared state's main thread.
void sq_close(HSQUIRRELVM v) {
  SQSharedState *ss = v->ss;
  SQVM *main = ss->mainthread;
  // Set before any object below is released.
  ss->closing = true;
  main->Clear();
  // Drops every handle held through sq_addref, whatever its count.
  ss->refs.clear();
  ss->refcounts.clear();
  // The shared tables and all default delegates are nulled so that none of them keeps objects
  // reachable during the collection pass that follows.
  ss->registry.Null();
  ss->consttable.Null();
  ss->roottable.Null();
  for (SQObjectPtr *d : {&ss->deleg_table, &ss->deleg_array, &ss->deleg_string, &ss->deleg_number,
                         &ss->deleg_closure, &ss->deleg_generator, &ss->deleg_thread, &ss->deleg_class,
                         &ss->deleg_instance, &ss->deleg_weakref, &ss->deleg_bool})
    d->Null();
  // Runs while the metamethod and constructor name strings are still set; they are released only
  // after it.
  CollectGarbage(main, false, nullptr);
  for (SQObjectPtr &m : ss->mmnames) m.Null();
  ss->constructorname.Null();
  // Releases the reference sq_open added; the shared state is deleted only after this, so the
  // thread's teardown runs while the state still exists.
  DecRef(main);
  delete ss;
}

// Takes the handler from the top of the stack and pops it; the value is stored without any type
// check.
void sq_seterrorhandler(HSQUIRRELVM v) {
  v->errorhandler = At(v, -1);
  v->Pop();
}
void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->foreignptr = p; }
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return v->foreignptr; }
// Both functions are stored on the shared state, so they apply to every thread of the VM, not just
// v.
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc, SQPRINTFUNCTION errfunc) {
  v->ss->printfunc = printfunc;
  v->ss->errorfunc = errfunc;
}
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return v->ss->printfunc; }
SQPRINTFUNCTION sq_geterrorfunc(HSQUIRRELVM v) { return v->ss->errorfunc; }
SQInteger sq_getvmstate(HSQUIRRELVM v) { return v->vmstate; }
SQInteger sq_getversion(void) { return SQUIRREL_VERSION_NUMBER; }
// A negative steps turns the budget off; 0 or more turns it on with that count, so steps 0 enables
// it with a budget of 0.
void sq_setexecutionbudget(HSQUIRRELVM v, SQInteger steps) {
  v->ss->budgeted = steps >= 0;
  v->ss->budget = steps;
}

// ------------------------------------------------------------------ compiler
SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar *sourcename,
                    SQBool raiseerror) {
  // The whole source is read into memory first and then compiled as one buffer.
  std::string text;
  for (;;) {
    SQInteger c = read(p);
    // A zero from read ends the input, so a source with a NUL byte is cut off there.
    if (c == 0) break;
    text.push_back((char)c);
  }
  return sq_compilebuffer(v, text.data(), (SQInteger)text.size(), sourcename, raiseerror);
}

SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar *s, SQInteger size, const SQChar *sourcename,
                          SQBool raiseerror) {
  // Compilation can fail in two ways, by raising, which Protect turns into SQ_ERROR, or by Compile
  // returning false; in either case nothing is pushed.
  SQObjectPtr out;
  bool ok = false;
  // A null sourcename is replaced by "unnamedbuffer".
  SQRESULT r = Protect(v, [&] { ok = Compile(v, s, size, sourcename ? sourcename : "unnamedbuffer", raiseerror != 0, out); });
  if (SQ_FAILED(r) || !ok) return SQ_ERROR;
  v->Push(out);
  return SQ_OK;
}

// These three settings live on the shared state, so they apply to every thread of the VM.
void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable) { v->ss->debuginfo = enable != 0; }
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) { v->ss->notifyall = enable != 0; }
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f) { v->ss->compilererror = f; }

// ------------------------------------------------------------------ stack
void sq_push(HSQUIRRELVM v, SQInteger idx) {
  // Copied before Push because At returns a reference into the same stack that Push writes to.
  SQObjectPtr o = At(v, idx);
  v->Push(o);
}
void sq_pop(HSQUIRRELVM v, SQInteger n) { v->Pop(n); }
void sq_poptop(HSQUIRRELVM v) { v->Pop(1); }
void sq_remove(HSQUIRRELVM v, SQInteger idx) {
  // A positive idx counts from the frame base, so idx 1 is StackBase(); a negative idx counts back
  // from top, so with top 10, idx -1 is slot 9.
  SQInteger abs = idx > 0 ? v->StackBase() + idx - 1 : v->top + idx;
  // Each slot above the removed one moves down by one, and then the vacated top slot is nulled;
  // removing the first of a, b, c leaves b, c.
  for (SQInteger k = abs; k < v->top - 1; ++k) v->stack[k] = std::move(v->stack[k + 1]);
  v->stack[--v->top].Null();
}
// Counts only the slots above the current frame's base.
SQInteger sq_gettop(HSQUIRRELVM v) { return v->top - v->StackBase(); }
void sq_settop(HSQUIRRELVM v, SQInteger newtop) {
  // newtop is relative to the frame base; raising top reserves room first, while lowering it nulls
  // each dropped slot.
  SQInteger t = v->StackBase() + newtop;
  if (t > v->top) {
    v->Reserve(t - v->top);
    v->top = t;
  } else {
    while (v->top > t) v->stack[--v->top].Null();
  }
}
SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize) {
  // Fails without changing the stack when top + nsize would pass kMaxStack.
  if (v->top + nsize > kMaxStack) return Fail(v, "stack overflow");
  v->Reserve(nsize);
  return SQ_OK;
}
SQInteger sq_cmp(HSQUIRRELVM v) {
  SQInteger r = 0;
  Protect(v, [&] { r = Compare(v, At(v, -2), At(v, -1)); });
  return r;
}
// Pushes a copy of src's slot on dest; src's stack is left unchanged.
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx) { dest->Push(SQObjectPtr(At(src, idx))); }

// ------------------------------------------------------------------ object creation
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size) {
  // The new userdata is pushed, and the returned pointer is into its own memory block, which
  // belongs to that object.
  SQUserData *u = new SQUserData(v->ss, (SQInteger)size);
  v->Push(SQObjectPtr(u));
  return u->mem.data();
}
void sq_newtable(HSQUIRRELVM v) { v->Push(SQObjectPtr(new SQTable(v->ss, 0))); }
// A zero or negative cap creates the table with capacity 0.
void sq_newtableex(HSQUIRRELVM v, SQInteger cap) { v->Push(SQObjectPtr(new SQTable(v->ss, (uint32_t)(cap > 0 ? cap : 0)))); }
void sq_newarray(HSQUIRRELVM v, SQInteger size) {
  SQArray *a = new SQArray(v->ss);
  // The array is held by o before the resize so that it is already owned if resize throws.
  SQObjectPtr o(a);
  // A negative size is treated as 0; the new slots hold default, null values.
  a->values.resize((size_t)(size > 0 ? size : 0));
  v->Push(o);
}
void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars) {
  SQNativeClosure *c = NewNativeClosure(v->ss, func, (SQInteger)nfreevars);
  // The nfreevars values on top become outers in push order: with nfreevars 2, slot -2 becomes
  // outers[0] and slot -1 outers[1]; they are then popped and the closure is pushed.
  for (SQUnsignedInteger i = 0; i < nfreevars; ++i) c->outers[i] = At(v, -(SQInteger)nfreevars + (SQInteger)i);
  v->Pop((SQInteger)nfreevars);
  v->Push(SQObjectPtr(c));
}

// Parses a type mask string: one group per parameter, letters joined by '|'.
bool ParseTypeMask(const char *s, std::vector<int32_t> &out) {
  // mask collects letters joined by '|' into one group, and the group is pushed when the next char
  // is not '|'; "tx|y" yields two entries, OT_TABLE and then OT_INSTANCE|OT_CLASS.
  int32_t mask = 0;
  for (; *s; ++s) {
    switch (*s) {
      // Spaces are skipped; a space right after '|' is skipped too, so the group stays open.
      case ' ': continue;
      case 'o': mask |= OT_NULL; break;
      case 'i': mask |= OT_INTEGER; break;
      case 'f': mask |= OT_FLOAT; break;
      case 'n': mask |= OT_INTEGER | OT_FLOAT; break;
      case 's': mask |= OT_STRING; break;
      case 't': mask |= OT_TABLE; break;
      case 'a': mask |= OT_ARRAY; break;
      case 'u': mask |= OT_USERDATA; break;
      case 'c': mask |= OT_CLOSURE | OT_NATIVECLOSURE; break;
      case 'b': mask |= OT_BOOL; break;
      case 'g': mask |= OT_GENERATOR; break;
      case 'p': mask |= OT_USERPOINTER; break;
      case 'v': mask |= OT_THREAD; break;
      case 'x': mask |= OT_INSTANCE; break;
      case 'y': mask |= OT_CLASS; break;
      case 'r': mask |= OT_WEAKREF; break;
      // '.' is its own group accepting any type, since -1 sets every bit; it is pushed at once,
      // and a mask already built with '|' before it is replaced. A '|' after '.' then falls to the
      // default case.
      case '.': mask = -1; out.push_back(mask); mask = 0; continue;
      // Any other char, including a '|' with no open group, makes the whole mask invalid.
      default: return false;
    }
    if (s[1] == '|') {
      ++s;
      // A trailing '|' with nothing after it is rejected.
      if (!s[1]) return false;
      continue;
    }
    out.push_back(mask);
    mask = 0;
  }
  // An empty string succeeds with no groups.
  return true;
}

// nparamscheck is stored first; SetTypeMask can then replace SQ_MATCHTYPEMASKSTRING with the
// number of groups it parsed.
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar *typemask) {
  SQObjectPtr &o = At(v, -1);
  if (o._type != OT_NATIVECLOSURE) return Fail(v, "native closure expected");
  SQNativeClosure *nc = _nativeclosure(o);
  nc->nparamscheck = nparamscheck;
  nc->typecheck.clear();
  // On an invalid mask, the count set above stays and typecheck stays empty.
  if (typemask && !SetTypeMask(nc, typemask)) return Fail(v, "invalid typemask");
  // Without a mask, SQ_MATCHTYPEMASKSTRING has nothing to count, so it becomes 0.
  if (!typemask && nparamscheck == SQ_MATCHTYPEMASKSTRING) nc->nparamscheck = 0;
  return SQ_OK;
}

// Parses into a local vector so that a bad mask leaves typecheck as it was; with
// SQ_MATCHTYPEMASKSTRING, nparamscheck becomes the group count, e.g. 3 for "tsn".
bool SetTypeMask(SQNativeClosure *nc, const char *typemask) {
  std::vector<int32_t> masks;
  if (!ParseTypeMask(typemask, masks)) return false;
  nc->typecheck = masks;
  if (nc->nparamscheck == SQ_MATCHTYPEMASKSTRING) nc->nparamscheck = (SQInteger)masks.size();
  return true;
}

// Binds a copy, never the original: the closure at idx is duplicated with env set to a weak
// reference to the table, class or instance on top, and that copy replaces the environment on the
// stack.
SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr &o = At(v, idx);
  SQObjectPtr &env = At(v, -1);
  if (!(env._type & (OT_TABLE | OT_CLASS | OT_INSTANCE))) return Fail(v, "invalid environment");
  // Being a weak reference, env does not keep the environment alive.
  SQObjectPtr weak(GetWeakRef(_refcounted(env)));
  SQObjectPtr res;
  if (o._type == OT_CLOSURE) {
    SQClosure *src = _closure(o);
    SQClosure *c = NewClosure(v->ss, src->proto);
    res = SQObjectPtr(c);
    // The outers vector is copied, so the copy's free variables refer to the same outer objects as
    // the source's.
    c->outers = src->outers;
    c->defaults = src->defaults;
    c->klass = src->klass;
    c->env = weak;
  } else if (o._type == OT_NATIVECLOSURE) {
    SQNativeClosure *src = _nativeclosure(o);
    // Created with 0 free vars, because the whole outers vector is copied from the source just
    // below.
    SQNativeClosure *c = NewNativeClosure(v->ss, src->func, 0);
    res = SQObjectPtr(c);
    c->outers = src->outers;
    c->typecheck = src->typecheck;
    c->nparamscheck = src->nparamscheck;
    c->name = src->name;
    c->env = weak;
  } else {
    return Fail(v, "the target is not a closure");
  }
  // Only the environment is popped; the original closure stays at idx and the copy is pushed on
  // top.
  v->Pop();
  v->Push(res);
  return SQ_OK;
}

void sq_pushstring(HSQUIRRELVM v, const SQChar *s, SQInteger len) {
  // A null s pushes null; a negative len measures s with strlen, so len -1 pushes the whole C
  // string while len 3 pushes only its first 3 bytes.
  if (!s) {
    v->Push(SQObjectPtr());
    return;
  }
  v->Push(MakeString(v->ss, s, len < 0 ? (SQInteger)strlen(s) : len));
}
void sq_pushfloat(HSQUIRRELVM v, SQFloat f) { v->Push(SQObjectPtr::Float(f)); }
void sq_pushinteger(HSQUIRRELVM v, SQInteger n) { v->Push(SQObjectPtr::Int(n)); }
void sq_pushbool(HSQUIRRELVM v, SQBool b) { v->Push(SQObjectPtr::Bool(b != 0)); }
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) { v->Push(SQObjectPtr::UserPointer(p)); }
void sq_pushnull(HSQUIRRELVM v) { v->Push(SQObjectPtr()); }
SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx) { return At(v, idx)._type; }

SQRESULT sq_typeof(HSQUIRRELVM v, SQInteger idx) {
  // The value is copied so it does not depend on a stack slot while the result is pushed onto the
  // same stack.
  SQObjectPtr o = At(v, idx);
  return Protect(v, [&] {
    SQObjectPtr t;
    TypeOf(v, o, t);
    v->Push(t);
  });
}

// A table reports its entry count, while an instance or class reports the class's userdata size;
// any other type returns the SQ_ERROR value as the size, with lasterror set.
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr &o = At(v, idx);
  switch (o._type) {
    case OT_STRING: return _string(o)->len;
    case OT_TABLE: return (SQInteger)_table(o)->count;
    case OT_ARRAY: return (SQInteger)_array(o)->values.size();
    case OT_USERDATA: return _userdata(o)->size;
    case OT_INSTANCE: return _instance(o)->klass->udsize;
    case OT_CLASS: return _class(o)->udsize;
    default: return Fail(v, "type not supported");
  }
}

SQHash sq_gethash(HSQUIRRELVM v, SQInteger idx) { return HashValue(At(v, idx)); }

SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_CLASS) return Fail(v, "the object is not a class");
  SQClass *b = _class(o)->base;
  // A class without a base pushes null and still succeeds.
  v->Push(b ? SQObjectPtr(b) : SQObjectPtr());
  return SQ_OK;
}

// Both values stay on the stack; a pair that is not an instance and a class gives SQFalse without
// setting an error.
SQBool sq_instanceof(HSQUIRRELVM v) {
  SQObjectPtr &inst = At(v, -2);
  SQObjectPtr &cls = At(v, -1);
  if (inst._type != OT_INSTANCE || cls._type != OT_CLASS) return SQFalse;
  return _instance(inst)->InstanceOf(_class(cls)) ? SQTrue : SQFalse;
}

SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = At(v, idx);
  return Protect(v, [&] {
    SQObjectPtr s;
    ToString(v, o, s);
    v->Push(s);
  });
}

// Follows the language's falsy test through IsFalse, so it works on any type, not only bools.
void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool *b) { *b = IsFalse(At(v, idx)) ? SQFalse : SQTrue; }

// The returned pointer points into the string object's data, so it is usable only while that
// string is still referenced; a wrong type returns SQ_ERROR without setting lasterror.
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar **c) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_STRING) return SQ_ERROR;
  *c = _string(o)->data;
  return SQ_OK;
}
// A float is converted through NumToInt; for a non-number, *i and lasterror are left untouched.
SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger *i) {
  SQObjectPtr &o = At(v, idx);
  if (o._type & (OT_INTEGER | OT_FLOAT)) {  // a number only, as in 3.0: a bool is refused
    *i = NumToInt(o);
    return SQ_OK;
  }
  return SQ_ERROR;
}
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat *f) {
  SQObjectPtr &o = At(v, idx);
  if (!(o._type & (OT_INTEGER | OT_FLOAT))) return SQ_ERROR;
  *f = NumToFloat(o);
  return SQ_OK;
}
// The bool is read from the integer payload, and any nonzero value gives SQTrue.
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool *b) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_BOOL) return SQ_ERROR;
  *b = _integer(o) ? SQTrue : SQFalse;
  return SQ_OK;
}
SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM *thread) {
  SQObjectPtr &o = At(v, idx);
  // Unlike the sq_getstring family, a wrong type here sets lasterror.
  if (o._type != OT_THREAD) return Fail(v, "wrong type");
  *thread = _thread(o);
  return SQ_OK;
}
SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_USERPOINTER) return Fail(v, "wrong type");
  *p = o._unVal.pUserPointer;
  return SQ_OK;
}
SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer *typetag) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_USERDATA) return Fail(v, "wrong type");
  *p = _userdata(o)->mem.data();
  // typetag may be null when the caller does not want the tag.
  if (typetag) *typetag = _userdata(o)->typetag;
  return SQ_OK;
}
// Only userdata and classes store a tag of their own; sq_getobjtypetag reads an instance's tag
// from its class.
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag) {
  SQObjectPtr &o = At(v, idx);
  if (o._type == OT_USERDATA) _userdata(o)->typetag = typetag;
  else if (o._type == OT_CLASS) _class(o)->typetag = typetag;
  else return Fail(v, "invalid object type");
  return SQ_OK;
}
// Works on a raw object without a VM, so a failure sets no message; sq_gettypetag adds one.
SQRESULT sq_getobjtypetag(const HSQOBJECT *o, SQUserPointer *typetag) {
  switch (o->_type) {
    case OT_INSTANCE: *typetag = o->_unVal.pInstance->klass->typetag; return SQ_OK;
    case OT_USERDATA: *typetag = o->_unVal.pUserData->typetag; return SQ_OK;
    case OT_CLASS: *typetag = o->_unVal.pClass->typetag; return SQ_OK;
    default: return SQ_ERROR;
  }
}
SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer *typetag) {
  if (SQ_FAILED(sq_getobjtypetag(&At(v, idx), typetag))) return Fail(v, "invalid object type");
  return SQ_OK;
}
// Types other than userdata, instance and class are ignored without an error.
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook) {
  SQObjectPtr &o = At(v, idx);
  if (o._type == OT_USERDATA) _userdata(o)->hook = hook;
  else if (o._type == OT_INSTANCE) _instance(o)->hook = hook;
  else if (o._type == OT_CLASS) _class(o)->hook = hook;
}
// One buffer is shared by every thread and never shrinks: asking for 10 after 100 returns the same
// 100 bytes. It always has at least one byte, so minsize 0 still gives a usable pointer, but a
// call that grows it can move the data.
SQChar *sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize) {
  std::vector<char> &s = v->ss->scratch;
  if ((SQInteger)s.size() < minsize) s.resize((size_t)minsize);
  if (s.empty()) s.resize(1);
  return s.data();
}

SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger *nparams, SQUnsignedInteger *nfreevars) {
  SQObjectPtr &o = At(v, idx);
  if (o._type == OT_CLOSURE) {
    // For a script closure, the count is the declared parameters plus one when it takes varargs.
    const SQFunctionProto *p = _closure(o)->proto;
    *nparams = p->nparams + (p->varparams ? 1 : 0);  // 'this', the parameters and vargv
    *nfreevars = (SQUnsignedInteger)_closure(o)->outers.size();
    return SQ_OK;
  }
  // A native closure reports its stored nparamscheck, converted to unsigned.
  if (o._type == OT_NATIVECLOSURE) {
    *nparams = (SQUnsignedInteger)_nativeclosure(o)->nparamscheck;
    *nfreevars = (SQUnsignedInteger)_nativeclosure(o)->outers.size();
    return SQ_OK;
  }
  return Fail(v, "the object is not a closure");
}
SQRESULT sq_getclosurename(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr &o = At(v, idx);
  // The stored name object is pushed as is, with no conversion to a string.
  if (o._type == OT_CLOSURE) v->Push(_closure(o)->proto->name);
  else if (o._type == OT_NATIVECLOSURE) v->Push(_nativeclosure(o)->name);
  else return Fail(v, "the object is not a closure");
  return SQ_OK;
}
SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar *name) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_NATIVECLOSURE) return Fail(v, "the object is not a nativeclosure");
  _nativeclosure(o)->name = MakeString(v->ss, name);
  return SQ_OK;
}
SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_INSTANCE) return Fail(v, "the object is not a class instance");
  _instance(o)->up = p;
  return SQ_OK;
}
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer typetag) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_INSTANCE) return Fail(v, "the object is not a class instance");
  SQInstance *inst = _instance(o);
  // With a typetag, the call succeeds only if the instance's class or one of its bases carries
  // that tag; a null typetag skips the check.
  if (typetag) {
    bool ok = false;
    for (SQClass *c = inst->klass; c; c = c->base)
      if (c->typetag == typetag) ok = true;
    if (!ok) return Fail(v, "invalid type tag");
  }
  *p = inst->up;
  return SQ_OK;
}
SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_CLASS) return Fail(v, "the object is not a class");
  // The size can no longer be changed once the class is locked.
  if (_class(o)->locked) return Fail(v, "the class is locked");
  _class(o)->udsize = udsize;
  return SQ_OK;
}
// With hasbase, the class on top is checked and then replaced by the new class; without it,
// nothing is popped.
SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase) {
  SQClass *base = nullptr;
  if (hasbase) {
    SQObjectPtr &b = At(v, -1);
    if (b._type != OT_CLASS) return Fail(v, "invalid base type");
    base = _class(b);
  }
  // The class is built before the base is popped, so the base is still referenced from the stack
  // while the new class takes it.
  SQObjectPtr c(new SQClass(v->ss, base));
  if (hasbase) v->Pop();
  v->Push(c);
  return SQ_OK;
}
SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_CLASS) return Fail(v, "the object is not a class");
  v->Push(SQObjectPtr(CreateInstance(v, _class(o))));
  return SQ_OK;
}

// Each members entry holds an integer whose bits under kMemberIndexMask give an index; the
// kMemberField bit picks defaultvalues, and otherwise the index is into methods.
static SQClassMember *FindMember(SQClass *c, const SQObject &key) {
  int32_t e = c->members->Find(key);
  if (e < 0) return nullptr;
  SQInteger d = _integer(c->members->entries[e].val);
  SQInteger i = d & kMemberIndexMask;
  return (d & kMemberField) ? &c->defaultvalues[(size_t)i] : &c->methods[(size_t)i];
}

// Expects the key at -2 and the new attributes at -1, where a null key addresses the class's own
// attributes; both are popped and the previous attributes are pushed.
SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_CLASS) return Fail(v, "the object is not a class");
  SQClass *c = _class(o);
  SQObjectPtr key = At(v, -2), val = At(v, -1);
  SQObjectPtr *slot;
  if (key._type == OT_NULL) {
    slot = &c->attributes;
  } else {
    SQClassMember *m = FindMember(c, key);
    if (!m) return Fail(v, "wrong index");
    slot = &m->attrs;
  }
  // The old value is copied before the slot is overwritten so it can be returned.
  SQObjectPtr old = *slot;
  *slot = val;
  v->Pop(2);
  v->Push(old);
  return SQ_OK;
}
// The key at -1 is popped and replaced by the attributes; a null key reads the class's own
// attributes.
SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_CLASS) return Fail(v, "the object is not a class");
  SQClass *c = _class(o);
  SQObjectPtr key = At(v, -1);
  SQObjectPtr res;
  if (key._type == OT_NULL) {
    res = c->attributes;
  } else {
    SQClassMember *m = FindMember(c, key);
    if (!m) return Fail(v, "wrong index");
    res = m->attrs;
  }
  v->Pop();
  v->Push(res);
  return SQ_OK;
}
SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_INSTANCE) return Fail(v, "the object is not a class instance");
  v->Push(SQObjectPtr(_instance(o)->klass));
  return SQ_OK;
}
void sq_weakref(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = At(v, idx);
  // Values that are not reference-counted, such as integers, are pushed back unchanged instead of
  // being wrapped.
  if (IsRefCounted(o._type)) v->Push(SQObjectPtr(GetWeakRef(_refcounted(o))));
  else v->Push(o);
}
SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t) {
  SQTable *d = DefaultDelegate(v->ss, t);
  if (!d) return Fail(v, "the type doesn't have a default delegate");
  v->Push(SQObjectPtr(d));
  return SQ_OK;
}
// The handle records which array the index points into: _static is true for entries in methods and
// false for fields in defaultvalues. The key is popped only on success.
SQRESULT sq_getmemberhandle(HSQUIRRELVM v, SQInteger idx, HSQMEMBERHANDLE *handle) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_CLASS) return Fail(v, "the object is not a class");
  SQObjectPtr key = At(v, -1);
  int32_t e = _class(o)->members->Find(key);
  if (e < 0) return Fail(v, "wrong index");
  SQInteger d = _integer(_class(o)->members->entries[e].val);
  handle->_static = (d & kMemberField) ? SQFalse : SQTrue;
  handle->_index = d & kMemberIndexMask;
  v->Pop();
  return SQ_OK;
}
// On an instance, field handles index its own values and method handles its class's methods; on a
// class, field handles index defaultvalues. An out-of-range index or any other type gives null.
static SQObjectPtr *HandleSlot(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE *h) {
  SQObjectPtr &o = At(v, idx);
  if (o._type == OT_INSTANCE) {
    SQInstance *i = _instance(o);
    if (h->_static) return (size_t)h->_index < i->klass->methods.size() ? &i->klass->methods[(size_t)h->_index].val : nullptr;
    return (size_t)h->_index < i->values.size() ? &i->values[(size_t)h->_index] : nullptr;
  }
  if (o._type == OT_CLASS) {
    SQClass *c = _class(o);
    if (h->_static) return (size_t)h->_index < c->methods.size() ? &c->methods[(size_t)h->_index].val : nullptr;
    return (size_t)h->_index < c->defaultvalues.size() ? &c->defaultvalues[(size_t)h->_index].val : nullptr;
  }
  return nullptr;
}
SQRESULT sq_getbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE *handle) {
  SQObjectPtr *s = HandleSlot(v, idx, handle);
  if (!s) return Fail(v, "wrong handle");
  SQObjectPtr val = *s;
  v->Push(val);
  return SQ_OK;
}
// On a bad handle the value stays on the stack; on success it is written and popped.
SQRESULT sq_setbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE *handle) {
  SQObjectPtr *s = HandleSlot(v, idx, handle);
  if (!s) return Fail(v, "wrong handle");
  *s = At(v, -1);
  v->Pop();
  return SQ_OK;
}

// ------------------------------------------------------------------ object manipulation
void sq_pushroottable(HSQUIRRELVM v) { v->Push(v->roottable); }
void sq_pushregistrytable(HSQUIRRELVM v) { v->Push(v->ss->registry); }
void sq_pushconsttable(HSQUIRRELVM v) { v->Push(v->ss->consttable); }
// Null is accepted and leaves this thread without a root table; only v's root changes, not the
// shared state's.
SQRESULT sq_setroottable(HSQUIRRELVM v) {
  SQObjectPtr &o = At(v, -1);
  if (!(o._type & (OT_TABLE | OT_NULL))) return Fail(v, "ivalid type");
  v->roottable = o;
  v->Pop();
  return SQ_OK;
}
// Unlike the root table, the const table lives on the shared state, so the change is seen by every
// thread.
SQRESULT sq_setconsttable(HSQUIRRELVM v) {
  SQObjectPtr &o = At(v, -1);
  if (o._type != OT_TABLE) return Fail(v, "ivalid type, expected table");
  v->ss->consttable = o;
  v->Pop();
  return SQ_OK;
}

// The key at -2 and the value at -1 are popped whether NewSlot succeeds or raises; only the
// argument checks above return with them still on the stack.
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
  // self, key and val are copies so they stay valid after the Pop below.
  SQObjectPtr self = At(v, idx);
  if (!(self._type & (OT_TABLE | OT_CLASS))) return Fail(v, "invalid type");
  SQObjectPtr key = At(v, -2), val = At(v, -1);
  if (key._type == OT_NULL) return Fail(v, "null is not a valid key");
  SQRESULT r = Protect(v, [&] { NewSlot(v, self, key, val, bstatic != 0, false); });
  v->Pop(2);
  return r;
}
SQRESULT sq_createslot(HSQUIRRELVM v, SQInteger idx) { return sq_newslot(v, idx, SQFalse); }
// The key is popped, and with pushval the removed value is pushed, but only when the deletion
// succeeded.
SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  SQObjectPtr self = At(v, idx), key = At(v, -1);
  if (self._type != OT_TABLE) return Fail(v, "invalid type");
  if (key._type == OT_NULL) return Fail(v, "null is not a valid key");
  SQObjectPtr res;
  SQRESULT r = Protect(v, [&] { DeleteSlot(v, self, key, res, false); });
  v->Pop();
  if (SQ_SUCCEEDED(r) && pushval) v->Push(res);
  return r;
}
// Key and value are popped on every path after they are read; a false result from Set, without a
// raise, is reported as a missing index.
SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = At(v, idx), key = At(v, -2), val = At(v, -1);
  bool ok = false;
  SQRESULT r = Protect(v, [&] { ok = Set(v, self, key, val, false); });
  v->Pop(2);
  if (SQ_FAILED(r)) return r;
  return ok ? SQ_OK : Fail(v, "the index doesn't exist");
}
// The key is popped and the value pushed in its place; a false result from Get, without a raise,
// is reported as a missing index.
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = At(v, idx), key = At(v, -1);
  SQObjectPtr res;
  bool ok = false;
  SQRESULT r = Protect(v, [&] { ok = Get(v, self, key, res, false); });
  v->Pop();
  if (SQ_FAILED(r)) return r;
  if (!ok) return Fail(v, "the index doesn't exist");
  v->Push(res);
  return SQ_OK;
}
// Same steps as sq_get, but passes true as the raw flag to Get.
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = At(v, idx), key = At(v, -1);
  SQObjectPtr res;
  bool ok = false;
  SQRESULT r = Protect(v, [&] { ok = Get(v, self, key, res, true); });
  v->Pop();
  if (SQ_FAILED(r)) return r;
  if (!ok) return Fail(v, "the index doesn't exist");
  v->Push(res);
  return SQ_OK;
}
// Key and value are popped before any check, so unlike sq_set even a null key or a wrong self type
// consumes them.
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = At(v, idx), key = At(v, -2), val = At(v, -1);
  v->Pop(2);
  if (key._type == OT_NULL) return Fail(v, "null key");
  switch (self._type) {
    case OT_TABLE: _table(self)->NewSlot(key, val); return SQ_OK;
    case OT_CLASS:
      return Protect(v, [&] { NewSlot(v, self, key, val, false, true); });
    case OT_INSTANCE:
    // For instances and arrays, a false result from Set is reported as a missing index.
    case OT_ARRAY:
      if (Set(v, self, key, val, true)) return SQ_OK;
      return Fail(v, "the index doesn't exist");
    default: return Fail(v, "rawset works only on array/table/class and instance");
  }
}
// The old value is read before Remove drops it; the result of Get is not checked, so a missing key
// still succeeds.
SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  SQObjectPtr self = At(v, idx), key = At(v, -1);
  if (self._type != OT_TABLE) return Fail(v, "invalid type");
  SQObjectPtr old;
  _table(self)->Get(key, old);
  _table(self)->Remove(key);
  v->Pop();
  if (pushval) v->Push(old);
  return SQ_OK;
}
// Takes the key at -3, the value at -2 and the attributes at -1, pops all three before checking
// the key, and passes raw through to NewClassMember; raw is the only difference between
// sq_newmember and sq_rawnewmember.
static SQRESULT NewMember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic, bool raw) {
  SQObjectPtr self = At(v, idx);
  if (self._type != OT_CLASS) return Fail(v, "new member only works with classes");
  SQObjectPtr key = At(v, -3), val = At(v, -2), attrs = At(v, -1);
  v->Pop(3);
  if (key._type == OT_NULL) return Fail(v, "null key");
  return Protect(v, [&] { NewClassMember(v, self, key, val, attrs, bstatic != 0, raw); });
}
SQRESULT sq_newmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) { return NewMember(v, idx, bstatic, false); }
SQRESULT sq_rawnewmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) { return NewMember(v, idx, bstatic, true); }

// On a wrong type the value stays on the stack; on success it is appended and popped.
SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr &a = At(v, idx);
  if (a._type != OT_ARRAY) return Fail(v, "the object is not an array");
  _array(a)->values.push_back(At(v, -1));
  v->Pop();
  return SQ_OK;
}
// With pushval the removed last element is pushed, otherwise it is dropped; an empty array fails.
SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  SQObjectPtr a = At(v, idx);
  if (a._type != OT_ARRAY) return Fail(v, "the object is not an array");
  std::vector<SQObjectPtr> &vals = _array(a)->values;
  if (vals.empty()) return Fail(v, "empty array");
  SQObjectPtr last = vals.back();
  vals.pop_back();
  if (pushval) v->Push(last);
  return SQ_OK;
}
// Growing adds null values and shrinking drops the tail.
SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize) {
  SQObjectPtr &a = At(v, idx);
  if (a._type != OT_ARRAY) return Fail(v, "the object is not an array");
  if (newsize < 0) return Fail(v, "negative size");
  try {
    _array(a)->values.resize((size_t)newsize);
  } catch (std::bad_alloc &) {
    return Fail(v, "out of memory");
  }
  return SQ_OK;
}
SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr &a = At(v, idx);
  if (a._type != OT_ARRAY) return Fail(v, "the object is not an array");
  std::vector<SQObjectPtr> &vals = _array(a)->values;
  // Swaps pairs from both ends toward the middle: with 5 elements, (0,4) and (1,3) are swapped and
  // index 2 stays, because at i 2, j 3 the test i + 1 < j fails.
  for (size_t i = 0, j = vals.size(); i + 1 < j; ++i, --j) std::swap(vals[i], vals[j - 1]);
  return SQ_OK;
}
SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx) {
  SQObjectPtr a = At(v, idx);
  if (a._type != OT_ARRAY) return Fail(v, "the object is not an array");
  std::vector<SQObjectPtr> &vals = _array(a)->values;
  // Valid indexes run from 0 to size-1, and the elements after the removed one shift down by one.
  if (itemidx < 0 || (size_t)itemidx >= vals.size()) return Fail(v, "index out of range");
  vals.erase(vals.begin() + itemidx);
  return SQ_OK;
}
SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos) {
  SQObjectPtr a = At(v, idx);
  if (a._type != OT_ARRAY) return Fail(v, "the object is not an array");
  std::vector<SQObjectPtr> &vals = _array(a)->values;
  // destpos may equal the size, which appends; with 3 elements, 0 through 3 are accepted.
  if (destpos < 0 || (size_t)destpos > vals.size()) return Fail(v, "index out of range");
  vals.insert(vals.begin() + destpos, At(v, -1));
  v->Pop();
  return SQ_OK;
}
// Only tables and userdata hold a delegate, kept as a raw SQTable pointer, so its reference is
// managed by hand with AddRef and DecRef; a null value clears it.
SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = At(v, idx), d = At(v, -1);
  if (!(d._type & (OT_TABLE | OT_NULL))) return Fail(v, "invalid delegate");
  SQTable **slot;
  if (self._type == OT_TABLE) slot = &_table(self)->delegate;
  else if (self._type == OT_USERDATA) slot = &_userdata(self)->delegate;
  else return Fail(v, "only tables and userdata can have delegates");
  if (d._type == OT_TABLE) {
    // Walks the new delegate's chain, and if self appears in it, as when a table is made its own
    // delegate, the call fails before any reference is taken.
    for (SQTable *t = _table(d); t; t = t->delegate)
      if (self._type == OT_TABLE && t == _table(self)) return Fail(v, "delagate cycle");
    // The new delegate is referenced before the old one is released, so reassigning the same table
    // never drops its last reference part way through.
    AddRef(_table(d));
  }
  SQTable *old = *slot;
  *slot = d._type == OT_TABLE ? _table(d) : nullptr;
  if (old) DecRef(old);
  v->Pop();
  return SQ_OK;
}
SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr &self = At(v, idx);
  SQTable *d;
  if (self._type == OT_TABLE) d = _table(self)->delegate;
  else if (self._type == OT_USERDATA) d = _userdata(self)->delegate;
  else return Fail(v, "wrong type");
  // A table or userdata without a delegate pushes null.
  v->Push(d ? SQObjectPtr(d) : SQObjectPtr());
  return SQ_OK;
}
SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = At(v, idx);
  return Protect(v, [&] {
    SQObjectPtr res;
    Clone(v, o, res);
    v->Push(res);
  });
}
// For a script closure the value is written into the shared outer object, so other closures
// sharing that outer see it too; a native closure's outers are plain values in its own vector. On
// failure the value stays on the stack.
SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
  SQObjectPtr &o = At(v, idx);
  SQObjectPtr val = At(v, -1);
  if (o._type == OT_CLOSURE) {
    SQClosure *c = _closure(o);
    if (nval >= c->outers.size()) return Fail(v, "invalid free var index");
    _outer(c->outers[nval])->Ref() = val;
  } else if (o._type == OT_NATIVECLOSURE) {
    SQNativeClosure *c = _nativeclosure(o);
    if (nval >= c->outers.size()) return Fail(v, "invalid free var index");
    c->outers[nval] = val;
  } else {
    return Fail(v, "invalid type");
  }
  v->Pop();
  return SQ_OK;
}
// Pushes the free variable's value and returns its name; a native closure gets a fixed label
// instead of a name. A bad index or type pushes nothing and returns null.
const SQChar *sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
  SQObjectPtr &o = At(v, idx);
  if (o._type == OT_CLOSURE) {
    SQClosure *c = _closure(o);
    if (nval >= c->outers.size()) return nullptr;
    SQObjectPtr val = _outer(c->outers[nval])->Ref();
    v->Push(val);
    // The name comes from the prototype's outers at the same index.
    return _string(c->proto->outers[nval].name)->data;
  }
  if (o._type == OT_NATIVECLOSURE) {
    SQNativeClosure *c = _nativeclosure(o);
    if (nval >= c->outers.size()) return nullptr;
    SQObjectPtr val = c->outers[nval];
    v->Push(val);
    return "@NATIVE";
  }
  return nullptr;
}
// The iterator at -1 is null to start, or the integer from the previous step. On success it is
// replaced by the next iterator, and the key and value are pushed above it, so callers pop those
// two and call again. SQ_ERROR with no message marks the end.
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = At(v, idx), iter = At(v, -1);
  SQInteger pos = iter._type == OT_INTEGER ? _integer(iter) : 0;
  if (iter._type != OT_NULL && iter._type != OT_INTEGER) return Fail(v, "invalid iterator");
  switch (o._type) {
    case OT_TABLE: {
      // NextLive(pos) gives the entry e to return, and storing e + 1 makes the next call start
      // after it.
      int32_t e = _table(o)->NextLive((uint32_t)pos);
      if (e < 0) return SQ_ERROR;
      v->Pop();
      v->Push(SQObjectPtr::Int(e + 1));
      v->Push(_table(o)->entries[e].key);
      v->Push(_table(o)->entries[e].val);
      return SQ_OK;
    }
    case OT_ARRAY: {
      // Arrays and strings use the element index directly: the key is pos and the next iterator is
      // pos + 1.
      if ((size_t)pos >= _array(o)->values.size()) return SQ_ERROR;
      v->Pop();
      v->Push(SQObjectPtr::Int(pos + 1));
      v->Push(SQObjectPtr::Int(pos));
      v->Push(_array(o)->values[(size_t)pos]);
      return SQ_OK;
    }
    case OT_STRING: {
      if (pos >= _string(o)->len) return SQ_ERROR;
      v->Pop();
      v->Push(SQObjectPtr::Int(pos + 1));
      v->Push(SQObjectPtr::Int(pos));
      // Each char is pushed as a signed integer, so bytes 128 to 255 come out negative; 0xE9 gives
      // -23.
      v->Push(SQObjectPtr::Int((signed char)_string(o)->data[pos]));
      return SQ_OK;
    }
    case OT_CLASS:
    case OT_INSTANCE: {
      // An instance walks its class's member table, and each value comes from a raw Get on the
      // object itself, so fields show the instance's own values.
      SQClass *c = o._type == OT_CLASS ? _class(o) : _instance(o)->klass;
      int32_t e = c->members->NextLive((uint32_t)pos);
      if (e < 0) return SQ_ERROR;
      SQObjectPtr key = c->members->entries[e].key, val;
      Get(v, o, key, val, true);
      v->Pop();
      v->Push(SQObjectPtr::Int(e + 1));
      v->Push(key);
      v->Push(val);
      return SQ_OK;
    }
    default: return Fail(v, "cannot iterate this type");
  }
}
SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr &o = At(v, idx);
  if (o._type != OT_WEAKREF) return Fail(v, "the object must be a weakref");
  SQObjectPtr target(_weakref(o)->obj);
  v->Push(target);
  return SQ_OK;
}
SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = At(v, idx);
  if (o._type == OT_TABLE) _table(o)->ClearAll();
  else if (o._type == OT_ARRAY) _array(o)->values.clear();
  else return Fail(v, "clear only works on table and array");
  return SQ_OK;
}

// ------------------------------------------------------------------ calls
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror) {
  // Expects the function and then params values, 'this' included, on top; funcidx is the
  // function's slot, so with top 10 and params 2 it is 7.
  SQInteger funcidx = v->top - params - 1;
  if (funcidx < v->StackBase()) return Fail(v, "not enough values on the stack");
  // The function is saved because the call leaves its result in funcidx; every path puts the
  // function back in that slot.
  SQObjectPtr fn = v->stack[funcidx];
  try {
    CallStackValue(v, funcidx, params, raiseerror != 0);
  } catch (SQException &) {
    v->stack[funcidx] = fn;
    while (v->top > funcidx + 1) v->stack[--v->top].Null();
    return SQ_ERROR;
  } catch (std::bad_alloc &) {
    v->lasterror = MakeString(v->ss, "out of memory");
    // Both error paths restore the function and null everything above it.
    v->stack[funcidx] = fn;
    while (v->top > funcidx + 1) v->stack[--v->top].Null();
    return SQ_ERROR;
  }
  if (v->suspending) {
    // suspend() stopped the run: its frames stay on the stack until sq_wakeupvm continues it.
    v->suspending = false;
    v->vmstate = SQ_VMSTATE_SUSPENDED;
    if (retval) v->Push(v->suspendvalue);
    v->suspendvalue.Null();
    return SQ_OK;
  }
  // The result is taken from the function's slot before the function is restored there, and it is
  // pushed on top only when retval is set.
  SQObjectPtr res = v->stack[funcidx];
  v->stack[funcidx] = fn;
  if (retval) v->Push(res);
  return SQ_OK;
}
// The generator stays on the stack, and its output is pushed above it when retval is set.
SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool) {
  SQObjectPtr g = At(v, -1);
  if (g._type != OT_GENERATOR) return Fail(v, "only generators can be resumed");
  SQObjectPtr out;
  if (SQ_FAILED(Protect(v, [&] { ResumeGenerator(v, _generator(g), out); }))) return SQ_ERROR;
  if (retval) v->Push(out);
  return SQ_OK;
}

SQRESULT sq_getcallee(HSQUIRRELVM v) {
  if (v->frames.empty()) return Fail(v, "no closure in the calls stack");
  // The callee sits one slot below the current frame's base.
  SQObjectPtr callee = v->stack[v->frames.back().base - 1];
  v->Push(callee);
  return SQ_OK;
}
// Only records the message and clears errorhandled, then returns SQ_ERROR for the native function
// to return.
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar *err) {
  v->lasterror = MakeString(v->ss, err);
  v->errorhandled = false;
  return SQ_ERROR;
}
// The error object is taken from the top and popped, so any value, not only a string, can be
// thrown.
SQRESULT sq_throwobject(HSQUIRRELVM v) {
  v->lasterror = At(v, -1);
  v->errorhandled = false;
  v->Pop();
  return SQ_ERROR;
}
void sq_reseterror(HSQUIRRELVM v) { v->lasterror.Null(); }
// Pushes lasterror as it is, which is null after sq_reseterror.
void sq_getlasterror(HSQUIRRELVM v) { v->Push(v->lasterror); }

// ------------------------------------------------------------------ raw objects
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT *po) {
  *po = At(v, idx);
  return SQ_OK;
}
void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj) { v->Push(SQObjectPtr(obj)); }
// Keeps one strong reference per distinct object in ss->refs, with a matching count at the same
// index in refcounts: the first addref stores the object with count 1, and later ones raise the
// count. Lookup is a linear search by object pointer, and values that are not reference-counted
// are ignored.
void sq_addref(HSQUIRRELVM v, HSQOBJECT *po) {
  if (!IsRefCounted(po->_type)) return;
  SQSharedState *ss = v->ss;
  for (size_t i = 0; i < ss->refs.size(); ++i) {
    if (ss->refs[i]._unVal.pRefCounted == po->_unVal.pRefCounted) {
      ss->refcounts[i]++;
      return;
    }
  }
  ss->refs.push_back(SQObjectPtr(*po));
  ss->refcounts.push_back(1);
}
SQBool sq_release(HSQUIRRELVM v, HSQOBJECT *po) {
  if (!IsRefCounted(po->_type)) return SQTrue;
  SQSharedState *ss = v->ss;
  for (size_t i = 0; i < ss->refs.size(); ++i) {
    if (ss->refs[i]._unVal.pRefCounted == po->_unVal.pRefCounted) {
      // When the count reaches 0, the entry and its strong reference are erased from both vectors
      // at the same index, which keeps them aligned.
      if (--ss->refcounts[i] == 0) {
        ss->refs.erase(ss->refs.begin() + (std::ptrdiff_t)i);
        ss->refcounts.erase(ss->refcounts.begin() + (std::ptrdiff_t)i);
        return SQTrue;
      }
      return SQFalse;
    }
  }
  // An unknown object also reports SQTrue, the same as a released one.
  return SQTrue;
}
SQUnsignedInteger sq_getrefcount(HSQUIRRELVM v, HSQOBJECT *po) {
  if (!IsRefCounted(po->_type)) return 0;
  SQSharedState *ss = v->ss;
  for (size_t i = 0; i < ss->refs.size(); ++i)
    if (ss->refs[i]._unVal.pRefCounted == po->_unVal.pRefCounted) return ss->refcounts[i];
  return 0;
}
// Only marks the handle null; no reference is released, so call sq_release first for a handle
// taken with sq_addref.
void sq_resetobject(HSQOBJECT *po) {
  po->_type = OT_NULL;
  po->_unVal.raw = 0;
}
// These converters read a raw handle directly, and a wrong type gives null or 0 rather than an
// error.
const SQChar *sq_objtostring(const HSQOBJECT *o) { return o->_type == OT_STRING ? o->_unVal.pString->data : nullptr; }
SQBool sq_objtobool(const HSQOBJECT *o) { return IsFalse(*o) ? SQFalse : SQTrue; }
SQInteger sq_objtointeger(const HSQOBJECT *o) { return (o->_type & (OT_INTEGER | OT_FLOAT)) ? NumToInt(*o) : 0; }
SQFloat sq_objtofloat(const HSQOBJECT *o) { return (o->_type & (OT_INTEGER | OT_FLOAT)) ? NumToFloat(*o) : 0; }
SQUserPointer sq_objtouserpointer(const HSQOBJECT *o) {
  return o->_type == OT_USERPOINTER ? o->_unVal.pUserPointer : nullptr;
}

// ------------------------------------------------------------------ garbage collector
SQInteger sq_collectgarbage(HSQUIRRELVM v) { return CollectGarbage(v, false, nullptr); }
// Runs a collection with the flag set and pushes whatever CollectGarbage placed in res; it always
// returns SQ_OK.
SQRESULT sq_resurrectunreachable(HSQUIRRELVM v) {
  SQObjectPtr res;
  CollectGarbage(v, true, &res);
  v->Push(res);
  return SQ_OK;
}

// ------------------------------------------------------------------ debug
SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos *si) {
  return StackInfos(v, level, si) ? SQ_OK : SQ_ERROR;
}
// Level 0 is the innermost frame: with 3 frames, level 0 reads frames[2] and level 2 reads
// frames[0].
SQRESULT sq_getfunctioninfo(HSQUIRRELVM v, SQInteger level, SQFunctionInfo *fi) {
  SQInteger n = (SQInteger)v->frames.size();
  if (level < 0 || level >= n) return Fail(v, "the level doesn't exist");
  SQCallInfo &ci = v->frames[(size_t)(n - 1 - level)];
  if (!ci.closure) return Fail(v, "the object is not a closure");
  fi->funcid = ci.closure->proto;
  // A name or source that is not a string is reported as "unknown".
  fi->name = ci.closure->proto->name._type == OT_STRING ? _string(ci.closure->proto->name)->data : "unknown";
  fi->source = ci.closure->proto->source._type == OT_STRING ? _string(ci.closure->proto->source)->data : "unknown";
  return SQ_OK;
}
// Only a closure, a native closure or null is installed, and installing one turns off any native
// hook; any other value is popped and ignored.
void sq_setdebughook(HSQUIRRELVM v) {
  SQObjectPtr &o = At(v, -1);
  if (o._type & (OT_CLOSURE | OT_NATIVECLOSURE | OT_NULL)) {
    v->debughook = o;
    v->nativedebughook = nullptr;
  }
  v->Pop();
}
// Setting a native hook clears the script hook, so at most one of the two is set at a time.
void sq_setnativedebughook(HSQUIRRELVM v, SQDEBUGHOOK hook) {
  v->nativedebughook = hook;
  v->debughook.Null();
}
