// Object life cycle: strings, tables, classes and instances, release and weak references.
#include <cstdlib>
#include <new>

#include "vm.h"

// A value is 12 bytes packed (squirrel.h), so every other value in an array of them holds its
// pointer at an address that is 4 bytes aligned, not 8. The sanitizer build's leak checker
// looks for pointers at 8-byte aligned addresses only, unless told otherwise: an object that
// only such values hold would look unreferenced while it is alive. Collectable objects are
// also on the shared state's list and strings in its string table, but the code of a function
// written inside another function is held by the enclosing function's list only, and a weak
// reference whose object is gone by the values that hold it only. The checker is told to look
// at every 4-byte aligned address, wherever this library is linked into a program.
#if defined(__SANITIZE_ADDRESS__)
#define SQ_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SQ_LEAK_CHECKED 1
#endif
#endif
#ifdef SQ_LEAK_CHECKED
extern "C" const char *__lsan_default_options() { return "use_unaligned=1"; }
#endif

SQCollectable::SQCollectable(SQSharedState *s, uint32_t t) : SQRefCounted(t), ss(s) {
  gcnext = s->gclist;
  if (gcnext) gcnext->gcprev = this;
  s->gclist = this;
}

SQCollectable::~SQCollectable() {
  if (gcprev) gcprev->gcnext = gcnext;
  else ss->gclist = gcnext;
  if (gcnext) gcnext->gcprev = gcprev;
}

void MarkValue(const SQObject &o, std::vector<SQCollectable *> &work) {
  if (o._type & kCollectableMask) {
    SQCollectable *c = static_cast<SQCollectable *>(o._unVal.pRefCounted);
    if (!c->mark) work.push_back(c);
  } else if (o._type == OT_FUNCPROTO) {
    SQFunctionProto *p = o._unVal.pFunctionProto;
    for (const SQObjectPtr &k : p->consts) MarkValue(k, work);
    for (const SQObjectPtr &f : p->protos) MarkValue(f, work);
  }
}

static void ReleaseNow(SQRefCounted *o) {
  if (o->weak) {
    o->weak->obj._type = OT_NULL;
    o->weak->obj._unVal.raw = 0;
    o->weak = nullptr;
  }
  switch (o->otype) {
    case OT_STRING: {
      SQString *s = static_cast<SQString *>(o);
      RemoveString(s);
      s->~SQString();
      free(s);
      return;
    }
    case OT_WEAKREF: {
      SQWeakRef *w = static_cast<SQWeakRef *>(o);
      if (IsRefCounted(w->obj._type)) w->obj._unVal.pRefCounted->weak = nullptr;
      delete w;
      return;
    }
    case OT_FUNCPROTO: delete static_cast<SQFunctionProto *>(o); return;
    default: delete static_cast<SQCollectable *>(o); return;
  }
}

// Releasing one object releases what it holds; long chains are released from a work list
// instead of by recursion.
void FreeObject(SQRefCounted *o) {
  SQSharedState *ss = nullptr;
  if (o->otype & kCollectableMask) ss = static_cast<SQCollectable *>(o)->ss;
  else if (o->otype == OT_STRING) ss = static_cast<SQString *>(o)->ss;
  if (!ss) {
    ReleaseNow(o);
    return;
  }
  if (ss->freedepth > 64) {
    ss->pendingfree.push_back(o);
    return;
  }
  ++ss->freedepth;
  ReleaseNow(o);
  --ss->freedepth;
  if (ss->freedepth == 0) {
    while (!ss->pendingfree.empty()) {
      SQRefCounted *p = ss->pendingfree.back();
      ss->pendingfree.pop_back();
      ++ss->freedepth;
      ReleaseNow(p);
      --ss->freedepth;
    }
  }
}

SQWeakRef *GetWeakRef(SQRefCounted *o) {
  if (!o->weak) {
    SQWeakRef *w = new SQWeakRef();
    w->obj._type = (SQObjectType)o->otype;
    w->obj._unVal.raw = 0;
    w->obj._unVal.pRefCounted = o;
    o->weak = w;
  }
  return o->weak;
}

// ------------------------------------------------------------------ strings
static uint32_t HashBytes(const char *s, SQInteger len) {
  uint32_t h = 2166136261u ^ (uint32_t)len;
  SQInteger step = (len >> 6) + 1;  // long strings are sampled
  for (SQInteger i = 0; i < len; i += step) h = (h ^ (unsigned char)s[i]) * 16777619u;
  return h;
}

// 3.0's string hash, which places string keys in tables (and so sets the order they iterate
// in): the length, mixed with the first bytes (all of a string of up to 63 bytes, then one byte
// per step), each taken as a signed char widened to 16 bits. Only strings used as keys need it.
uint32_t MakeKeyHash(SQString *str) {
  SQInteger len = str->len;
  uint32_t h = (uint32_t)len;
  SQInteger step = (len >> 5) | 1;
  const char *s = str->data;
  for (SQInteger n = len; n >= step; n -= step) h ^= (h << 5) + (h >> 2) + (uint16_t)(signed char)*s++;
  str->keyhash = h;
  str->haskeyhash = true;
  return h;
}

SQString *NewString(SQSharedState *ss, const char *s, SQInteger len) {
  uint32_t h = HashBytes(s, len);
  if (!ss->strings.empty()) {
    for (SQString *p = ss->strings[h & (ss->strings.size() - 1)]; p; p = p->chain)
      if (p->hash == h && p->len == len && memcmp(p->data, s, (size_t)len) == 0) return p;
  }
  if (ss->nstrings >= ss->strings.size()) {
    size_t n = ss->strings.empty() ? 256 : ss->strings.size() * 2;
    std::vector<SQString *> nb(n, nullptr);
    for (SQString *head : ss->strings) {
      while (head) {
        SQString *next = head->chain;
        head->chain = nb[head->hash & (n - 1)];
        nb[head->hash & (n - 1)] = head;
        head = next;
      }
    }
    ss->strings.swap(nb);
  }
  void *mem = malloc(sizeof(SQString) + (size_t)len);
  if (!mem) throw std::bad_alloc();
  SQString *str = new (mem) SQString();
  str->ss = ss;
  str->hash = h;
  str->len = len;
  memcpy(str->data, s, (size_t)len);
  str->data[len] = 0;
  SQString *&bucket = ss->strings[h & (ss->strings.size() - 1)];
  str->chain = bucket;
  bucket = str;
  ss->nstrings++;
  return str;
}

SQObjectPtr MakeString(SQSharedState *ss, const char *s, SQInteger len) {
  if (len < 0) len = (SQInteger)strlen(s);
  return SQObjectPtr(NewString(ss, s, len));
}

void RemoveString(SQString *s) {
  SQSharedState *ss = s->ss;
  SQString **pp = &ss->strings[s->hash & (ss->strings.size() - 1)];
  while (*pp != s) pp = &(*pp)->chain;
  *pp = s->chain;
  ss->nstrings--;
}

// ------------------------------------------------------------------ tables
static uint32_t NodesFor(uint32_t keys) {
  uint32_t n = 4;
  while (n < keys && n < (1u << 30)) n <<= 1;
  return n;
}

SQTable::SQTable(SQSharedState *s, uint32_t initial) : SQCollectable(s, OT_TABLE) {
  if (initial) AllocNodes(NodesFor(initial));
}

SQTable::~SQTable() {
  for (uint32_t i = 0; i < cap; ++i) entries[i].~Entry();
  free(entries);
  if (delegate) DecRef(delegate);
}

void SQTable::Mark(std::vector<SQCollectable *> &work) {
  for (uint32_t i = 0; i < cap; ++i) {
    MarkValue(entries[i].key, work);
    MarkValue(entries[i].val, work);
  }
  if (delegate && !delegate->mark) work.push_back(delegate);
}

void SQTable::Clear() {
  ClearAll();
  if (delegate) {
    SQTable *d = delegate;
    delegate = nullptr;
    DecRef(d);
  }
}

// Fresh nodes; the caller puts the keys back.
void SQTable::AllocNodes(uint32_t n) {
  Entry *ne = static_cast<Entry *>(malloc(sizeof(Entry) * n));
  if (!ne) throw std::bad_alloc();
  for (uint32_t i = 0; i < n; ++i) new (&ne[i]) Entry();
  entries = ne;
  cap = n;
  firstfree = (int32_t)n - 1;
  count = 0;
}

// Grows a table three-quarters full, shrinks one a quarter full (or less), else rebuilds it at
// its size when forced; the keys go back in node order.
void SQTable::Rehash(bool force) {
  uint32_t oldcap = cap;
  uint32_t size = cap < 4 ? 4 : cap;
  uint32_t n = count;
  uint32_t newcap;
  if (n >= size - size / 4) newcap = size * 2;
  else if (n <= size / 4 && size > 4) newcap = size / 2;
  else if (force) newcap = size;
  else return;
  Entry *old = entries;
  AllocNodes(newcap);
  for (uint32_t i = 0; i < oldcap; ++i) {
    if (old[i].key._type != OT_NULL) NewSlot(old[i].key, old[i].val);
    old[i].~Entry();
  }
  free(old);
}

void SQTable::NewSlot(const SQObject &key, const SQObjectPtr &val) {
  if (!cap) AllocNodes(4);
  uint32_t h = HashValue(key);
  int32_t e = Find(key, h);
  if (e >= 0) {
    entries[e].val = val;
    return;
  }
  int32_t mp = (int32_t)(h & (cap - 1));
  if (entries[mp].key._type != OT_NULL) {
    int32_t n = firstfree;
    int32_t other = (int32_t)(HashValue(entries[mp].key) & (cap - 1));
    if (other != mp) {
      // The node in the way is out of its main position: it moves to the free node.
      while (entries[other].next != mp) other = entries[other].next;
      entries[other].next = n;
      entries[n].key = std::move(entries[mp].key);
      entries[n].val = std::move(entries[mp].val);
      entries[n].next = entries[mp].next;
      entries[mp].next = -1;
    } else {
      // The new key goes to the free node, chained after its main position.
      entries[n].next = entries[mp].next;
      entries[mp].next = n;
      mp = n;
    }
  }
  entries[mp].key = key;
  for (;;) {
    const Entry &f = entries[firstfree];
    if (f.key._type == OT_NULL && f.next < 0) {
      entries[mp].val = val;
      ++count;
      return;
    }
    if (firstfree == 0) break;
    --firstfree;
  }
  // No free node is left: rehash (the key just placed goes with the others) and place it again.
  Rehash(true);
  NewSlot(key, val);
}

bool SQTable::Remove(const SQObject &key) {
  int32_t e = Find(key);
  if (e < 0) return false;
  // The node stays in its chain; the keys after it remain reachable through it.
  SQObjectPtr k = std::move(entries[e].key);
  SQObjectPtr v = std::move(entries[e].val);
  --count;
  Rehash(false);
  return true;
}

// Empties the table; as in 3.0 it keeps half its nodes (a table of four keeps four).
void SQTable::ClearAll() {
  for (uint32_t i = 0; i < cap; ++i) {
    SQObjectPtr k = std::move(entries[i].key), v = std::move(entries[i].val);
    entries[i].next = -1;
  }
  firstfree = (int32_t)cap - 1;
  count = 0;
  Rehash(false);
}

// A copy of the same size, the keys put in node order.
SQTable *SQTable::CloneTable() const {
  SQTable *t = new SQTable(ss, 0);
  if (cap) t->AllocNodes(cap);
  for (uint32_t i = 0; i < cap; ++i)
    if (entries[i].key._type != OT_NULL) t->NewSlot(entries[i].key, entries[i].val);
  if (delegate) {
    t->delegate = delegate;
    AddRef(delegate);
  }
  return t;
}

void SQArray::Mark(std::vector<SQCollectable *> &work) {
  for (const SQObjectPtr &o : values) MarkValue(o, work);
}

// ------------------------------------------------------------------ functions
int32_t SQFunctionProto::LineAt(uint32_t pc) const {
  int32_t line = lines.empty() ? 0 : lines[0].line;
  for (const SQLineInfo &li : lines) {
    if (li.pc > pc) break;
    line = li.line;
  }
  return line;
}

SQObjectPtr &SQOuter::Ref() { return open ? thread->stack[idx] : value; }

void SQOuter::Mark(std::vector<SQCollectable *> &work) {
  if (!open) MarkValue(value, work);
}

SQClosure::SQClosure(SQSharedState *s, SQFunctionProto *p) : SQCollectable(s, OT_CLOSURE), proto(p) { AddRef(p); }
SQClosure::~SQClosure() { DecRef(proto); }
void SQClosure::Mark(std::vector<SQCollectable *> &work) {
  for (const SQObjectPtr &o : outers) MarkValue(o, work);
  for (const SQObjectPtr &o : defaults) MarkValue(o, work);
  SQObject p;
  p._type = OT_FUNCPROTO;
  p._unVal.pFunctionProto = proto;
  MarkValue(p, work);
}
void SQClosure::Clear() {
  outers.clear();
  defaults.clear();
  env.Null();
  klass.Null();
}

SQClosure *NewClosure(SQSharedState *ss, SQFunctionProto *p) { return new SQClosure(ss, p); }

SQNativeClosure *NewNativeClosure(SQSharedState *ss, SQFUNCTION f, SQInteger nouters) {
  SQNativeClosure *c = new SQNativeClosure(ss, f);
  c->outers.resize((size_t)nouters);
  return c;
}

void SQNativeClosure::Mark(std::vector<SQCollectable *> &work) {
  for (const SQObjectPtr &o : outers) MarkValue(o, work);
}

void SQGenerator::Mark(std::vector<SQCollectable *> &work) {
  MarkValue(closure, work);
  for (const SQObjectPtr &o : stack) MarkValue(o, work);
}

// ------------------------------------------------------------------ classes
SQClass::SQClass(SQSharedState *s, SQClass *b) : SQCollectable(s, OT_CLASS), base(b) {
  members = b ? b->members->CloneTable() : new SQTable(s, 0);  // a base's members in its order
  AddRef(members);
  if (b) {
    AddRef(b);
    defaultvalues = b->defaultvalues;
    methods = b->methods;
    for (int i = 0; i < MT_LAST; ++i) metamethods[i] = b->metamethods[i];
    constructor = b->constructor;
    typetag = b->typetag;
    udsize = b->udsize;
    hook = b->hook;
  }
}

SQClass::~SQClass() {
  DecRef(members);
  if (base) DecRef(base);
}

void SQClass::Mark(std::vector<SQCollectable *> &work) {
  if (!members->mark) work.push_back(members);
  if (base && !base->mark) work.push_back(base);
  for (const SQClassMember &m : defaultvalues) {
    MarkValue(m.val, work);
    MarkValue(m.attrs, work);
  }
  for (const SQClassMember &m : methods) {
    MarkValue(m.val, work);
    MarkValue(m.attrs, work);
  }
  for (const SQObjectPtr &m : metamethods) MarkValue(m, work);
  MarkValue(attributes, work);
  MarkValue(constructor, work);
}

void SQClass::Clear() {
  members->ClearAll();
  defaultvalues.clear();
  methods.clear();
  for (SQObjectPtr &m : metamethods) m.Null();
  attributes.Null();
  constructor.Null();
  if (base) {
    SQClass *b = base;
    base = nullptr;
    DecRef(b);
  }
}

bool SQClass::Get(const SQObject &key, SQObjectPtr &out) const {
  int32_t e = members->Find(key);
  if (e < 0) return false;
  SQInteger d = _integer(members->entries[e].val);
  SQInteger idx = d & kMemberIndexMask;
  out = (d & kMemberField) ? defaultvalues[(size_t)idx].val : methods[(size_t)idx].val;
  // A field's default that is a weak reference reads as its object, as an instance's field does;
  // a method or static as it is.
  if ((d & kMemberField) && out._type == OT_WEAKREF) out = SQObjectPtr(_weakref(out)->obj);
  return true;
}

SQInstance::SQInstance(SQSharedState *s, SQClass *c) : SQCollectable(s, OT_INSTANCE), klass(c) {
  AddRef(c);
  for (SQClass *k = c; k; k = k->base) k->locked = true;  // its bases' fields are its own too
  values.reserve(c->defaultvalues.size());
  for (const SQClassMember &m : c->defaultvalues) values.push_back(m.val);
  if (c->udsize > 0) {
    userdata.assign((size_t)c->udsize, 0);
    up = userdata.data();
  }
}

SQInstance::~SQInstance() {
  if (hook) hook(up, klass->udsize);
  DecRef(klass);
}

void SQInstance::Mark(std::vector<SQCollectable *> &work) {
  if (!klass->mark) work.push_back(klass);
  for (const SQObjectPtr &o : values) MarkValue(o, work);
}

SQUserData::~SQUserData() {
  if (hook) hook(mem.data(), size);
  if (delegate) DecRef(delegate);
}

void SQUserData::Mark(std::vector<SQCollectable *> &work) {
  if (delegate && !delegate->mark) work.push_back(delegate);
}

void SQUserData::Clear() {
  if (delegate) {
    SQTable *d = delegate;
    delegate = nullptr;
    DecRef(d);
  }
}
