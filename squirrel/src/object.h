// Values and heap objects of the Squirrel virtual machine.
#pragma once
#include "squirrel.h"

#include <cstdint>
#include <cstring>
#include <vector>

struct SQSharedState;

constexpr uint32_t kRefCountedMask = OT_STRING | OT_TABLE | OT_ARRAY | OT_USERDATA | OT_CLOSURE |
                                     OT_NATIVECLOSURE | OT_GENERATOR | OT_THREAD | OT_FUNCPROTO | OT_CLASS |
                                     OT_INSTANCE | OT_WEAKREF | OT_OUTER;
// Objects that can hold references to other objects and so take part in cycles.
constexpr uint32_t kCollectableMask = kRefCountedMask & ~(OT_STRING | OT_FUNCPROTO | OT_WEAKREF);

inline bool IsRefCounted(uint32_t t) { return (t & kRefCountedMask) != 0; }

struct SQRefCounted {
  uint32_t refs = 0;
  uint32_t otype;
  SQWeakRef *weak = nullptr;
  explicit SQRefCounted(uint32_t t) : otype(t) {}
  // Virtual so that every object pointer and its SQRefCounted base share one address.
  virtual ~SQRefCounted() = default;
};

void FreeObject(SQRefCounted *o);  // destroys an object whose count reached zero

inline void AddRef(SQRefCounted *o) { ++o->refs; }
inline void DecRef(SQRefCounted *o) {
  if (--o->refs == 0) FreeObject(o);
}

// A counted reference to any value; the layout of HSQOBJECT.
struct SQObjectPtr : SQObject {
  SQObjectPtr() {
    _type = OT_NULL;
    _unVal.raw = 0;
  }
  SQObjectPtr(const SQObjectPtr &o) {
    _type = o._type;
    _unVal.raw = o._unVal.raw;
    if (IsRefCounted(_type)) ++_unVal.pRefCounted->refs;
  }
  SQObjectPtr(SQObjectPtr &&o) noexcept {
    _type = o._type;
    _unVal.raw = o._unVal.raw;
    o._type = OT_NULL;
    o._unVal.raw = 0;
  }
  explicit SQObjectPtr(const SQObject &o) {
    _type = o._type;
    _unVal.raw = o._unVal.raw;
    if (IsRefCounted(_type)) ++_unVal.pRefCounted->refs;
  }
  SQObjectPtr(uint32_t t, SQRefCounted *p) {
    _type = (SQObjectType)t;
    _unVal.raw = 0;
    _unVal.pRefCounted = p;
    ++p->refs;
  }
  template <class T>
  SQObjectPtr(T *p) : SQObjectPtr(p->otype, p) {}
  ~SQObjectPtr() {
    if (IsRefCounted(_type)) DecRef(_unVal.pRefCounted);
  }
  static SQObjectPtr Int(SQInteger i) {
    SQObjectPtr o;
    o._type = OT_INTEGER;
    o._unVal.raw = IntBits(i);
    return o;
  }
  static SQObjectPtr Float(SQFloat f) {
    SQObjectPtr o;
    o._type = OT_FLOAT;
    o._unVal.raw = FloatBits(f);
    return o;
  }
  static SQObjectPtr Bool(bool b) {
    SQObjectPtr o;
    o._type = OT_BOOL;
    o._unVal.raw = b ? 1 : 0;
    return o;
  }
  static SQObjectPtr UserPointer(SQUserPointer p) {
    SQObjectPtr o;
    o._type = OT_USERPOINTER;
    o._unVal.pUserPointer = p;
    return o;
  }
  SQObjectPtr &operator=(const SQObjectPtr &o) {
    SQObject old = *this;
    _type = o._type;
    _unVal.raw = o._unVal.raw;
    if (IsRefCounted(_type)) ++_unVal.pRefCounted->refs;
    if (IsRefCounted(old._type)) DecRef(old._unVal.pRefCounted);
    return *this;
  }
  SQObjectPtr &operator=(SQObjectPtr &&o) noexcept {
    if (this != &o) {
      SQObject old = *this;
      _type = o._type;
      _unVal.raw = o._unVal.raw;
      o._type = OT_NULL;
      o._unVal.raw = 0;
      if (IsRefCounted(old._type)) DecRef(old._unVal.pRefCounted);
    }
    return *this;
  }
  SQObjectPtr &operator=(const SQObject &o) { return *this = SQObjectPtr(o); }
  void Null() {
    if (IsRefCounted(_type)) {
      SQRefCounted *p = _unVal.pRefCounted;
      _type = OT_NULL;
      _unVal.raw = 0;
      DecRef(p);
    } else {
      _type = OT_NULL;
      _unVal.raw = 0;
    }
  }
  // The payload of a number is written as the whole 8-byte word, zero above the number: a
  // slot is copied as that word, and reading it whole just after a narrower store to it would
  // stall the processor.
  static SQRawObjectVal IntBits(SQInteger i) {
    SQObjectValue u;
    u.raw = 0;
    u.nInteger = i;
    return u.raw;
  }
  static SQRawObjectVal FloatBits(SQFloat f) {
    SQObjectValue u;
    u.raw = 0;
    u.fFloat = f;
    return u.raw;
  }
  void SetInt(SQInteger i) {
    if (_type == OT_INTEGER) {  // the common case in loops: only the payload changes
      _unVal.raw = IntBits(i);
      return;
    }
    if (IsRefCounted(_type)) Null();
    _type = OT_INTEGER;
    _unVal.raw = IntBits(i);
  }
  void SetFloat(SQFloat f) {
    if (IsRefCounted(_type)) Null();
    _type = OT_FLOAT;
    _unVal.raw = FloatBits(f);
  }
  void SetBool(bool b) {
    if (IsRefCounted(_type)) Null();
    _type = OT_BOOL;
    _unVal.raw = b ? 1 : 0;
  }
};

#define sq_type_of(o) ((o)._type)
#define _integer(o) ((o)._unVal.nInteger)
#define _float(o) ((o)._unVal.fFloat)
#define _string(o) ((o)._unVal.pString)
#define _table(o) ((o)._unVal.pTable)
#define _array(o) ((o)._unVal.pArray)
#define _closure(o) ((o)._unVal.pClosure)
#define _nativeclosure(o) ((o)._unVal.pNativeClosure)
#define _generator(o) ((o)._unVal.pGenerator)
#define _userdata(o) ((o)._unVal.pUserData)
#define _funcproto(o) ((o)._unVal.pFunctionProto)
#define _class(o) ((o)._unVal.pClass)
#define _instance(o) ((o)._unVal.pInstance)
#define _weakref(o) ((o)._unVal.pWeakRef)
#define _outer(o) ((o)._unVal.pOuter)
#define _thread(o) ((o)._unVal.pThread)
#define _refcounted(o) ((o)._unVal.pRefCounted)

inline SQFloat NumToFloat(const SQObject &o) {
  return o._type == OT_INTEGER ? (SQFloat)o._unVal.nInteger : o._unVal.fFloat;
}
// Float to integer conversion with the out-of-range result the language defines.
inline SQInteger FloatToInt(SQFloat f) {
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
  return (SQInteger)f;
}
inline SQInteger NumToInt(const SQObject &o) {
  return o._type == OT_INTEGER ? o._unVal.nInteger : FloatToInt(o._unVal.fFloat);
}

// Objects that take part in cycle collection are linked in their VM's list.
struct SQCollectable : SQRefCounted {
  SQCollectable *gcnext = nullptr;
  SQCollectable *gcprev = nullptr;
  SQSharedState *ss;
  uint32_t mark = 0;
  SQCollectable(SQSharedState *s, uint32_t t);
  virtual ~SQCollectable();
  virtual void Mark(std::vector<SQCollectable *> &work) = 0;  // pushes referenced collectables
  virtual void Clear() = 0;                                    // drops references (cycle breaking)
};

void MarkValue(const SQObject &o, std::vector<SQCollectable *> &work);

struct SQString : SQRefCounted {
  SQSharedState *ss;
  SQString *chain;
  uint32_t hash;            // places the string in the intern table
  uint32_t keyhash = 0;     // places it in tables, as 3.0 hashes a string; made on first use
  bool haskeyhash = false;
  SQInteger len;
  char data[1];
  SQString() : SQRefCounted(OT_STRING) {}
};
uint32_t MakeKeyHash(SQString *s);
inline uint32_t KeyHash(SQString *s) { return s->haskeyhash ? s->keyhash : MakeKeyHash(s); }

struct SQWeakRef : SQRefCounted {
  SQObject obj;  // not counted; reset to null when the object dies
  SQWeakRef() : SQRefCounted(OT_WEAKREF) {}
};

// The hash a key has in tables, as 3.0 computes it: a string's own hash, a number's integer
// value, a pointer's address. Tables place keys by it, and so it sets their iteration order.
inline uint32_t HashValue(const SQObject &k) {
  switch (k._type) {
    case OT_STRING: return KeyHash(k._unVal.pString);
    case OT_INTEGER: case OT_BOOL: return (uint32_t)k._unVal.nInteger;
    case OT_FLOAT: return (uint32_t)FloatToInt(k._unVal.fFloat);
    default: return (uint32_t)((uintptr_t)k._unVal.pUserPointer >> 3);
  }
}
// Keys are the same value by their bits, as in 3.0: -0.0 and 0.0 are two keys, a NaN is one.
inline bool RawEqualKey(const SQObject &a, const SQObject &b) {
  if (a._type != b._type) return false;
  if (a._type == OT_INTEGER || a._type == OT_BOOL || a._type == OT_FLOAT)  // a float by its 32 bits
    return a._unVal.nInteger == b._unVal.nInteger;
  return a._unVal.pUserPointer == b._unVal.pUserPointer;
}

// A chained scatter table (as Lua's): each key sits at its main position, hash & (cap - 1), or in
// a free node chained from there. Iteration walks the nodes in order, so the order of the keys
// follows 3.0's: it depends on their hashes, the order they came in and the table's size.
struct SQTable : SQCollectable {
  struct Entry {
    SQObjectPtr key;  // null for a free or removed node
    SQObjectPtr val;
    int32_t next = -1;  // the next node of the chain
  };
  Entry *entries = nullptr;
  uint32_t cap = 0;        // nodes, a power of two (0 until the first key)
  int32_t firstfree = 0;   // free nodes are looked for from here downwards
  uint32_t count = 0;      // keys held
  SQTable *delegate = nullptr;

  // A table made for 'initial' keys has room for them without a rehash.
  SQTable(SQSharedState *s, uint32_t initial);
  ~SQTable() override;
  void Mark(std::vector<SQCollectable *> &work) override;
  void Clear() override;

  int32_t Find(const SQObject &key, uint32_t h) const {
    // null is never a key: a free node's key is null.
    if (!cap || key._type == OT_NULL) return -1;
    for (int32_t i = (int32_t)(h & (cap - 1)); i >= 0; i = entries[i].next)
      if (RawEqualKey(entries[i].key, key)) return i;
    return -1;
  }
  int32_t Find(const SQObject &key) const { return Find(key, HashValue(key)); }
  SQObjectPtr *GetPtr(const SQObject &key) {
    int32_t e = Find(key);
    return e < 0 ? nullptr : &entries[e].val;
  }
  bool Get(const SQObject &key, SQObjectPtr &out) const {
    int32_t e = Find(key);
    if (e < 0) return false;
    out = entries[e].val;
    return true;
  }
  bool Set(const SQObject &key, const SQObjectPtr &val) {  // only existing slots
    int32_t e = Find(key);
    if (e < 0) return false;
    entries[e].val = val;
    return true;
  }
  void NewSlot(const SQObject &key, const SQObjectPtr &val);
  bool Remove(const SQObject &key);
  void ClearAll();  // as clear(): empty, with half the nodes
  SQTable *CloneTable() const;
  // Iteration: returns the next node holding a key at or after pos, or -1.
  int32_t NextLive(uint32_t pos) const {
    for (; pos < cap; ++pos)
      if (entries[pos].key._type != OT_NULL) return (int32_t)pos;
    return -1;
  }

 private:
  void AllocNodes(uint32_t n);
  void Rehash(bool force);
};

struct SQArray : SQCollectable {
  std::vector<SQObjectPtr> values;
  explicit SQArray(SQSharedState *s) : SQCollectable(s, OT_ARRAY) {}
  void Mark(std::vector<SQCollectable *> &work) override;
  void Clear() override { values.clear(); }
};

struct SQInstr {
  uint8_t op;
  uint8_t k;  // bit 0: operand b is a constant, bit 1: operand c is a constant
  uint16_t a;
  union {
    struct {
      uint16_t b, c;
    };
    int32_t sbx;
    uint32_t bx;
  };
};

struct SQOuterVarInfo {
  SQObjectPtr name;
  bool fromlocal;  // a register of the enclosing function, else one of its outers
  uint16_t index;
};
struct SQLocalVarInfo {
  SQObjectPtr name;
  uint32_t startpc, endpc;
  uint16_t reg;
};
struct SQLineInfo {
  uint32_t pc;
  int32_t line;
};

struct SQFunctionProto : SQRefCounted {
  std::vector<SQInstr> code;
  std::vector<SQObjectPtr> consts;
  std::vector<SQObjectPtr> protos;
  std::vector<SQOuterVarInfo> outers;
  std::vector<SQLocalVarInfo> locals;
  std::vector<SQLineInfo> lines;
  std::vector<SQObjectPtr> paramnames;
  SQObjectPtr name, source;
  uint16_t nparams = 1;  // including this
  uint16_t ndefaults = 0;
  uint16_t stacksize = 2;
  bool varparams = false;
  bool generator = false;
  bool thiswritten = false;  // the code assigns to 'this'
  bool linehooks = false;    // compiled with debug information: the debug hook hears each new line
  SQFunctionProto() : SQRefCounted(OT_FUNCPROTO) {}
  int32_t LineAt(uint32_t pc) const;
};

struct SQOuter : SQCollectable {
  SQVM *thread = nullptr;  // owning thread while open
  SQInteger idx = 0;       // stack slot while open
  SQOuter *nextopen = nullptr;
  SQObjectPtr value;  // the value once closed
  bool open = true;
  explicit SQOuter(SQSharedState *s) : SQCollectable(s, OT_OUTER) {}
  ~SQOuter() override;
  SQObjectPtr &Ref();
  void Mark(std::vector<SQCollectable *> &work) override;
  void Clear() override { value.Null(); }
};

struct SQClass;
struct SQClosure : SQCollectable {
  SQFunctionProto *proto;
  SQObjectPtr env;  // a weak reference to the bound environment, or null
  SQObjectPtr klass;  // weak reference to the class the closure was added to, for 'base'
  std::vector<SQObjectPtr> outers;  // SQOuter objects
  std::vector<SQObjectPtr> defaults;
  SQClosure(SQSharedState *s, SQFunctionProto *p);
  ~SQClosure() override;
  void Mark(std::vector<SQCollectable *> &work) override;
  void Clear() override;
};

struct SQNativeClosure : SQCollectable {
  SQFUNCTION func;
  std::vector<SQObjectPtr> outers;
  std::vector<int32_t> typecheck;
  SQInteger nparamscheck = 0;
  SQObjectPtr name;
  SQObjectPtr env;
  SQNativeClosure(SQSharedState *s, SQFUNCTION f) : SQCollectable(s, OT_NATIVECLOSURE), func(f) {}
  void Mark(std::vector<SQCollectable *> &work) override;
  void Clear() override {
    outers.clear();
    env.Null();
  }
};

enum SQMetaMethod {
  MT_ADD, MT_SUB, MT_MUL, MT_DIV, MT_UNM, MT_MODULO, MT_SET, MT_GET, MT_TYPEOF, MT_NEXTI, MT_CMP, MT_CALL,
  MT_CLONED, MT_NEWSLOT, MT_DELSLOT, MT_TOSTRING, MT_NEWMEMBER, MT_INHERITED, MT_LAST
};

struct SQClassMember {
  SQObjectPtr val;
  SQObjectPtr attrs;
};

// A member descriptor stored in a class's member table: index plus kind.
constexpr SQInteger kMemberField = 0x40000000;
constexpr SQInteger kMemberMethod = 0x20000000;
constexpr SQInteger kMemberIndexMask = 0x00FFFFFF;

struct SQClass : SQCollectable {
  SQClass *base = nullptr;
  SQTable *members;
  std::vector<SQClassMember> defaultvalues;  // fields
  std::vector<SQClassMember> methods;        // methods and static values
  SQObjectPtr metamethods[MT_LAST];
  SQObjectPtr attributes;
  SQObjectPtr constructor;
  SQUserPointer typetag = nullptr;
  SQRELEASEHOOK hook = nullptr;
  SQInteger udsize = 0;
  bool locked = false;
  SQClass(SQSharedState *s, SQClass *b);
  ~SQClass() override;
  void Mark(std::vector<SQCollectable *> &work) override;
  void Clear() override;
  bool NewSlot(SQSharedState *ss, const SQObjectPtr &key, const SQObjectPtr &val, bool isstatic);
  bool Get(const SQObject &key, SQObjectPtr &out) const;
};

struct SQInstance : SQCollectable {
  SQClass *klass;
  SQUserPointer up = nullptr;
  SQRELEASEHOOK hook = nullptr;
  std::vector<SQObjectPtr> values;
  std::vector<char> userdata;  // memory of sq_setclassudsize
  SQInstance(SQSharedState *s, SQClass *c);
  ~SQInstance() override;
  void Mark(std::vector<SQCollectable *> &work) override;
  void Clear() override { values.clear(); }
  bool InstanceOf(const SQClass *c) const {
    for (const SQClass *k = klass; k; k = k->base)
      if (k == c) return true;
    return false;
  }
};

struct SQUserData : SQCollectable {
  SQTable *delegate = nullptr;
  SQUserPointer typetag = nullptr;
  SQRELEASEHOOK hook = nullptr;
  SQInteger size;
  std::vector<char> mem;
  SQUserData(SQSharedState *s, SQInteger sz) : SQCollectable(s, OT_USERDATA), size(sz), mem(sz ? sz : 1) {}
  ~SQUserData() override;
  void Mark(std::vector<SQCollectable *> &work) override;
  void Clear() override;
};

struct SQTrap {
  uint32_t framelevel;  // index of the call frame that set it
  uint32_t target;      // pc of the catch block
  uint16_t reg;         // register that receives the error
  SQInteger top;
};

enum class GenState { Running, Suspended, Dead };

struct SQGenerator : SQCollectable {
  SQObjectPtr closure;
  std::vector<SQObjectPtr> stack;  // the frame's registers while suspended
  uint32_t pc = 0;
  uint32_t ntraps = 0;
  std::vector<SQTrap> traps;
  GenState state = GenState::Suspended;
  SQGenerator(SQSharedState *s, const SQObjectPtr &c) : SQCollectable(s, OT_GENERATOR), closure(c) {}
  void Mark(std::vector<SQCollectable *> &work) override;
  void Clear() override {
    stack.clear();
    closure.Null();
    state = GenState::Dead;
  }
};

