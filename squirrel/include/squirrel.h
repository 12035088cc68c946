/* Squirrel 3.0 scripting language: the public C interface of our implementation.
   Integers are 32-bit, floats 32-bit, characters are bytes. */
#ifndef SQUIRREL_H
#define SQUIRREL_H

#ifdef __cplusplus
extern "C" {
#endif

// Declares the C interface a host uses to run Squirrel VMs: 32-bit integers and floats, byte
// characters, a tagged object pairing a one-bit-per-type tag with a union of payloads, callback
// types, and functions grouped by VM, compiler, stack, objects, calls, references, garbage
// collection, serialization and debugging. Nearly every function works through the VM's value
// stack: arguments are pushed, a function finds them by index and leaves its results on top, and
// an SQRESULT tells success by its sign. A value held outside the stack as an HSQOBJECT stays
// referenced only between sq_addref and sq_release.
typedef int SQInteger;
typedef int SQInt32;
typedef unsigned int SQUnsignedInteger;
typedef unsigned int SQUnsignedInteger32;
typedef unsigned int SQHash;
typedef float SQFloat;
typedef char SQChar;
// Nonzero is true; SQTrue is 1 and SQFalse is 0.
typedef SQUnsignedInteger SQBool;
typedef SQInteger SQRESULT;
typedef void *SQUserPointer;
// The widest member at 8 bytes, so it covers the whole payload whatever the pointer size.
typedef unsigned long long SQRawObjectVal;

#define SQUIRREL_VERSION "Squirrel 3.0.4 stable"
// Major, minor and patch digits: 304 is 3.0.4, the number sq_getversion returns.
#define SQUIRREL_VERSION_NUMBER 304
#define SQTrue 1
#define SQFalse 0
#define SQ_OK 0
#define SQ_ERROR (-1)
// Results tell by sign: SQ_ERROR (-1) fails, while 0 and any positive result succeed.
#define SQ_FAILED(res) ((res) < 0)
#define SQ_SUCCEEDED(res) ((res) >= 0)
#define _SC(a) a
#define SQ_MATCHTYPEMASKSTRING (-99999)

// The values sq_getvmstate returns; a VM suspended through sq_suspendvm is woken with sq_wakeupvm.
#define SQ_VMSTATE_IDLE 0
#define SQ_VMSTATE_RUNNING 1
#define SQ_VMSTATE_SUSPENDED 2

/* One bit per type, so masks of types can be or-ed together. */
typedef enum tagSQObjectType {
  // Each type is its own bit, so a mask such as OT_INTEGER | OT_FLOAT (0x6) tests several types
  // with one AND.
  OT_NULL = 0x00000001,
  OT_INTEGER = 0x00000002,
  OT_FLOAT = 0x00000004,
  OT_BOOL = 0x00000008,
  OT_STRING = 0x00000010,
  OT_TABLE = 0x00000020,
  OT_ARRAY = 0x00000040,
  OT_USERDATA = 0x00000080,
  OT_CLOSURE = 0x00000100,
  OT_NATIVECLOSURE = 0x00000200,
  OT_GENERATOR = 0x00000400,
  OT_USERPOINTER = 0x00000800,
  OT_THREAD = 0x00001000,
  OT_FUNCPROTO = 0x00002000,
  OT_CLASS = 0x00004000,
  OT_INSTANCE = 0x00008000,
  OT_WEAKREF = 0x00010000,
  OT_OUTER = 0x00020000
} SQObjectType;

struct SQVM;
struct SQRefCounted;
struct SQString;
struct SQTable;
struct SQArray;
struct SQClosure;
struct SQNativeClosure;
struct SQGenerator;
struct SQUserData;
struct SQFunctionProto;
struct SQClass;
struct SQInstance;
struct SQWeakRef;
struct SQOuter;

typedef struct SQVM *HSQUIRRELVM;

// Only the object's _type tells which member holds the payload; each reference type is a pointer
// to its own structure.
typedef union tagSQObjectValue {
  struct SQRefCounted *pRefCounted;
  struct SQString *pString;
  struct SQTable *pTable;
  struct SQArray *pArray;
  struct SQClosure *pClosure;
  struct SQNativeClosure *pNativeClosure;
  struct SQGenerator *pGenerator;
  struct SQUserData *pUserData;
  struct SQFunctionProto *pFunctionProto;
  struct SQClass *pClass;
  struct SQInstance *pInstance;
  struct SQWeakRef *pWeakRef;
  struct SQOuter *pOuter;
  struct SQVM *pThread;
  SQUserPointer pUserPointer;
  SQInteger nInteger;
  SQFloat fFloat;
  SQRawObjectVal raw;
} SQObjectValue;

/* Packed to 12 bytes: a value's type and payload, as every array item and stack slot holds them. */
#pragma pack(push, 4)
typedef struct tagSQObject {
  // The 4-byte pack puts the 8-byte union right after the 4-byte tag, at offset 4, where 8-byte
  // alignment would pad the object to 16 bytes.
  SQObjectType _type;
  SQObjectValue _unVal;
} SQObject;
#pragma pack(pop)
// A handle is the object itself, copied by value; it keeps what it points to alive only after
// sq_addref.
typedef SQObject HSQOBJECT;

// Filled by sq_getmemberhandle and passed to sq_getbyhandle or sq_setbyhandle to reach a class
// member without looking up its name.
typedef struct tagSQMemberHandle {
  SQBool _static;
  SQInteger _index;
} SQMemberHandle;
typedef SQMemberHandle HSQMEMBERHANDLE;

// What sq_stackinfos reports for one call level.
typedef struct tagSQStackInfos {
  const SQChar *funcname;
  const SQChar *source;
  SQInteger line;
} SQStackInfos;

typedef struct tagSQFunctionInfo {
  SQUserPointer funcid;
  const SQChar *name;
  const SQChar *source;
} SQFunctionInfo;

// A native function returns 1 when it pushed a return value, 0 when it did not, and a negative
// SQRESULT for an error, as sq_throwerror gives.
typedef SQInteger (*SQFUNCTION)(HSQUIRRELVM);
// Called with the user pointer and the userdata size when the object sq_setreleasehook set it on
// is freed.
typedef SQInteger (*SQRELEASEHOOK)(SQUserPointer, SQInteger size);
typedef void (*SQCOMPILERERROR)(HSQUIRRELVM, const SQChar *desc, const SQChar *source, SQInteger line,
                                SQInteger column);
typedef void (*SQPRINTFUNCTION)(HSQUIRRELVM, const SQChar *, ...);
typedef void (*SQDEBUGHOOK)(HSQUIRRELVM, SQInteger type, const SQChar *sourcename, SQInteger line,
                            const SQChar *funcname);
// Serialization writes and reads through these with the caller's pointer, a buffer and a byte
// count.
typedef SQInteger (*SQWRITEFUNC)(SQUserPointer, SQUserPointer, SQInteger);
typedef SQInteger (*SQREADFUNC)(SQUserPointer, SQUserPointer, SQInteger);
// Hands sq_compile the source one character at a time, with 0 marking the end.
typedef SQInteger (*SQLEXREADFUNC)(SQUserPointer);

// A function table entry: its name, the native function and the same parameter check
// sq_setparamscheck takes.
typedef struct tagSQRegFunction {
  const SQChar *name;
  SQFUNCTION f;
  SQInteger nparamscheck;
  const SQChar *typemask;
} SQRegFunction;

/* virtual machine */
HSQUIRRELVM sq_open(SQInteger initialstacksize);
// A new VM with a stack of its own that shares friendvm's shared state, such as its root table.
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize);
void sq_seterrorhandler(HSQUIRRELVM v);
void sq_close(HSQUIRRELVM v);
void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p);
SQUserPointer sq_getforeignptr(HSQUIRRELVM v);
// Print output and error output each have their own function.
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc, SQPRINTFUNCTION errfunc);
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v);
SQPRINTFUNCTION sq_geterrorfunc(HSQUIRRELVM v);
SQRESULT sq_suspendvm(HSQUIRRELVM v);
SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool resumedret, SQBool retval, SQBool raiseerror, SQBool throwerror);
SQInteger sq_getvmstate(HSQUIRRELVM v);
SQInteger sq_getversion(void);
/* Our extension: bounds the work of scripts; every call and every backward jump spends one step.
   When the steps run out, running code raises "the execution budget is exhausted". Negative
   steps remove the bound (the default). */
void sq_setexecutionbudget(HSQUIRRELVM v, SQInteger steps);

/* compiler */
SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar *sourcename,
                    SQBool raiseerror);
// On success the compiled closure is pushed; with raiseerror, a compile error goes to the compiler
// error handler.
SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar *s, SQInteger size, const SQChar *sourcename,
                          SQBool raiseerror);
void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable);
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable);
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f);

/* stack operations */
void sq_push(HSQUIRRELVM v, SQInteger idx);
// Indexes count up from the bottom starting at 1, or down from the top when negative, -1 being the
// top.
void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop);
void sq_poptop(HSQUIRRELVM v);
void sq_remove(HSQUIRRELVM v, SQInteger idx);
SQInteger sq_gettop(HSQUIRRELVM v);
// Raising the top pushes nulls; lowering it pops.
void sq_settop(HSQUIRRELVM v, SQInteger newtop);
SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize);
SQInteger sq_cmp(HSQUIRRELVM v);
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx);

/* object creation handling */
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size);
void sq_newtable(HSQUIRRELVM v);
void sq_newtableex(HSQUIRRELVM v, SQInteger initialcapacity);
void sq_newarray(HSQUIRRELVM v, SQInteger size);
void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars);
// A positive count requires exactly that many parameters and a negative one at least its absolute
// value, the implicit this included.
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar *typemask);
SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx);
void sq_pushstring(HSQUIRRELVM v, const SQChar *s, SQInteger len);
void sq_pushfloat(HSQUIRRELVM v, SQFloat f);
void sq_pushinteger(HSQUIRRELVM v, SQInteger n);
void sq_pushbool(HSQUIRRELVM v, SQBool b);
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p);
void sq_pushnull(HSQUIRRELVM v);
SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_typeof(HSQUIRRELVM v, SQInteger idx);
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx);
SQHash sq_gethash(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx);
SQBool sq_instanceof(HSQUIRRELVM v);
SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx);
void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool *b);
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar **c);
SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger *i);
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat *f);
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool *b);
SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM *thread);
SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p);
SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer *typetag);
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag);
SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer *typetag);
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook);
// The buffer belongs to the VM and is reused by later calls, so its contents last only until the
// next request.
SQChar *sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize);
SQRESULT sq_getfunctioninfo(HSQUIRRELVM v, SQInteger level, SQFunctionInfo *fi);
SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger *nparams,
                           SQUnsignedInteger *nfreevars);
SQRESULT sq_getclosurename(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar *name);
SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p);
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer typetag);
SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize);
SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase);
SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx);
void sq_weakref(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t);
SQRESULT sq_getmemberhandle(HSQUIRRELVM v, SQInteger idx, HSQMEMBERHANDLE *handle);
SQRESULT sq_getbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE *handle);
SQRESULT sq_setbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE *handle);

/* object manipulation */
void sq_pushroottable(HSQUIRRELVM v);
void sq_pushregistrytable(HSQUIRRELVM v);
void sq_pushconsttable(HSQUIRRELVM v);
SQRESULT sq_setroottable(HSQUIRRELVM v);
SQRESULT sq_setconsttable(HSQUIRRELVM v);
// Pops the value and the key below it and adds the pair to the table or class at idx; bstatic
// makes a class member static.
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
SQRESULT sq_createslot(HSQUIRRELVM v, SQInteger idx);  // the older name: a new slot, not static
SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
// sq_set and sq_get go through delegates and metamethods; the raw forms do not.
SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
SQRESULT sq_newmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
SQRESULT sq_rawnewmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize);
SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx);
SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos);
SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval);
// Iteration starts with a null pushed as the iterator; each call pushes the next key and value,
// and the call fails once the container is exhausted.
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx);
const SQChar *sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval);

/* calls */
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror);
// Resumes the generator on top of the stack.
SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror);
const SQChar *sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx);
SQRESULT sq_getcallee(HSQUIRRELVM v);
// Sets the error message and returns SQ_ERROR, so a native function can end with return
// sq_throwerror(v, ...).
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar *err);
SQRESULT sq_throwobject(HSQUIRRELVM v);
void sq_reseterror(HSQUIRRELVM v);
// Pushes the last error object.
void sq_getlasterror(HSQUIRRELVM v);

/* raw object handling */
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT *po);
void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj);
// Adds a reference so the object outlives its stack slot; each sq_addref needs a matching
// sq_release.
void sq_addref(HSQUIRRELVM v, HSQOBJECT *po);
SQBool sq_release(HSQUIRRELVM v, HSQOBJECT *po);
SQUnsignedInteger sq_getrefcount(HSQUIRRELVM v, HSQOBJECT *po);
// Makes the handle null without releasing what it held.
void sq_resetobject(HSQOBJECT *po);
const SQChar *sq_objtostring(const HSQOBJECT *o);
SQBool sq_objtobool(const HSQOBJECT *o);
SQInteger sq_objtointeger(const HSQOBJECT *o);
SQFloat sq_objtofloat(const HSQOBJECT *o);
SQUserPointer sq_objtouserpointer(const HSQOBJECT *o);
SQRESULT sq_getobjtypetag(const HSQOBJECT *o, SQUserPointer *typetag);

/* garbage collector */
SQInteger sq_collectgarbage(HSQUIRRELVM v);
SQRESULT sq_resurrectunreachable(HSQUIRRELVM v);

/* serialization */
SQRESULT sq_writeclosure(HSQUIRRELVM vm, SQWRITEFUNC writef, SQUserPointer up);
SQRESULT sq_readclosure(HSQUIRRELVM vm, SQREADFUNC readf, SQUserPointer up);

/* debug */
SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos *si);
// Takes the closure on top of the stack as the script debug hook.
void sq_setdebughook(HSQUIRRELVM v);
void sq_setnativedebughook(HSQUIRRELVM v, SQDEBUGHOOK hook);

// Tests with a mask rather than equality: for OT_FLOAT (0x4), 0x4 & 0x6 is nonzero, while for
// OT_BOOL (0x8) it is 0.
#define sq_isnumeric(o) ((o)._type & (OT_INTEGER | OT_FLOAT))
#define sq_istable(o) ((o)._type == OT_TABLE)
#define sq_isarray(o) ((o)._type == OT_ARRAY)
#define sq_isfunction(o) ((o)._type == OT_FUNCPROTO)
#define sq_isclosure(o) ((o)._type == OT_CLOSURE)
#define sq_isgenerator(o) ((o)._type == OT_GENERATOR)
#define sq_isnativeclosure(o) ((o)._type == OT_NATIVECLOSURE)
#define sq_isstring(o) ((o)._type == OT_STRING)
#define sq_isinteger(o) ((o)._type == OT_INTEGER)
#define sq_isfloat(o) ((o)._type == OT_FLOAT)
#define sq_isuserpointer(o) ((o)._type == OT_USERPOINTER)
#define sq_isuserdata(o) ((o)._type == OT_USERDATA)
#define sq_isthread(o) ((o)._type == OT_THREAD)
#define sq_isnull(o) ((o)._type == OT_NULL)
#define sq_isclass(o) ((o)._type == OT_CLASS)
#define sq_isinstance(o) ((o)._type == OT_INSTANCE)
#define sq_isbool(o) ((o)._type == OT_BOOL)
#define sq_isweakref(o) ((o)._type == OT_WEAKREF)
// The tag alone, for comparison against the OT_ values.
#define sq_type(o) ((o)._type)

#ifdef __cplusplus
}
#endif
#endif
