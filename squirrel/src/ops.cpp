// Value operations shared by the interpreter, the libraries and the API: arithmetic, comparison,
// conversion to string and slot access with delegates and metamethods.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "opcodes.h"
#include "vm.h"

const char *TypeName(uint32_t t) {
  switch (t) {
    case OT_NULL: return "null";
    case OT_INTEGER: return "integer";
    case OT_FLOAT: return "float";
    case OT_BOOL: return "bool";
    case OT_STRING: return "string";
    case OT_TABLE: return "table";
    case OT_ARRAY: return "array";
    case OT_USERDATA: return "userdata";
    case OT_CLOSURE: return "function";
    case OT_NATIVECLOSURE: return "function";
    case OT_GENERATOR: return "generator";
    case OT_USERPOINTER: return "userpointer";
    case OT_THREAD: return "thread";
    case OT_FUNCPROTO: return "function";
    case OT_CLASS: return "class";
    case OT_INSTANCE: return "instance";
    case OT_WEAKREF: return "weakref";
    case OT_OUTER: return "outer";
  }
  return "unknown";
}
const char *TypeName(const SQObject &o) { return TypeName(o._type); }

void RaiseValue(SQVM *v, const SQObjectPtr &err) {
  v->lasterror = err;
  v->errorhandled = false;
  throw SQException();
}

void RaiseError(SQVM *v, const char *fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  RaiseValue(v, MakeString(v->ss, buf));
}

bool IsFalse(const SQObject &o) {
  switch (o._type) {
    case OT_NULL: return true;
    case OT_INTEGER: case OT_BOOL: return o._unVal.nInteger == 0;
    case OT_FLOAT: return o._unVal.fFloat == 0.0f;
    default: return false;
  }
}

// A short text for a value in error messages: numbers and strings as they are (floats with all
// their digits, strings cut at 50 bytes), other values by their type's name.
static std::string ValueText(const SQObject &k) {
  char buf[64];
  switch (k._type) {
    case OT_STRING: return std::string(k._unVal.pString->data, (size_t)std::min<SQInteger>(k._unVal.pString->len, 50));
    case OT_INTEGER: snprintf(buf, sizeof buf, "%d", k._unVal.nInteger); return buf;
    case OT_FLOAT: snprintf(buf, sizeof buf, "%.14g", (double)k._unVal.fFloat); return buf;
    default: return TypeName(k);
  }
}

[[noreturn]] static void RaiseCompareError(SQVM *v, const SQObject &a, const SQObject &b) {
  RaiseError(v, "comparison between '%s' and '%s'", ValueText(a).c_str(), ValueText(b).c_str());
}

void RaiseIndexError(SQVM *v, const SQObject &key) {
  RaiseError(v, "the index '%s' does not exist", ValueText(key).c_str());
}

SQTable *DefaultDelegate(SQSharedState *ss, uint32_t type) {
  const SQObjectPtr *d;
  switch (type) {
    case OT_TABLE: d = &ss->deleg_table; break;
    case OT_ARRAY: d = &ss->deleg_array; break;
    case OT_STRING: d = &ss->deleg_string; break;
    case OT_INTEGER: case OT_FLOAT: d = &ss->deleg_number; break;
    case OT_BOOL: d = &ss->deleg_bool; break;
    case OT_CLOSURE: case OT_NATIVECLOSURE: d = &ss->deleg_closure; break;
    case OT_GENERATOR: d = &ss->deleg_generator; break;
    case OT_THREAD: d = &ss->deleg_thread; break;
    case OT_CLASS: d = &ss->deleg_class; break;
    case OT_INSTANCE: d = &ss->deleg_instance; break;
    case OT_WEAKREF: d = &ss->deleg_weakref; break;
    default: return nullptr;
  }
  return d->_type == OT_TABLE ? _table(*d) : nullptr;
}

bool GetMetaMethod(SQVM *v, const SQObject &self, SQMetaMethod mm, SQObjectPtr &out) {
  switch (self._type) {
    case OT_INSTANCE: {
      const SQObjectPtr &m = _instance(self)->klass->metamethods[mm];
      if (m._type == OT_NULL) return false;
      out = m;
      return true;
    }
    case OT_TABLE:
    case OT_USERDATA: {  // a slot of the delegate itself, not of the delegate's delegates
      SQTable *d = self._type == OT_TABLE ? _table(self)->delegate : _userdata(self)->delegate;
      return d && d->Get(v->ss->mmnames[mm], out);
    }
    default: return false;
  }
}

static void DerefWeak(SQObjectPtr &o) {
  if (o._type == OT_WEAKREF) {
    SQObject target = _weakref(o)->obj;
    o = target;
  }
}

// Calls a metamethod on self with the given arguments; 'this' is self.
static void CallMeta(SQVM *v, const SQObjectPtr &mm, const SQObjectPtr &self, const SQObjectPtr *args, int n,
                     SQObjectPtr &out) {
  SQObjectPtr all[5];
  all[0] = self;
  for (int i = 0; i < n; ++i) all[i + 1] = args[i];
  CallWith(v, mm, all, n + 1, out);
}

void ToString(SQVM *v, const SQObjectPtr &o, SQObjectPtr &out) {
  char buf[64];
  switch (o._type) {
    case OT_STRING: out = o; return;
    case OT_INTEGER: snprintf(buf, sizeof buf, "%d", _integer(o)); break;
    case OT_FLOAT: snprintf(buf, sizeof buf, "%g", (double)_float(o)); break;
    case OT_BOOL: out = MakeString(v->ss, _integer(o) ? "true" : "false"); return;
    case OT_TABLE:
    case OT_INSTANCE:
    case OT_USERDATA: {
      SQObjectPtr mm;
      if (GetMetaMethod(v, o, MT_TOSTRING, mm)) {
        SQObjectPtr self = o, res;
        CallMeta(v, mm, self, nullptr, 0, res);
        if (res._type == OT_STRING) {
          out = res;
          return;
        }
      }  // an answer that is no string leaves the plain form
    }
      [[fallthrough]];
    // The address as the Windows runtime prints a pointer: upper-case hex digits, no second "0x".
    // Null prints so too, as (null : 0x00000000).
    default:
      snprintf(buf, sizeof buf, "(%s : 0x%08" PRIXPTR ")", TypeName(o), (uintptr_t)o._unVal.pUserPointer);
      break;
  }
  out = MakeString(v->ss, buf);
}

std::string ToStdString(SQVM *v, const SQObjectPtr &o) {
  SQObjectPtr s;
  ToString(v, o, s);
  return std::string(_string(s)->data, (size_t)_string(s)->len);
}

static SQObjectPtr Concat(SQVM *v, const SQObjectPtr &a, const SQObjectPtr &b) {
  SQObjectPtr sa, sb;
  ToString(v, a, sa);
  ToString(v, b, sb);
  SQInteger la = _string(sa)->len, lb = _string(sb)->len;
  if ((int64_t)la + lb > kMaxStringBytes) RaiseError(v, "string too long");
  std::vector<char> &buf = v->ss->scratch;
  buf.resize((size_t)(la + lb) + 1);
  memcpy(buf.data(), _string(sa)->data, (size_t)la);
  memcpy(buf.data() + la, _string(sb)->data, (size_t)lb);
  return MakeString(v->ss, buf.data(), la + lb);
}

static char OpChar(int op) {
  switch (op) {
    case OP_ADD: return '+';
    case OP_SUB: return '-';
    case OP_MUL: return '*';
    case OP_DIV: return '/';
    default: return '%';
  }
}

void Arith(SQVM *v, int op, const SQObjectPtr &a, const SQObjectPtr &b, SQObjectPtr &out) {
  uint32_t ta = a._type, tb = b._type;
  if ((ta | tb) == OT_INTEGER) {
    uint32_t x = (uint32_t)_integer(a), y = (uint32_t)_integer(b);
    SQInteger r;
    switch (op) {
      case OP_ADD: r = (SQInteger)(x + y); break;
      case OP_SUB: r = (SQInteger)(x - y); break;
      case OP_MUL: r = (SQInteger)(x * y); break;
      case OP_DIV:
        if (y == 0) RaiseError(v, "division by zero");
        r = (y == 0xFFFFFFFFu) ? (SQInteger)(0u - x) : _integer(a) / _integer(b);
        break;
      default:
        if (y == 0) RaiseError(v, "modulo by zero");
        r = (y == 0xFFFFFFFFu) ? 0 : _integer(a) % _integer(b);
        break;
    }
    out.SetInt(r);
    return;
  }
  if (((ta | tb) & ~(OT_INTEGER | OT_FLOAT)) == 0) {
    SQFloat x = NumToFloat(a), y = NumToFloat(b), r;
    switch (op) {
      case OP_ADD: r = x + y; break;
      case OP_SUB: r = x - y; break;
      case OP_MUL: r = x * y; break;
      case OP_DIV: r = x / y; break;
      default: r = fmodf(x, y); break;
    }
    out.SetFloat(r);
    return;
  }
  if (op == OP_ADD && (ta == OT_STRING || tb == OT_STRING)) {
    out = Concat(v, a, b);
    return;
  }
  if (ta & (OT_TABLE | OT_INSTANCE | OT_USERDATA)) {
    static const SQMetaMethod mms[] = {MT_ADD, MT_SUB, MT_MUL, MT_DIV, MT_MODULO};
    SQObjectPtr mm;
    if (GetMetaMethod(v, a, mms[op - OP_ADD], mm)) {
      SQObjectPtr self = a, arg = b, res;
      CallMeta(v, mm, self, &arg, 1, res);
      out = res;
      return;
    }
  }
  RaiseError(v, "arith op %c on between '%s' and '%s'", OpChar(op), TypeName(a), TypeName(b));
}

void BitOp(SQVM *v, int op, const SQObjectPtr &a, const SQObjectPtr &b, SQObjectPtr &out) {
  if ((a._type | b._type) != OT_INTEGER) RaiseError(v, "bitwise op between '%s' and '%s'", TypeName(a), TypeName(b));
  uint32_t x = (uint32_t)_integer(a), y = (uint32_t)_integer(b);
  SQInteger r;
  switch (op) {
    case OP_BAND: r = (SQInteger)(x & y); break;
    case OP_BOR: r = (SQInteger)(x | y); break;
    case OP_BXOR: r = (SQInteger)(x ^ y); break;
    case OP_SHL: r = (SQInteger)(x << (y & 31)); break;
    case OP_SHR: r = _integer(a) >> (y & 31); break;
    default: r = (SQInteger)(x >> (y & 31)); break;
  }
  out.SetInt(r);
}

bool IsEqual(const SQObject &a, const SQObject &b) {
  if (a._type == b._type) {
    switch (a._type) {
      case OT_NULL: return true;
      case OT_INTEGER: case OT_BOOL: return a._unVal.nInteger == b._unVal.nInteger;
      case OT_FLOAT: return a._unVal.fFloat == b._unVal.fFloat;
      default: return a._unVal.pUserPointer == b._unVal.pUserPointer;
    }
  }
  if (((a._type | b._type) & ~(OT_INTEGER | OT_FLOAT)) == 0) return NumToFloat(a) == NumToFloat(b);
  return false;
}

// -1, 0 or 1 ('<=>' gives it); a _cmp answer is given as it is. Strings compare as C strings,
// up to their first zero byte.
SQInteger Compare(SQVM *v, const SQObjectPtr &a, const SQObjectPtr &b) {
  uint32_t ta = a._type, tb = b._type;
  if ((ta | tb) == OT_INTEGER) return _integer(a) < _integer(b) ? -1 : (_integer(a) > _integer(b) ? 1 : 0);
  if (((ta | tb) & ~(OT_INTEGER | OT_FLOAT)) == 0) {
    SQFloat x = NumToFloat(a), y = NumToFloat(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ta == tb) {
    if (ta == OT_STRING) {
      int c = strcmp(_string(a)->data, _string(b)->data);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a._unVal.raw == b._unVal.raw) return 0;  // a value is equal to itself: no _cmp is asked
    SQObjectPtr mm;
    if ((ta & (OT_TABLE | OT_INSTANCE | OT_USERDATA)) && GetMetaMethod(v, a, MT_CMP, mm)) {
      SQObjectPtr self = a, arg = b, res;
      CallMeta(v, mm, self, &arg, 1, res);
      if (res._type == OT_INTEGER) return _integer(res);
      RaiseError(v, "_cmp must return an integer");
    }
    // Values of one kind with no order of their own (two nulls, bools, arrays, tables,
    // instances without _cmp ...) order by identity, so sorting them never fails.
    return a._unVal.raw < b._unVal.raw ? -1 : (a._unVal.raw > b._unVal.raw ? 1 : 0);
  }
  // null orders below every other value: a missing number compares as "less", not as an error.
  if (ta == OT_NULL) return -1;
  if (tb == OT_NULL) return 1;
  RaiseCompareError(v, a, b);
}

bool CompareIs(SQVM *v, int kind, const SQObjectPtr &a, const SQObjectPtr &b) {
  if (((a._type | b._type) & ~(OT_INTEGER | OT_FLOAT)) == 0 && (a._type | b._type) != OT_INTEGER) {
    SQFloat x = NumToFloat(a), y = NumToFloat(b);  // a NaN is unordered: every test but != is false
    switch (kind) {
      case CMP_LT: return x < y;
      case CMP_LE: return x <= y;
      case CMP_GT: return x > y;
      default: return x >= y;
    }
  }
  SQInteger c = Compare(v, a, b);
  switch (kind) {
    case CMP_LT: return c < 0;
    case CMP_LE: return c <= 0;
    case CMP_GT: return c > 0;
    default: return c >= 0;
  }
}

// Counts the _get/_set calls running on a thread.
struct KeyMetaCall {
  SQVM *v;
  explicit KeyMetaCall(SQVM *vm) : v(vm) { ++v->keymetacalls; }
  ~KeyMetaCall() { --v->keymetacalls; }
};

// Calls a _get metamethod; 'throw null' inside it means the key is missing.
static bool CallGetMeta(SQVM *v, const SQObjectPtr &mm, const SQObjectPtr &self, const SQObjectPtr &key,
                        SQObjectPtr &out) {
  SQObjectPtr k = key, res;
  KeyMetaCall call(v);
  try {
    CallMeta(v, mm, self, &k, 1, res);
  } catch (SQException &) {
    if (v->lasterror._type == OT_NULL) return false;
    throw;
  }
  out = res;
  return true;
}

// A table or userdata and its chain of delegates, the object first (each held, as a _get or
// _set may change the chain).
static std::vector<SQObjectPtr> DelegateChain(const SQObjectPtr &self) {
  std::vector<SQObjectPtr> chain{self};
  SQTable *d = self._type == OT_TABLE ? _table(self)->delegate : _userdata(self)->delegate;
  for (; d; d = d->delegate) chain.emplace_back(d);
  return chain;
}

// A lookup in a delegate is one that may fail: an error the _get or _set of a level below the
// object's own delegate raises means that level has no such key, and the next level up is
// asked (so the object's own delegate's error is the one a script sees, as in 3.0). A spent
// execution budget still stops the run.
template <class Call>
static bool DeeperLevelAnswers(SQVM *v, size_t level, Call call) {
  if (level == 0) return call();
  SQObjectPtr before = v->lasterror;
  try {
    return call();
  } catch (SQException &) {
    if (BudgetSpent(v)) throw;
    v->lasterror = before;
    return false;
  }
}

// Each level's _get, the deepest first: a lookup in a delegate is a whole lookup of its own
// (its slots and delegates, then its own delegate's _get, called with the delegate as 'this').
static bool GetThroughMeta(SQVM *v, const std::vector<SQObjectPtr> &chain, const SQObjectPtr &key, SQObjectPtr &out) {
  for (size_t i = chain.size() - 1; i-- > 0;) {
    SQObjectPtr mm;
    if (_table(chain[i + 1])->Get(v->ss->mmnames[MT_GET], mm) &&
        DeeperLevelAnswers(v, i, [&] { return CallGetMeta(v, mm, chain[i], key, out); }))
      return true;
  }
  return false;
}

static bool GetFromDelegate(SQVM *v, uint32_t type, const SQObjectPtr &key, SQObjectPtr &out) {
  SQTable *d = DefaultDelegate(v->ss, type);
  return d && d->Get(key, out);
}

bool Get(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &out, bool raw) {
  switch (self._type) {
    case OT_TABLE: {
      SQTable *t = _table(self);
      if (t->Get(key, out)) {
        DerefWeak(out);
        return true;
      }
      if (raw) return false;
      for (SQTable *d = t->delegate; d; d = d->delegate) {
        if (d->Get(key, out)) {
          DerefWeak(out);
          return true;
        }
      }
      // The type's own methods come before a _get fallback.
      if (GetFromDelegate(v, OT_TABLE, key, out)) return true;
      return t->delegate && GetThroughMeta(v, DelegateChain(self), key, out);
    }
    case OT_ARRAY: {
      if (key._type & (OT_INTEGER | OT_FLOAT)) {
        SQInteger i = NumToInt(key);
        std::vector<SQObjectPtr> &vals = _array(self)->values;
        if (i < 0 || (size_t)i >= vals.size()) return false;
        out = vals[(size_t)i];
        DerefWeak(out);
        return true;
      }
      return !raw && GetFromDelegate(v, OT_ARRAY, key, out);
    }
    case OT_STRING: {
      if (key._type & (OT_INTEGER | OT_FLOAT)) {
        SQInteger i = NumToInt(key);
        SQString *s = _string(self);
        if (i < 0 || i >= s->len) return false;
        out.SetInt((signed char)s->data[i]);  // string bytes are signed, as C char
        return true;
      }
      return !raw && GetFromDelegate(v, OT_STRING, key, out);
    }
    case OT_INSTANCE: {
      SQInstance *inst = _instance(self);
      int32_t e = inst->klass->members->Find(key);
      if (e >= 0) {
        SQInteger d = _integer(inst->klass->members->entries[e].val);
        SQInteger idx = d & kMemberIndexMask;
        // A field holding a weak reference reads as its object; a method or static as it is.
        if (d & kMemberField) {
          out = inst->values[(size_t)idx];
          DerefWeak(out);
        } else {
          out = inst->klass->methods[(size_t)idx].val;
        }
        return true;
      }
      if (raw) return false;
      // The class's _get answers before the methods every instance has.
      const SQObjectPtr &mm = inst->klass->metamethods[MT_GET];
      if (mm._type != OT_NULL) {
        SQObjectPtr m = mm, s = self;
        if (CallGetMeta(v, m, s, key, out)) return true;
      }
      return GetFromDelegate(v, OT_INSTANCE, key, out);
    }
    case OT_CLASS: {
      if (_class(self)->Get(key, out)) return true;
      return !raw && GetFromDelegate(v, OT_CLASS, key, out);
    }
    case OT_USERDATA: {
      SQTable *d = _userdata(self)->delegate;
      if (!d) return false;
      if (d->Get(key, out)) return true;
      if (raw) return false;
      for (d = d->delegate; d; d = d->delegate)
        if (d->Get(key, out)) return true;
      return GetThroughMeta(v, DelegateChain(self), key, out);
    }
    default: return !raw && GetFromDelegate(v, self._type, key, out);
  }
}

void GetOrThrow(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &out) {
  if (Get(v, self, key, out, false)) return;
  RaiseIndexError(v, key);
}

void SetOrThrow(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val) {
  if (Set(v, self, key, val, false)) return;
  if (self._type == OT_ARRAY && !(key._type & (OT_INTEGER | OT_FLOAT)))
    RaiseError(v, "indexing array with %s", TypeName(key));
  if (self._type & (OT_TABLE | OT_ARRAY | OT_INSTANCE | OT_USERDATA))
    RaiseIndexError(v, key);
  RaiseError(v, "trying to set '%s'", TypeName(self));
}

static bool CallSetMeta(SQVM *v, const SQObjectPtr &mm, const SQObjectPtr &self, const SQObjectPtr &key,
                        const SQObjectPtr &val) {
  SQObjectPtr args[2] = {key, val}, res;
  KeyMetaCall call(v);
  try {
    CallMeta(v, mm, self, args, 2, res);
  } catch (SQException &) {
    if (v->lasterror._type == OT_NULL) return false;
    throw;
  }
  return true;
}

// Each level's _set, the deepest first, as GetThroughMeta.
static bool SetThroughMeta(SQVM *v, const std::vector<SQObjectPtr> &chain, const SQObjectPtr &key,
                           const SQObjectPtr &val) {
  for (size_t i = chain.size() - 1; i-- > 0;) {
    SQObjectPtr mm;
    if (_table(chain[i + 1])->Get(v->ss->mmnames[MT_SET], mm) &&
        DeeperLevelAnswers(v, i, [&] { return CallSetMeta(v, mm, chain[i], key, val); }))
      return true;
  }
  return false;
}

bool Set(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val, bool raw) {
  switch (self._type) {
    case OT_TABLE: {
      if (_table(self)->Set(key, val)) return true;
      if (raw) return false;
      // A slot only a delegate has is set where it lives.
      for (SQTable *d = _table(self)->delegate; d; d = d->delegate)
        if (d->Set(key, val)) return true;
      return _table(self)->delegate && SetThroughMeta(v, DelegateChain(self), key, val);
    }
    case OT_ARRAY: {
      if (!(key._type & (OT_INTEGER | OT_FLOAT))) return false;
      SQInteger i = NumToInt(key);
      std::vector<SQObjectPtr> &vals = _array(self)->values;
      if (i < 0 || (size_t)i >= vals.size()) return false;
      vals[(size_t)i] = val;
      return true;
    }
    case OT_INSTANCE: {
      SQInstance *inst = _instance(self);
      int32_t e = inst->klass->members->Find(key);
      if (e >= 0) {
        SQInteger d = _integer(inst->klass->members->entries[e].val);
        if (d & kMemberField) {
          inst->values[(size_t)(d & kMemberIndexMask)] = val;
          return true;
        }
        return false;
      }
      if (raw) return false;
      const SQObjectPtr &mm = inst->klass->metamethods[MT_SET];
      if (mm._type != OT_NULL) return CallSetMeta(v, SQObjectPtr(mm), SQObjectPtr(self), key, val);
      return false;
    }
    case OT_USERDATA: {
      if (raw || !_userdata(self)->delegate) return false;
      for (SQTable *d = _userdata(self)->delegate; d; d = d->delegate)
        if (d->Set(key, val)) return true;
      return SetThroughMeta(v, DelegateChain(self), key, val);
    }
    default: return false;
  }
}

static SQMetaMethod MetaMethodOf(SQSharedState *ss, const SQObject &key) {
  if (key._type != OT_STRING || _string(key)->len < 2 || _string(key)->data[0] != '_') return MT_LAST;
  for (int i = 0; i < MT_LAST; ++i)
    if (_string(ss->mmnames[i]) == _string(key)) return (SQMetaMethod)i;
  return MT_LAST;
}

// A method or static closure of a derived class is a copy of its own that knows the class, for
// 'base'; the value given stays as it was.
static SQObjectPtr BoundToClass(SQSharedState *s, const SQObjectPtr &val, SQClass *c) {
  SQClosure *src = _closure(val);
  SQClosure *copy = NewClosure(s, src->proto);
  SQObjectPtr res(copy);
  copy->env = src->env;
  copy->outers = src->outers;
  copy->defaults = src->defaults;
  copy->klass = SQObjectPtr(GetWeakRef(c));
  return res;
}

bool SQClass::NewSlot(SQSharedState *s, const SQObjectPtr &key, const SQObjectPtr &val, bool isstatic) {
  int32_t e = members->Find(key);
  SQInteger d = e >= 0 ? _integer(members->entries[e].val) : 0;
  SQInteger idx = d & kMemberIndexMask;
  // A field stays a field whatever is declared over it: a method, a static or a metamethod of its
  // name only gives it a new default.
  if (d & kMemberField) {
    defaultvalues[(size_t)idx].val = val;
    return true;
  }
  bool isfunc = (val._type & (OT_CLOSURE | OT_NATIVECLOSURE)) != 0;
  if (!isfunc && !isstatic) {  // a new field, or one in place of a method or static
    defaultvalues.push_back({val, SQObjectPtr()});
    members->NewSlot(key, SQObjectPtr::Int(kMemberField | (SQInteger)(defaultvalues.size() - 1)));
    return true;
  }
  SQMetaMethod mm = isfunc ? MetaMethodOf(s, key) : MT_LAST;
  if (mm != MT_LAST) {  // kept apart from the members: no lookup, 'in' or rawin finds a metamethod
    metamethods[mm] = val;
    return true;
  }
  SQObjectPtr member = base && val._type == OT_CLOSURE ? BoundToClass(s, val, this) : val;
  if (key._type == OT_STRING && _string(key) == _string(s->constructorname)) constructor = member;
  if (e >= 0) {
    methods[(size_t)idx].val = member;
  } else {
    methods.push_back({member, SQObjectPtr()});
    members->NewSlot(key, SQObjectPtr::Int(kMemberMethod | (SQInteger)(methods.size() - 1)));
  }
  return true;
}

void AddClassMember(SQVM *v, const SQObjectPtr &cls, const SQObjectPtr &key, const SQObjectPtr &val,
                    const SQObjectPtr *attrs, bool isstatic, bool raw) {
  SQClass *c = _class(cls);
  if (!raw && c->metamethods[MT_NEWMEMBER]._type != OT_NULL) {
    SQObjectPtr args[4] = {key, val, attrs ? *attrs : SQObjectPtr(), SQObjectPtr::Bool(isstatic)}, res;
    CallMeta(v, SQObjectPtr(c->metamethods[MT_NEWMEMBER]), cls, args, 4, res);
    return;
  }
  c->NewSlot(v->ss, key, val, isstatic);
  int32_t e = attrs ? c->members->Find(key) : -1;
  if (e < 0) return;  // no attributes given, or a metamethod
  SQInteger d = _integer(c->members->entries[e].val);
  SQInteger idx = d & kMemberIndexMask;
  ((d & kMemberField) ? c->defaultvalues[(size_t)idx] : c->methods[(size_t)idx]).attrs = *attrs;
}

// Once instantiated, a class still takes new or replaced methods and statics, but no new fields:
// '<-' says so, a rawset leaves the class as it is. Only the members of a class body go to
// _newmember.
static void NewClassSlot(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val,
                         const SQObjectPtr *attrs, bool isstatic, bool body, bool raw) {
  if (_class(self)->locked && !isstatic && !(val._type & (OT_CLOSURE | OT_NATIVECLOSURE))) {
    if (raw) return;
    RaiseError(v, "trying to modify a class that has already been instantiated");
  }
  AddClassMember(v, self, key, val, attrs, isstatic, !body);
}

// newmember and rawnewmember: a _newmember takes the member whatever the class's state (it is
// refused only if that adds a field through rawnewmember).
void NewClassMember(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val,
                    const SQObjectPtr &attrs, bool isstatic, bool raw) {
  if (!raw && _class(self)->metamethods[MT_NEWMEMBER]._type != OT_NULL)
    return AddClassMember(v, self, key, val, &attrs, isstatic, false);
  NewClassSlot(v, self, key, val, &attrs, isstatic, false, false);
}

void NewMemberSlot(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val,
                   const SQObjectPtr *attrs, bool isstatic) {
  if (self._type != OT_CLASS || key._type == OT_NULL) return NewSlot(v, self, key, val, isstatic, false);
  NewClassSlot(v, self, key, val, attrs, isstatic, true, false);
}

void NewSlot(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val, bool isstatic,
             bool raw) {
  if (key._type == OT_NULL) RaiseError(v, "null cannot be used as index");
  switch (self._type) {
    case OT_TABLE: {
      SQTable *t = _table(self);
      if (!raw && t->delegate && t->Find(key) < 0) {
        SQObjectPtr mm;
        if (GetMetaMethod(v, self, MT_NEWSLOT, mm)) {
          SQObjectPtr args[2] = {key, val}, res;
          CallMeta(v, mm, SQObjectPtr(self), args, 2, res);
          return;
        }
      }
      t->NewSlot(key, val);
      return;
    }
    case OT_CLASS: NewClassSlot(v, self, key, val, nullptr, isstatic, false, raw); return;
    case OT_INSTANCE: {  // no new slot, not even for an existing field, except through _newslot
      SQObjectPtr mm;
      if (!raw && GetMetaMethod(v, self, MT_NEWSLOT, mm)) {
        SQObjectPtr args[2] = {key, val}, res;
        CallMeta(v, mm, SQObjectPtr(self), args, 2, res);
        return;
      }
      RaiseError(v, "class instances do not support the new slot operator");
    }
    default:
      RaiseError(v, "indexing %s with %s", TypeName(self), TypeName(key));
  }
}

void DeleteSlot(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &out, bool raw) {
  if (self._type == OT_TABLE) {
    SQTable *t = _table(self);
    if (!raw && t->delegate) {
      SQObjectPtr mm;
      if (GetMetaMethod(v, self, MT_DELSLOT, mm)) {
        SQObjectPtr k = key, res;
        CallMeta(v, mm, SQObjectPtr(self), &k, 1, res);
        out = res;
        return;
      }
    }
    SQObjectPtr old;
    if (!t->Get(key, old)) RaiseIndexError(v, key);
    t->Remove(key);
    DerefWeak(old);  // gives what reading the slot gave
    out = old;
    return;
  }
  if (self._type == OT_INSTANCE || self._type == OT_USERDATA) {
    SQObjectPtr mm;
    if (!raw && GetMetaMethod(v, self, MT_DELSLOT, mm)) {
      SQObjectPtr k = key, res;
      CallMeta(v, mm, SQObjectPtr(self), &k, 1, res);
      out = res;
      return;
    }
    RaiseError(v, "cannot delete a slot from %s", TypeName(self));
  }
  RaiseError(v, "attempt to delete a slot from a %s", TypeName(self));
}

SQInstance *CreateInstance(SQVM *, SQClass *c) { return new SQInstance(c->ss, c); }

void Clone(SQVM *v, const SQObjectPtr &self, SQObjectPtr &out) {
  SQObjectPtr res;
  switch (self._type) {
    case OT_TABLE: res = SQObjectPtr(_table(self)->CloneTable()); break;
    case OT_ARRAY: {
      SQArray *a = new SQArray(v->ss);
      res = SQObjectPtr(a);
      a->values = _array(self)->values;
      break;
    }
    case OT_INSTANCE: {
      SQInstance *src = _instance(self);
      SQInstance *inst = new SQInstance(v->ss, src->klass);
      res = SQObjectPtr(inst);
      inst->values = src->values;
      break;
    }
    default: RaiseError(v, "cloning a %s", TypeName(self));  // only containers copy
  }
  SQObjectPtr mm;
  if (GetMetaMethod(v, res, MT_CLONED, mm)) {
    SQObjectPtr orig = self, r;
    CallMeta(v, mm, res, &orig, 1, r);
  }
  out = res;
}

bool TypeOf(SQVM *v, const SQObjectPtr &o, SQObjectPtr &out) {
  if (o._type & (OT_TABLE | OT_INSTANCE | OT_USERDATA)) {
    SQObjectPtr mm;
    if (GetMetaMethod(v, o, MT_TYPEOF, mm)) {
      SQObjectPtr res;
      CallMeta(v, mm, SQObjectPtr(o), nullptr, 0, res);
      out = res;
      return true;
    }
  }
  out = MakeString(v->ss, TypeName(o));
  return true;
}

bool InOp(SQVM *v, const SQObjectPtr &key, const SQObjectPtr &self) {
  SQObjectPtr tmp;
  switch (self._type) {
    case OT_TABLE: return _table(self)->Find(key) >= 0;  // own slots only, as rawin
    case OT_ARRAY:
    case OT_STRING:
    case OT_CLASS:
    case OT_INSTANCE:
    case OT_USERDATA: return Get(v, self, key, tmp, true);
    default: return false;
  }
}
