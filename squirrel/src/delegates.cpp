// Default delegates: the methods every value type answers to.
#include <cctype>
#include <cstdlib>

#include "native.h"

namespace {

SQObjectPtr Str(SQVM *v, const char *s) { return MakeString(v->ss, s); }

// ------------------------------------------------------------------ shared
SQInteger obj_len(HSQUIRRELVM v) { return Ret(v, SQObjectPtr::Int(sq_getsize(v, 1))); }

[[noreturn]] void MissingIndex(SQVM *v, const SQObjectPtr &key) {
  if (key._type == OT_STRING) RaiseError(v, "the index '%s' does not exist", _string(key)->data);
  if (key._type == OT_INTEGER) RaiseError(v, "the index '%d' does not exist", _integer(key));
  RaiseError(v, "the index '%s' does not exist", TypeName(key));
}

SQInteger obj_rawget(HSQUIRRELVM v) {
  SQObjectPtr res;
  if (!Get(v, SQObjectPtr(Arg(v, 0)), SQObjectPtr(Arg(v, 1)), res, true)) return sq_throwerror(v, "the index doesn't exist");
  return Ret(v, res);
}
SQInteger obj_rawset(HSQUIRRELVM v) {
  SQObjectPtr self = Arg(v, 0), key = Arg(v, 1), val = Arg(v, 2);
  if (key._type == OT_NULL) RaiseError(v, "null key");
  if (self._type == OT_TABLE) {
    _table(self)->NewSlot(key, val);
  } else if (self._type == OT_CLASS) {
    NewSlot(v, self, key, val, false, true);
  } else if (!Set(v, self, key, val, true)) {
    MissingIndex(v, key);
  }
  return 0;
}
SQInteger obj_rawin(HSQUIRRELVM v) {
  SQObjectPtr res;
  return Ret(v, SQObjectPtr::Bool(Get(v, SQObjectPtr(Arg(v, 0)), SQObjectPtr(Arg(v, 1)), res, true)));
}
SQInteger obj_clear(HSQUIRRELVM v) {
  SQObjectPtr self = Arg(v, 0);
  if (self._type == OT_TABLE) _table(self)->ClearAll();
  else _array(self)->values.clear();
  return 0;
}

// ------------------------------------------------------------------ numbers and bools
// Numbers and bools share these: a bool counts as 1 or 0.
SQInteger NumOrBoolToInt(const SQObject &o) { return o._type == OT_BOOL ? _integer(o) : NumToInt(o); }
SQInteger num_tointeger(HSQUIRRELVM v) { return Ret(v, SQObjectPtr::Int(NumOrBoolToInt(Arg(v, 0)))); }
SQInteger num_tofloat(HSQUIRRELVM v) {
  SQObjectPtr &o = Arg(v, 0);
  if (o._type == OT_BOOL) return Ret(v, SQObjectPtr::Float(_integer(o) ? 1.0f : 0.0f));
  return Ret(v, SQObjectPtr::Float(NumToFloat(o)));
}
SQInteger num_tochar(HSQUIRRELVM v) {
  char c = (char)NumOrBoolToInt(Arg(v, 0));
  return Ret(v, MakeString(v->ss, &c, 1));
}

// ------------------------------------------------------------------ strings
// Reads the whole number at the front of a string without a '.', after any white space, as
// the C library does: "12 " and "100px" read 12. Digits followed by an exponent ("1e3") read
// as a float. Returns false when no digit is there.
bool ParseFront(const SQString *s, bool &isfloat, SQInteger &i, SQFloat &f) {
  const char *p = s->data, *end = s->data + s->len;
  while (p < end && isspace((unsigned char)*p)) ++p;
  const char *start = p;
  if (p < end && (*p == '+' || *p == '-')) ++p;
  const char *digits = p;
  while (p < end && isdigit((unsigned char)*p)) ++p;
  if (p == digits) return false;
  isfloat = false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char *q = p + 1;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (q < end && isdigit((unsigned char)*q)) {
      while (q < end && isdigit((unsigned char)*q)) ++q;
      isfloat = true;
      p = q;
    }
  }
  std::string text(start, (size_t)(p - start));
  f = strtof(text.c_str(), nullptr);
  // A whole number past the integer range reads as its nearest end, as a 32-bit long does.
  long long n = isfloat ? 0 : strtoll(text.c_str(), nullptr, 10);
  i = n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : (SQInteger)n;
  return true;
}
// A string holding a '.' reads as the C library's strtod reads it; any other reads as a whole
// number (so "-0" is integer 0 and "99999999999" the integer range's end), a float only when an
// exponent follows its digits.
bool StringNumber(const SQString *s, bool &isfloat, SQInteger &i, SQFloat &f) {
  if (memchr(s->data, '.', strlen(s->data))) {
    char *end;
    f = (SQFloat)strtod(s->data, &end);
    isfloat = true;
    return end != s->data;
  }
  if (!ParseFront(s, isfloat, i, f)) return false;
  if (!isfloat) f = (SQFloat)i;
  return true;
}
SQInteger str_tointeger(HSQUIRRELVM v) {
  bool isfloat;
  SQInteger i;
  SQFloat f;
  if (!StringNumber(_string(Arg(v, 0)), isfloat, i, f)) return sq_throwerror(v, "cannot convert the string");
  return Ret(v, SQObjectPtr::Int(isfloat ? FloatToInt(f) : i));
}
SQInteger str_tofloat(HSQUIRRELVM v) {
  bool isfloat;
  SQInteger i;
  SQFloat f;
  if (!StringNumber(_string(Arg(v, 0)), isfloat, i, f)) return sq_throwerror(v, "cannot convert the string");
  return Ret(v, SQObjectPtr::Float(f));
}

// Resolves slice bounds: start defaults to 0 and end to len, negative values count from the
// end. Null when they are good, else the error's text.
const char *SliceBounds(SQVM *v, SQInteger len, SQInteger &start, SQInteger &end) {
  start = NArgs(v) > 1 ? NumToInt(Arg(v, 1)) : 0;
  end = NArgs(v) > 2 ? NumToInt(Arg(v, 2)) : len;
  if (start < 0) start += len;
  if (end < 0) end += len;
  if (end < start) return "wrong indexes";
  if (end > len) return "slice out of range";
  return nullptr;
}
SQInteger str_slice(HSQUIRRELVM v) {
  SQString *s = _string(Arg(v, 0));
  SQInteger a, b;
  if (const char *err = SliceBounds(v, s->len, a, b)) return sq_throwerror(v, err);
  if (a < 0) return sq_throwerror(v, "slice out of range");  // before the string's first byte
  return Ret(v, MakeString(v->ss, s->data + a, b - a));
}
// Searches as strstr does: both strings end at their first zero byte; a start outside the
// string finds nothing.
SQInteger str_find(HSQUIRRELVM v) {
  SQString *s = _string(Arg(v, 0));
  SQInteger start = NArgs(v) > 2 ? NumToInt(Arg(v, 2)) : 0;
  if (start < 0 || start >= s->len) return Ret(v, SQObjectPtr());
  const char *found = strstr(s->data + start, _string(Arg(v, 1))->data);
  return Ret(v, found ? SQObjectPtr::Int((SQInteger)(found - s->data)) : SQObjectPtr());
}
SQInteger str_case(HSQUIRRELVM v, bool upper) {
  SQString *s = _string(Arg(v, 0));
  std::string out(s->data, (size_t)s->len);
  // Double-byte characters are stepped over whole: their second byte may fall in A-Z/a-z.
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = (unsigned char)out[i];
    if (c >= 0x81 && c <= 0xFE && i + 1 < out.size()) {
      unsigned char t = (unsigned char)out[i + 1];
      if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) {
        ++i;
        continue;
      }
    }
    out[i] = (char)(upper ? toupper(c) : tolower(c));
  }
  return Ret(v, MakeString(v->ss, out.data(), (SQInteger)out.size()));
}
SQInteger str_tolower(HSQUIRRELVM v) { return str_case(v, false); }
SQInteger str_toupper(HSQUIRRELVM v) { return str_case(v, true); }

// ------------------------------------------------------------------ tables
SQInteger table_rawdelete(HSQUIRRELVM v) {
  SQTable *t = _table(Arg(v, 0));
  SQObjectPtr old;
  t->Get(Arg(v, 1), old);
  t->Remove(Arg(v, 1));
  if (old._type == OT_WEAKREF) old = SQObjectPtr(_weakref(old)->obj);  // as reading the slot gives it
  return Ret(v, old);
}
SQInteger table_setdelegate(HSQUIRRELVM v) {
  SQObjectPtr self = Arg(v, 0), d = Arg(v, 1);
  v->Push(self);
  v->Push(d);
  if (SQ_FAILED(sq_setdelegate(v, -2))) return SQ_ERROR;
  v->Pop();
  return Ret(v, self);
}
SQInteger table_getdelegate(HSQUIRRELVM v) {
  SQTable *d = _table(Arg(v, 0))->delegate;
  return Ret(v, d ? SQObjectPtr(d) : SQObjectPtr());
}

// ------------------------------------------------------------------ arrays
std::vector<SQObjectPtr> &Vals(SQVM *v) { return _array(Arg(v, 0))->values; }

// An item as indexing reads it: a weak reference gives the object it points at. map, apply,
// reduce, filter, find, slice and remove see items so; sort, top, pop and the copying functions
// keep the weak reference itself.
SQObjectPtr Item(const SQObjectPtr &arr, size_t i) {
  const SQObjectPtr &o = _array(arr)->values[i];
  return o._type == OT_WEAKREF ? SQObjectPtr(_weakref(o)->obj) : o;
}

SQInteger array_append(HSQUIRRELVM v) {
  Vals(v).push_back(Arg(v, 1));
  return 0;
}
SQInteger array_extend(HSQUIRRELVM v) {
  std::vector<SQObjectPtr> src = _array(Arg(v, 1))->values;
  std::vector<SQObjectPtr> &dst = Vals(v);
  dst.insert(dst.end(), src.begin(), src.end());
  return 0;
}
SQInteger array_pop(HSQUIRRELVM v) {
  std::vector<SQObjectPtr> &a = Vals(v);
  if (a.empty()) return sq_throwerror(v, "empty array");
  SQObjectPtr last = std::move(a.back());
  a.pop_back();
  return Ret(v, last);
}
SQInteger array_top(HSQUIRRELVM v) {
  std::vector<SQObjectPtr> &a = Vals(v);
  if (a.empty()) return sq_throwerror(v, "top() on a empty array");
  return Ret(v, SQObjectPtr(a.back()));
}
SQInteger array_insert(HSQUIRRELVM v) {
  std::vector<SQObjectPtr> &a = Vals(v);
  SQInteger idx = NumToInt(Arg(v, 1));
  if (idx < 0 || (size_t)idx > a.size()) return sq_throwerror(v, "index out of range");
  a.insert(a.begin() + idx, Arg(v, 2));
  return 0;
}
SQInteger array_remove(HSQUIRRELVM v) {
  std::vector<SQObjectPtr> &a = Vals(v);
  SQInteger idx = NumToInt(Arg(v, 1));
  if (idx < 0 || (size_t)idx >= a.size()) return sq_throwerror(v, "idx out of range");
  SQObjectPtr old = Item(Arg(v, 0), (size_t)idx);
  a.erase(a.begin() + idx);
  return Ret(v, old);
}
SQInteger array_resize(HSQUIRRELVM v) {
  SQInteger n = NumToInt(Arg(v, 1));
  if (n < 0) return sq_throwerror(v, "negative size");
  if (n > kMaxArrayItems) return sq_throwerror(v, "out of memory");
  SQObjectPtr fill;
  if (NArgs(v) > 2) fill = Arg(v, 2);
  Vals(v).resize((size_t)n, fill);
  return 0;
}
SQInteger array_reverse(HSQUIRRELVM v) {
  sq_arrayreverse(v, 1);
  return 0;
}
// A start before the first item gives nulls for the missing places.
SQInteger array_slice(HSQUIRRELVM v) {
  std::vector<SQObjectPtr> &a = Vals(v);
  SQInteger s, e;
  if (const char *err = SliceBounds(v, (SQInteger)a.size(), s, e)) return sq_throwerror(v, err);
  if (e - s > kMaxArrayItems) return sq_throwerror(v, "out of memory");
  SQArray *r = new SQArray(v->ss);
  SQObjectPtr ro(r);
  r->values.resize((size_t)(e - s));
  for (SQInteger k = std::max<SQInteger>(s, 0); k < e; ++k) r->values[(size_t)(k - s)] = Item(Arg(v, 0), (size_t)k);
  return Ret(v, ro);
}

// Calls a script callback of a library function with 'this' and the arguments. An error it
// raises is reported where it leaves the library function, not inside the callback.
template <class... Args>
void CallBack(SQVM *v, const SQObjectPtr &fn, SQObjectPtr &res, const Args &...args) {
  v->Reserve(1 + (SQInteger)sizeof...(args));
  SQInteger funcidx = v->top;
  v->stack[v->top++] = fn;
  ((v->stack[v->top++] = args), ...);
  CallStackValue(v, funcidx, (SQInteger)sizeof...(args), false);
  res = std::move(v->stack[funcidx]);
  v->top = funcidx;
}

// Compares items i and j of the array being sorted: with the script comparator, whose answer
// counts by its integer part, or by the language's ordering.
SQInteger SortCompare(SQVM *v, const SQObjectPtr &cmp, SQArray *arr, size_t size, size_t i, size_t j) {
  SQInteger r;
  if (cmp._type == OT_NULL) {
    SQObjectPtr a = arr->values[i], b = arr->values[j];  // held: a _cmp may change the array
    r = Compare(v, a, b);
  } else {
    SQObjectPtr res;
    try {
      CallBack(v, cmp, res, v->roottable, arr->values[i], arr->values[j]);
    } catch (SQException &) {
      if (v->lasterror._type != OT_STRING) RaiseError(v, "compare func failed");
      throw;
    }
    if (!(res._type & (OT_INTEGER | OT_FLOAT)))
      RaiseError(v, "numeric value expected as return value of the compare function");
    r = NumToInt(res);
  }
  // The items are swapped in place: the sort needs the items it started with (a comparator
  // that appends leaves the new items after them, unsorted).
  if (arr->values.size() < size) RaiseError(v, "the compare function removed items of the array");
  return r;
}

// Moves the item at root down the heap that ends at bottom. Node k's children are 2k and
// 2k + 1, so the first node is its own first child.
void SiftDown(SQVM *v, const SQObjectPtr &cmp, SQArray *arr, size_t size, size_t root, size_t bottom) {
  while (root * 2 <= bottom) {
    size_t child = root * 2;
    if (child != bottom && SortCompare(v, cmp, arr, size, child, child + 1) <= 0) ++child;
    if (SortCompare(v, cmp, arr, size, root, child) >= 0) return;
    if (root == child) RaiseError(v, "inconsistent compare function");
    std::swap(arr->values[root], arr->values[child]);
    root = child;
  }
}

// A heap sort in place, so items that compare equal come out in the heap's order, and a
// comparator sees the array as it is being sorted.
SQInteger array_sort(HSQUIRRELVM v) {
  SQObjectPtr self = Arg(v, 0);
  SQObjectPtr cmp;
  if (NArgs(v) > 1) cmp = Arg(v, 1);
  SQArray *arr = _array(self);
  size_t n = arr->values.size();
  if (n < 2) return 0;
  for (size_t i = n / 2 + 1; i-- > 0;) SiftDown(v, cmp, arr, n, i, n - 1);
  for (size_t i = n - 1; i >= 1; --i) {
    std::swap(arr->values[0], arr->values[i]);
    SiftDown(v, cmp, arr, n, 0, i - 1);
  }
  return 0;
}
// map, apply, reduce and filter visit the items the array had when they started, as 3.0 does
// (items a callback appends are left alone), and stop early when a callback shortens it.
SQInteger array_map(HSQUIRRELVM v) {
  SQObjectPtr self = Arg(v, 0), fn = Arg(v, 1);
  SQArray *r = new SQArray(v->ss);
  SQObjectPtr ro(r);
  for (size_t i = 0, n = _array(self)->values.size(); i < std::min(n, _array(self)->values.size()); ++i) {
    SQObjectPtr res;
    CallBack(v, fn, res, self, Item(self, i));
    r->values.push_back(res);
  }
  return Ret(v, ro);
}
SQInteger array_apply(HSQUIRRELVM v) {
  SQObjectPtr self = Arg(v, 0), fn = Arg(v, 1);
  for (size_t i = 0, n = _array(self)->values.size(); i < std::min(n, _array(self)->values.size()); ++i) {
    SQObjectPtr res;
    CallBack(v, fn, res, self, Item(self, i));
    if (i < _array(self)->values.size()) _array(self)->values[i] = res;
  }
  return 0;  // like the other mutators, null
}
SQInteger array_reduce(HSQUIRRELVM v) {
  SQObjectPtr self = Arg(v, 0), fn = Arg(v, 1);
  std::vector<SQObjectPtr> &a = _array(self)->values;
  if (a.empty()) return Ret(v, SQObjectPtr());
  SQObjectPtr acc = Item(self, 0);
  for (size_t i = 1, n = a.size(); i < std::min(n, _array(self)->values.size()); ++i) {
    SQObjectPtr res;
    CallBack(v, fn, res, self, acc, Item(self, i));
    acc = res;
  }
  return Ret(v, acc);
}
// A kept weak reference goes into the result as the object it points at (null once that died).
SQInteger array_filter(HSQUIRRELVM v) {
  SQObjectPtr self = Arg(v, 0), fn = Arg(v, 1);
  SQArray *r = new SQArray(v->ss);
  SQObjectPtr ro(r);
  for (size_t i = 0, n = _array(self)->values.size(); i < std::min(n, _array(self)->values.size()); ++i) {
    SQObjectPtr item = Item(self, i);
    SQObjectPtr res;
    CallBack(v, fn, res, self, SQObjectPtr::Int((SQInteger)i), item);
    if (!IsFalse(res)) r->values.push_back(item);
  }
  return Ret(v, ro);
}
SQInteger array_find(HSQUIRRELVM v) {
  SQObjectPtr self = Arg(v, 0);
  for (size_t i = 0; i < _array(self)->values.size(); ++i)
    if (IsEqual(Item(self, i), Arg(v, 1))) return Ret(v, SQObjectPtr::Int((SQInteger)i));
  return Ret(v, SQObjectPtr());
}

// ------------------------------------------------------------------ functions
SQInteger CallForward(SQVM *v, const SQObjectPtr &fn, std::vector<SQObjectPtr> &args, bool raiseerror) {
  v->Reserve((SQInteger)args.size() + 1);
  SQInteger funcidx = v->top;
  v->stack[v->top++] = fn;
  for (SQObjectPtr &a : args) v->stack[v->top++] = std::move(a);
  CallStackValue(v, funcidx, (SQInteger)args.size(), raiseerror);
  SQObjectPtr res = v->stack[funcidx];
  v->stack[funcidx].Null();
  v->top = funcidx;
  return Ret(v, res);
}
SQInteger func_call(SQVM *v, bool raiseerror) {
  std::vector<SQObjectPtr> args;
  for (SQInteger k = 1; k < NArgs(v); ++k) args.push_back(Arg(v, k));
  return CallForward(v, SQObjectPtr(Arg(v, 0)), args, raiseerror);
}
SQInteger func_acall(SQVM *v, bool raiseerror) {
  std::vector<SQObjectPtr> args = _array(Arg(v, 1))->values;
  return CallForward(v, SQObjectPtr(Arg(v, 0)), args, raiseerror);
}
SQInteger closure_call(HSQUIRRELVM v) { return func_call(v, true); }
SQInteger closure_pcall(HSQUIRRELVM v) { return func_call(v, false); }
SQInteger closure_acall(HSQUIRRELVM v) { return func_acall(v, true); }
SQInteger closure_pacall(HSQUIRRELVM v) { return func_acall(v, false); }
SQInteger closure_bindenv(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_bindenv(v, 1))) return SQ_ERROR;
  return 1;
}
SQInteger closure_getinfos(HSQUIRRELVM v) {
  SQObjectPtr o = Arg(v, 0);
  SQTable *t = new SQTable(v->ss, 6);
  SQObjectPtr to(t);
  if (o._type == OT_CLOSURE) {
    SQFunctionProto *p = _closure(o)->proto;
    t->NewSlot(Str(v, "native"), SQObjectPtr::Bool(false));
    t->NewSlot(Str(v, "name"), p->name);
    t->NewSlot(Str(v, "src"), p->source);
    SQArray *params = new SQArray(v->ss);
    t->NewSlot(Str(v, "parameters"), SQObjectPtr(params));
    params->values.push_back(Str(v, "this"));
    for (const SQObjectPtr &n : p->paramnames) params->values.push_back(n);
    if (p->varparams) {
      params->values.push_back(Str(v, "vargv"));  // the rest arguments' own parameter
      params->values.push_back(Str(v, "..."));
    }
    SQArray *defs = new SQArray(v->ss);
    t->NewSlot(Str(v, "defparams"), SQObjectPtr(defs));
    defs->values = _closure(o)->defaults;
    t->NewSlot(Str(v, "varargs"), SQObjectPtr::Int(p->varparams ? 1 : 0));  // a number, not a bool
  } else {
    SQNativeClosure *nc = _nativeclosure(o);
    t->NewSlot(Str(v, "native"), SQObjectPtr::Bool(true));
    t->NewSlot(Str(v, "name"), nc->name);
    t->NewSlot(Str(v, "paramscheck"), SQObjectPtr::Int(nc->nparamscheck));
    SQObjectPtr tco;  // null without a type mask
    if (!nc->typecheck.empty()) {
      SQArray *tc = new SQArray(v->ss);
      tco = SQObjectPtr(tc);
      for (int32_t m : nc->typecheck) tc->values.push_back(SQObjectPtr::Int(m));
    }
    t->NewSlot(Str(v, "typecheck"), tco);
  }
  return Ret(v, to);
}

// ------------------------------------------------------------------ classes and instances
SQInteger class_instance(HSQUIRRELVM v) { return Ret(v, SQObjectPtr(CreateInstance(v, _class(Arg(v, 0))))); }
SQInteger class_getattributes(HSQUIRRELVM v) {
  v->Push(SQObjectPtr(Arg(v, 1)));
  if (SQ_FAILED(sq_getattributes(v, 1))) return SQ_ERROR;
  return 1;
}
SQInteger class_setattributes(HSQUIRRELVM v) {
  v->Push(SQObjectPtr(Arg(v, 1)));
  v->Push(SQObjectPtr(Arg(v, 2)));
  if (SQ_FAILED(sq_setattributes(v, 1))) return SQ_ERROR;
  return 1;
}
// Gives back the attributes argument (null without one), as 3.0 leaves it on top. With more than
// four arguments 3.0 takes the key for the class, so the call is refused.
SQInteger class_newmember(SQVM *v, bool raw) {
  SQInteger n = NArgs(v);
  if (n > 5) return sq_throwerror(v, "new member only works with classes");
  SQObjectPtr attrs = n > 3 ? SQObjectPtr(Arg(v, 3)) : SQObjectPtr();
  v->Push(SQObjectPtr(Arg(v, 1)));
  v->Push(SQObjectPtr(Arg(v, 2)));
  v->Push(attrs);
  bool bstatic = n > 4 && !IsFalse(Arg(v, 4));
  SQRESULT r = raw ? sq_rawnewmember(v, 1, bstatic) : sq_newmember(v, 1, bstatic);
  return SQ_FAILED(r) ? SQ_ERROR : Ret(v, attrs);
}
SQInteger class_newmember_f(HSQUIRRELVM v) { return class_newmember(v, false); }
SQInteger class_rawnewmember_f(HSQUIRRELVM v) { return class_newmember(v, true); }
SQInteger class_getbase(HSQUIRRELVM v) {
  SQClass *base = _class(Arg(v, 0))->base;
  return Ret(v, base ? SQObjectPtr(base) : SQObjectPtr());
}
SQInteger instance_getclass(HSQUIRRELVM v) { return Ret(v, SQObjectPtr(_instance(Arg(v, 0))->klass)); }

// ------------------------------------------------------------------ generators and weak references
SQInteger generator_getstatus(HSQUIRRELVM v) {
  switch (_generator(Arg(v, 0))->state) {
    case GenState::Running: return Ret(v, Str(v, "running"));
    case GenState::Suspended: return Ret(v, Str(v, "suspended"));
    default: return Ret(v, Str(v, "dead"));
  }
}
SQInteger weakref_ref(HSQUIRRELVM v) { return Ret(v, SQObjectPtr(_weakref(Arg(v, 0))->obj)); }

const NativeDef kNumber[] = {
    {"tointeger", num_tointeger, 1, "n|b"}, {"tofloat", num_tofloat, 1, "n|b"},
    {"tostring", obj_tostring, 1, "."},     {"tochar", num_tochar, 1, "n|b"},
    {"weakref", obj_weakref, 1, nullptr},
};
const NativeDef kBool[] = {
    {"tointeger", num_tointeger, 1, "n|b"}, {"tofloat", num_tofloat, 1, "n|b"},
    {"tostring", obj_tostring, 1, "."},     {"tochar", num_tochar, 1, "n|b"},
    {"weakref", obj_weakref, 1, nullptr},
};
const NativeDef kString[] = {
    {"len", obj_len, 1, "s"},
    {"tointeger", str_tointeger, 1, "s"},
    {"tofloat", str_tofloat, 1, "s"},
    {"tostring", obj_tostring, 1, "."},
    {"slice", str_slice, -1, "s n n"},
    {"find", str_find, -2, "s s n"},
    {"tolower", str_tolower, 1, "s"},
    {"toupper", str_toupper, 1, "s"},
    {"weakref", obj_weakref, 1, nullptr},
};
const NativeDef kTable[] = {
    {"len", obj_len, 1, "t"},
    {"rawget", obj_rawget, 2, "t"},
    {"rawset", obj_rawset, 3, "t"},
    {"rawdelete", table_rawdelete, 2, "t"},
    {"rawin", obj_rawin, 2, "t"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
    {"clear", obj_clear, 1, "."},
    {"setdelegate", table_setdelegate, 2, ".t|o"},
    {"getdelegate", table_getdelegate, 1, "."},
};
const NativeDef kArray[] = {
    {"len", obj_len, 1, "a"},
    {"append", array_append, 2, "a"},
    {"push", array_append, 2, "a"},
    {"extend", array_extend, 2, "aa"},
    {"pop", array_pop, 1, "a"},
    {"top", array_top, 1, "a"},
    {"insert", array_insert, 3, "an"},
    {"remove", array_remove, 2, "an"},
    {"resize", array_resize, -2, "an"},
    {"reverse", array_reverse, 1, "a"},
    {"sort", array_sort, -1, "ac"},
    {"slice", array_slice, -1, "ann"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
    {"clear", obj_clear, 1, "."},
    {"map", array_map, 2, "ac"},
    {"apply", array_apply, 2, "ac"},
    {"reduce", array_reduce, 2, "ac"},
    {"filter", array_filter, 2, "ac"},
    {"find", array_find, 2, "a."},
};
const NativeDef kClosure[] = {
    {"call", closure_call, -1, "c"},
    {"pcall", closure_pcall, -1, "c"},
    {"acall", closure_acall, 2, "ca"},
    {"pacall", closure_pacall, 2, "ca"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
    {"bindenv", closure_bindenv, 2, "c x|y|t"},
    {"getinfos", closure_getinfos, 1, "c"},
};
const NativeDef kGenerator[] = {
    {"getstatus", generator_getstatus, 1, "g"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
};
const NativeDef kClass[] = {
    {"getattributes", class_getattributes, 2, "y."},
    {"setattributes", class_setattributes, 3, "y.."},
    {"rawget", obj_rawget, 2, "y"},
    {"rawset", obj_rawset, 3, "y"},
    {"rawin", obj_rawin, 2, "y"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
    {"instance", class_instance, 1, "y"},
    {"newmember", class_newmember_f, -3, "y"},
    {"rawnewmember", class_rawnewmember_f, -3, "y"},
    {"getbase", class_getbase, 1, "y"},
};
const NativeDef kInstance[] = {
    {"getclass", instance_getclass, 1, "x"},
    {"rawget", obj_rawget, 2, "x"},
    {"rawset", obj_rawset, 3, "x"},
    {"rawin", obj_rawin, 2, "x"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
};
const NativeDef kWeakRef[] = {
    {"ref", weakref_ref, 1, "r"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
};

}  // namespace

void RegisterThreadDelegate(SQSharedState *ss, SQTable *t);

SQInteger obj_tostring(HSQUIRRELVM v) {
  SQObjectPtr s;
  ToString(v, SQObjectPtr(Arg(v, 0)), s);
  return Ret(v, s);
}

SQInteger obj_weakref(HSQUIRRELVM v) {
  SQObjectPtr o = Arg(v, 0);
  if (IsRefCounted(o._type)) return Ret(v, SQObjectPtr(GetWeakRef(_refcounted(o))));
  return Ret(v, o);
}

void FillNatives(SQSharedState *ss, SQTable *t, const NativeDef *defs, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    SQNativeClosure *c = NewNativeClosure(ss, defs[i].func, 0);
    SQObjectPtr co(c);
    c->name = MakeString(ss, defs[i].name);
    c->nparamscheck = defs[i].nparams;
    if (defs[i].mask) SetTypeMask(c, defs[i].mask);
    t->NewSlot(c->name, co);
  }
}

void CreateDefaultDelegates(SQSharedState *ss) {
  SQVM *v = ss->mainthread;
  (void)v;
  struct Entry {
    SQObjectPtr *slot;
    const NativeDef *defs;
    size_t n;
  };
#define DEFS(x) x, sizeof x / sizeof x[0]
  const Entry entries[] = {
      {&ss->deleg_number, DEFS(kNumber)},       {&ss->deleg_bool, DEFS(kBool)},
      {&ss->deleg_string, DEFS(kString)},       {&ss->deleg_table, DEFS(kTable)},
      {&ss->deleg_array, DEFS(kArray)},         {&ss->deleg_closure, DEFS(kClosure)},
      {&ss->deleg_generator, DEFS(kGenerator)}, {&ss->deleg_class, DEFS(kClass)},
      {&ss->deleg_instance, DEFS(kInstance)},   {&ss->deleg_weakref, DEFS(kWeakRef)},
  };
#undef DEFS
  for (const Entry &e : entries) {
    SQTable *t = new SQTable(ss, (uint32_t)e.n);
    *e.slot = SQObjectPtr(t);
    FillNatives(ss, t, e.defs, e.n);
  }
  SQTable *th = new SQTable(ss, 8);
  ss->deleg_thread = SQObjectPtr(th);
  RegisterThreadDelegate(ss, th);
}
