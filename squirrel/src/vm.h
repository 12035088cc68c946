// The virtual machine: shared state, threads, and the operations the interpreter and the API share.
#pragma once
#include "object.h"

#include <string>

struct SQCallInfo {
  const SQInstr *ip = nullptr;
  SQClosure *closure = nullptr;        // script frames
  SQNativeClosure *native = nullptr;   // native frames
  SQInteger base = 0;                  // stack index of register 0 ('this')
  SQInteger top = 0;                   // stack top of the frame
  uint32_t traps = 0;                  // trap count when the frame started
  uint32_t tailcalls = 0;              // tail calls that took the frame over (each returns too, for the debug hook)
  bool root = false;                   // returning from it leaves the interpreter loop
  bool ctor = false;                   // a constructor the interpreter called: it returns its 'this'
  SQGenerator *gen = nullptr;          // the generator this frame runs
};

struct SQException {};  // thrown with the error value in SQVM::lasterror

struct SQSharedState {
  std::vector<SQString *> strings;  // intern table buckets
  uint32_t nstrings = 0;
  SQCollectable *gclist = nullptr;
  SQObjectPtr registry, consttable, roottable;
  SQObjectPtr mmnames[MT_LAST];
  SQObjectPtr constructorname, ctorname_str;
  SQObjectPtr deleg_table, deleg_array, deleg_string, deleg_number, deleg_closure, deleg_generator,
      deleg_thread, deleg_class, deleg_instance, deleg_weakref, deleg_bool;
  SQPRINTFUNCTION printfunc = nullptr, errorfunc = nullptr;
  SQCOMPILERERROR compilererror = nullptr;
  bool debuginfo = false;  // compile line hooks (enabledebuginfo); off as in 3.0
  bool notifyall = false;
  std::vector<char> scratch;
  SQVM *mainthread = nullptr;
  bool closing = false;
  std::vector<SQObjectPtr> refs;  // objects held through sq_addref, with counts
  std::vector<uint32_t> refcounts;
  std::vector<SQCollectable *> markstack;
  std::vector<SQRefCounted *> pendingfree;  // objects whose release is deferred to bound recursion
  int freedepth = 0;
  int nestedruns = 0;      // interpreter runs nested on the C stack, over every thread
  bool budgeted = false;  // sq_setexecutionbudget is in force
  int64_t budget = 0;
};

SQString *NewString(SQSharedState *ss, const char *s, SQInteger len);
inline SQString *NewString(SQSharedState *ss, const char *s) { return NewString(ss, s, (SQInteger)strlen(s)); }
SQObjectPtr MakeString(SQSharedState *ss, const char *s, SQInteger len = -1);
void RemoveString(SQString *s);

struct SQVM : SQCollectable {
  SQObjectPtr *stack = nullptr;
  SQInteger stacksize = 0;
  SQInteger top = 0;
  std::vector<SQCallInfo> frames;
  std::vector<SQTrap> traps;
  SQOuter *openouters = nullptr;
  SQObjectPtr roottable, lasterror, errorhandler, debughook;
  SQDEBUGHOOK nativedebughook = nullptr;
  SQUserPointer foreignptr = nullptr;
  int vmstate = SQ_VMSTATE_IDLE;
  uint32_t suspendframes = 0;  // frames below the suspended thread's first frame
  bool suspending = false;     // suspend() asked the running frames to stop
  SQInteger suspendresultidx = 0;  // where the wake-up value goes
  SQInteger suspendfuncidx = 0;    // callee slot of the suspended run
  size_t suspendroot = 0;          // frame level of the suspended run's first frame
  int executedepth = 0;            // nested interpreter runs on this thread
  bool inhook = false;             // the debug hook is running
  SQObjectPtr threadfunc;          // body of a thread made by newthread
  bool errorhandled = false;  // the error handler already saw the current error
  // The run the error handler reports for: a call from the host or from a native (call(),
  // acall(), a thread) starts one; a metamethod's starts one that reports nothing; a class or
  // _call called by the interpreter belongs to the run it is in. An error leaving every trap of
  // the frames from runbase up is reported once per such run.
  bool runraise = true;
  size_t runbase = 0;
  int keymetacalls = 0;       // _get/_set calls running, where 'throw null' means a missing key
  SQObjectPtr suspendvalue;

  SQVM(SQSharedState *s);
  ~SQVM() override;
  void Mark(std::vector<SQCollectable *> &work) override;
  void Clear() override;

  void Grow(SQInteger need);
  void Reserve(SQInteger n) {
    if (top + n > stacksize) Grow(top + n);
  }
  void Push(const SQObjectPtr &o) {
    if (top >= stacksize) Grow(top + 1);
    stack[top++] = o;
  }
  void Pop(SQInteger n = 1) {
    while (n-- > 0) stack[--top].Null();
  }
  SQObjectPtr &Top() { return stack[top - 1]; }
  SQObjectPtr &StackAt(SQInteger idx) {  // API index
    return idx > 0 ? stack[StackBase() + idx - 1] : stack[top + idx];
  }
  SQInteger StackBase() const { return frames.empty() ? 0 : frames.back().base; }
};

// Errors: set lasterror and unwind to the nearest handler.
[[noreturn]] void RaiseError(SQVM *v, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void RaiseValue(SQVM *v, const SQObjectPtr &err);
// "the index '...' does not exist", the key shown as error messages show values.
[[noreturn]] void RaiseIndexError(SQVM *v, const SQObject &key);
const char *TypeName(const SQObject &o);
const char *TypeName(uint32_t t);

// Core operations; every one may call metamethods and so may grow the stack.
bool IsFalse(const SQObject &o);
void ToString(SQVM *v, const SQObjectPtr &o, SQObjectPtr &out);
std::string ToStdString(SQVM *v, const SQObjectPtr &o);
void Arith(SQVM *v, int op, const SQObjectPtr &a, const SQObjectPtr &b, SQObjectPtr &out);
void BitOp(SQVM *v, int op, const SQObjectPtr &a, const SQObjectPtr &b, SQObjectPtr &out);
SQInteger Compare(SQVM *v, const SQObjectPtr &a, const SQObjectPtr &b);  // throws if not comparable
// a < b, a <= b, a > b or a >= b by an SQCmpKind.
bool CompareIs(SQVM *v, int kind, const SQObjectPtr &a, const SQObjectPtr &b);
bool IsEqual(const SQObject &a, const SQObject &b);
bool Get(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &out, bool raw);
void GetOrThrow(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &out);
void SetOrThrow(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val);
bool Set(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val, bool raw);
void NewSlot(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val, bool isstatic,
             bool raw);
// A new slot in a class body, with the member's attributes or none (_newmember receives them).
void NewMemberSlot(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val,
                   const SQObjectPtr *attrs, bool isstatic);
// Adds a member to a class, with its attributes when given, or hands it to the class's
// _newmember (unless raw).
void AddClassMember(SQVM *v, const SQObjectPtr &cls, const SQObjectPtr &key, const SQObjectPtr &val,
                    const SQObjectPtr *attrs, bool isstatic, bool raw);
// newmember/rawnewmember of a class.
void NewClassMember(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val,
                    const SQObjectPtr &attrs, bool isstatic, bool raw);
void DeleteSlot(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &out, bool raw);
void Clone(SQVM *v, const SQObjectPtr &self, SQObjectPtr &out);
bool TypeOf(SQVM *v, const SQObjectPtr &o, SQObjectPtr &out);
bool InOp(SQVM *v, const SQObjectPtr &key, const SQObjectPtr &self);
// Looks a metamethod up for tables (through delegates), instances and userdata.
bool GetMetaMethod(SQVM *v, const SQObject &self, SQMetaMethod mm, SQObjectPtr &out);
SQTable *DefaultDelegate(SQSharedState *ss, uint32_t type);
SQInstance *CreateInstance(SQVM *v, SQClass *c);

// Calls: the callee and 'this' plus arguments are on the stack top (nargs includes 'this').
void CallValue(SQVM *v, const SQObjectPtr &func, SQInteger nargs, SQObjectPtr &ret, bool raiseerror = true);
// Calls with explicit arguments (pushed and popped here).
void CallWith(SQVM *v, const SQObjectPtr &func, const SQObjectPtr *args, SQInteger nargs, SQObjectPtr &ret);
// Runs the error handler for an uncaught error, if one is set.
void CallErrorHandler(SQVM *v, const SQObjectPtr &err);
// Runs the error handler when the current error leaves every trap and has not been reported yet.
void ReportUncaught(SQVM *v, bool raiseerror);
bool ResumeGenerator(SQVM *v, SQGenerator *g, SQObjectPtr &out);
// Continues a suspended thread with the value suspend() returns; true when the run finished.
// A thread made by maker, held by the value returned: it shares maker's root table, error
// handler and debug hook.
SQObjectPtr NewThread(SQVM *maker, SQInteger stacksize);
bool ResumeSuspended(SQVM *v, const SQObjectPtr &wakeval, SQObjectPtr &out, bool raiseerror);  // false when the generator died
void CloseOuters(SQVM *v, SQInteger from);
// Calls the value at stack index funcidx with the nargs values above it; the result replaces the callee.
void CallStackValue(SQVM *v, SQInteger funcidx, SQInteger nargs, bool raiseerror);

SQClosure *NewClosure(SQSharedState *ss, SQFunctionProto *p);
SQNativeClosure *NewNativeClosure(SQSharedState *ss, SQFUNCTION f, SQInteger nouters);
SQWeakRef *GetWeakRef(SQRefCounted *o);
// Sets a native closure's parameter type masks from a mask string; false if the string is invalid.
bool SetTypeMask(SQNativeClosure *nc, const char *typemask);

// The compiler: on success leaves the closure in out.
bool Compile(SQVM *v, const char *src, SQInteger len, const char *sourcename, bool raiseerror, SQObjectPtr &out);

void RegisterBaseLib(SQVM *v);
void CreateDefaultDelegates(SQSharedState *ss);
SQInteger CollectGarbage(SQVM *v, bool resurrect, SQObjectPtr *resurrected);
void PrintCallStack(SQVM *v);
bool StackInfos(SQVM *v, SQInteger level, SQStackInfos *si);

constexpr SQInteger kMaxNativeDepth = 100;  // nested native calls and interpreter runs
constexpr SQInteger kMaxArrayItems = 1 << 24;
constexpr uint16_t kMaxSizeHint = 64;  // items an array literal reserves at most
constexpr SQInteger kMaxStringBytes = 1 << 28;
// Spends one step of the execution budget; raises when it is used up.
void SpendBudget(SQVM *v);
// The budget is used up: every error passes every trap, and no error may be dropped.
inline bool BudgetSpent(const SQVM *v) { return v->ss->budgeted && v->ss->budget <= 0; }
// Calls nest as deep as 3.0 lets a real script go (it grows until memory runs out): a million
// frames in at most 8M stack slots (128 MB), then "stack overflow".
constexpr size_t kMaxFrames = 1000000;
constexpr SQInteger kMaxStack = 1 << 23;
