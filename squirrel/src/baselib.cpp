// The global functions every VM has.
#include <cstdio>

#include "native.h"

namespace {

// Passes the text as the argument to a "%s" format, so any '%' in it is printed as it stands;
// nothing is printed when the VM has no print hook.
SQInteger base_print(HSQUIRRELVM v) {
  std::string s = ToStdString(v, Arg(v, 1));
  if (v->ss->printfunc) v->ss->printfunc(v, "%s", s.c_str());
  return 0;
}

SQInteger base_error(HSQUIRRELVM v) {
  std::string s = ToStdString(v, Arg(v, 1));
  if (v->ss->errorfunc) v->ss->errorfunc(v, "%s", s.c_str());
  return 0;
}

// Checks the size before anything is allocated: array(-1) throws "negative size", and a size over
// kMaxArrayItems throws "out of memory".
SQInteger base_array(HSQUIRRELVM v) {
  SQInteger n = NumToInt(Arg(v, 1));
  if (n < 0) return sq_throwerror(v, "negative size");
  if (n > kMaxArrayItems) return sq_throwerror(v, "out of memory");
  SQArray *a = new SQArray(v->ss);
  SQObjectPtr ao(a);
  SQObjectPtr fill;
  // Without a fill value the slots stay null: array(2) gives [null, null], while array(3, 0) gives
  // [0, 0, 0].
  if (NArgs(v) > 2) fill = Arg(v, 2);
  a->values.assign((size_t)n, fill);
  return Ret(v, ao);
}

SQInteger base_assert(HSQUIRRELVM v) {
  if (IsFalse(Arg(v, 1))) return sq_throwerror(v, "assertion failed");
  return 0;
}

SQInteger base_collectgarbage(HSQUIRRELVM v) { return Ret(v, SQObjectPtr::Int(CollectGarbage(v, false, nullptr))); }

SQInteger base_resurrectunreachable(HSQUIRRELVM v) {
  SQObjectPtr res;
  CollectGarbage(v, true, &res);
  return Ret(v, res);
}

SQInteger base_compilestring(HSQUIRRELVM v) {
  SQString *src = _string(Arg(v, 1));
  // Without a second argument, errors in the compiled code are reported under the name
  // "unnamedbuffer".
  std::string name = NArgs(v) > 2 ? std::string(_string(Arg(v, 2))->data) : "unnamedbuffer";
  SQObjectPtr out;
  // With raiseerror false, Compile skips the compilererror hook and only sets lasterror, which
  // SQ_ERROR then raises in the script.
  if (!Compile(v, src->data, src->len, name.c_str(), false, out)) return SQ_ERROR;
  return Ret(v, out);
}

SQInteger base_enabledebuginfo(HSQUIRRELVM v) {
  // The compiler copies this flag into each function it opens, so only code compiled afterwards
  // gets line ops for the debug hook.
  v->ss->debuginfo = !IsFalse(Arg(v, 1));
  return 0;
}

SQInteger base_getroottable(HSQUIRRELVM v) { return Ret(v, v->roottable); }
SQInteger base_getconsttable(HSQUIRRELVM v) { return Ret(v, v->ss->consttable); }

// The root table may be set to null, as the C API allows; the const table may not.
SQInteger base_setroottable(HSQUIRRELVM v) {
  // Keeps the old table before the C API replaces it, so the script gets back the previous value.
  SQObjectPtr old = v->roottable;
  // sq_setroottable takes its argument from the top of the stack, so the value is pushed first.
  v->Push(SQObjectPtr(Arg(v, 1)));
  if (SQ_FAILED(sq_setroottable(v))) return SQ_ERROR;
  return Ret(v, old);
}

SQInteger base_setconsttable(HSQUIRRELVM v) {
  SQObjectPtr old = v->ss->consttable;
  v->Push(SQObjectPtr(Arg(v, 1)));
  if (SQ_FAILED(sq_setconsttable(v))) return SQ_ERROR;
  return Ret(v, old);
}

// A handler or hook that is not a function (or null to remove it) is ignored.
SQInteger base_seterrorhandler(HSQUIRRELVM v) {
  // The type tags are tested as bit flags, so one mask test admits closures, native closures and
  // null; any other value leaves the handler as it was.
  if (Arg(v, 1)._type & (OT_CLOSURE | OT_NATIVECLOSURE | OT_NULL)) v->errorhandler = Arg(v, 1);
  return 0;
}

SQInteger base_setdebughook(HSQUIRRELVM v) {
  v->Push(SQObjectPtr(Arg(v, 1)));
  // The result of sq_setdebughook is ignored, so this native reports no failure to the script.
  sq_setdebughook(v);
  return 0;
}

SQInteger base_dummy(HSQUIRRELVM) { return 0; }

SQInteger base_type(HSQUIRRELVM v) { return Ret(v, MakeString(v->ss, TypeName(Arg(v, 1)))); }

SQInteger base_callee(HSQUIRRELVM v) {
  // The native's own frame is on top; the caller is below it.
  if (v->frames.size() < 2) return sq_throwerror(v, "no closure in the calls stack");
  // The frame just under the native's own frame belongs to its caller; the stack slot just below
  // that frame's base is returned as the callee.
  SQCallInfo &ci = v->frames[v->frames.size() - 2];
  return Ret(v, SQObjectPtr(v->stack[ci.base - 1]));
}

SQInteger base_getstackinfos(HSQUIRRELVM v) {
  return PushStackInfos(v, v, NumToInt(Arg(v, 1)));  // level 0 is this native itself, 1 its caller
}

// Each entry gives a name, the native, an argument count that includes 'this' (a negative count
// means at least that many, 0 means no check) and a type mask.
const NativeDef kBaseFuncs[] = {
    {"print", base_print, 2, nullptr},
    {"error", base_error, 2, nullptr},
    {"array", base_array, -2, ".n"},
    {"assert", base_assert, 2, nullptr},
    {"collectgarbage", base_collectgarbage, 0, nullptr},
    {"resurrectunreachable", base_resurrectunreachable, 0, nullptr},
    {"compilestring", base_compilestring, -2, ".ss"},
    {"enabledebuginfo", base_enabledebuginfo, 2, nullptr},
    {"getroottable", base_getroottable, 1, nullptr},
    {"setroottable", base_setroottable, 2, nullptr},
    {"getconsttable", base_getconsttable, 1, nullptr},
    {"setconsttable", base_setconsttable, 2, nullptr},
    {"seterrorhandler", base_seterrorhandler, 2, nullptr},
    {"setdebughook", base_setdebughook, 2, nullptr},
    {"type", base_type, 2, nullptr},
    {"callee", base_callee, 0, nullptr},
    {"dummy", base_dummy, 0, nullptr},
    {"getstackinfos", base_getstackinfos, 2, ".n"},
};

}  // namespace

void RegisterBaseLib(SQVM *v) {
  SQTable *root = _table(v->roottable);
  RegisterNatives(v, root, kBaseFuncs, sizeof kBaseFuncs / sizeof kBaseFuncs[0]);
  RegisterThreadLib(v, root);
  root->NewSlot(MakeString(v->ss, "_version_"), MakeString(v->ss, SQUIRREL_VERSION));
  root->NewSlot(MakeString(v->ss, "_versionnumber_"), SQObjectPtr::Int(SQUIRREL_VERSION_NUMBER));
  // These sizes match the compiler, which stores integer literals as 32-bit ints and float
  // literals as 32-bit floats.
  root->NewSlot(MakeString(v->ss, "_charsize_"), SQObjectPtr::Int(1));
  root->NewSlot(MakeString(v->ss, "_intsize_"), SQObjectPtr::Int(4));
  root->NewSlot(MakeString(v->ss, "_floatsize_"), SQObjectPtr::Int(4));
}

SQInteger PushStackInfos(SQVM *v, SQVM *target, SQInteger level) {
  SQStackInfos si;
  // When no frame exists at that level, StackInfos fails and the caller gets null instead of a
  // table.
  if (!StackInfos(target, level, &si)) return Ret(v, SQObjectPtr());
  SQTable *t = new SQTable(v->ss, 4);
  SQObjectPtr to(t);
  t->NewSlot(MakeString(v->ss, "func"), MakeString(v->ss, si.funcname));
  t->NewSlot(MakeString(v->ss, "src"), MakeString(v->ss, si.source));
  t->NewSlot(MakeString(v->ss, "line"), SQObjectPtr::Int(si.line));
  SQTable *locals = new SQTable(v->ss, 0);
  t->NewSlot(MakeString(v->ss, "locals"), SQObjectPtr(locals));
  // sq_getlocal pushes each local's value onto the target VM's stack; the value is stored and then
  // popped at once, so the target's stack ends as it began.
  for (SQUnsignedInteger k = 0;; ++k) {
    const SQChar *name = sq_getlocal(target, (SQUnsignedInteger)level, k);
    if (!name) break;
    locals->NewSlot(MakeString(v->ss, name), target->Top());
    target->Pop();
  }
  return Ret(v, to);
}

void RegisterNatives(SQVM *v, SQTable *t, const NativeDef *defs, size_t n) { FillNatives(v->ss, t, defs, n); }
