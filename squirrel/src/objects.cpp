// Object life cycle: strings, tables, classes and instances, release and weak references.
#include <cstdlib>
#include <new>

#include "vm.h"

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
SQTable::SQTable(SQSharedState *s, uint32_t initial) : SQCollectable(s, OT_TABLE) {
  if (initial) Rebuild(initial);
}

SQTable::~SQTable() {
  for (uint32_t i = 0; i < used; ++i) entries[i].~Entry();
  free(entries);
  free(index);
  if (delegate) DecRef(delegate);
}

void SQTable::Mark(std::vector<SQCollectable *> &work) {
  for (uint32_t i = 0; i < used; ++i) {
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

void SQTable::Rebuild(uint32_t newcap) {
  if (newcap < 4) newcap = 4;
  Entry *ne = static_cast<Entry *>(malloc(sizeof(Entry) * newcap));
  if (!ne) throw std::bad_alloc();
  uint32_t n = 0;
  for (uint32_t i = 0; i < used; ++i) {
    if (entries[i].key._type != OT_NULL) {
      new (&ne[n]) Entry(std::move(entries[i]));
      ++n;
    }
    entries[i].~Entry();
  }
  free(entries);
  entries = ne;
  used = n;
  cap = newcap;
  uint32_t isize = 8;
  while (isize < newcap * 2) isize <<= 1;
  free(index);
  index = static_cast<int32_t *>(malloc(sizeof(int32_t) * isize));
  if (!index) throw std::bad_alloc();
  for (uint32_t i = 0; i < isize; ++i) index[i] = -1;
  mask = isize - 1;
  for (uint32_t e = 0; e < used; ++e) {
    uint32_t i = entries[e].hash & mask;
    while (index[i] >= 0) i = (i + 1) & mask;
    index[i] = (int32_t)e;
  }
}

void SQTable::NewSlot(const SQObject &key, const SQObjectPtr &val) {
  uint32_t h = HashValue(key);
  int32_t e = Find(key, h);
  if (e >= 0) {
    entries[e].val = val;
    return;
  }
  if (used >= cap) Rebuild(count + 1 > cap / 2 ? (cap ? cap * 2 : 4) : cap);
  Entry *en = new (&entries[used]) Entry();
  en->key = key;
  en->val = val;
  en->hash = h;
  uint32_t i = h & mask;
  while (index[i] >= 0) i = (i + 1) & mask;
  index[i] = (int32_t)used;
  ++used;
  ++count;
}

bool SQTable::Remove(const SQObject &key) {
  int32_t e = Find(key);
  if (e < 0) return false;
  // The index keeps pointing at the dead entry so probe chains stay intact.
  SQObjectPtr k = std::move(entries[e].key);
  SQObjectPtr v = std::move(entries[e].val);
  entries[e].hash = 0;
  --count;
  return true;
}

void SQTable::ClearAll() {
  Entry *old = entries;
  uint32_t n = used;
  entries = nullptr;
  free(index);
  index = nullptr;
  used = cap = mask = count = 0;
  for (uint32_t i = 0; i < n; ++i) old[i].~Entry();
  free(old);
}

SQTable *SQTable::CloneTable() const {
  SQTable *t = new SQTable(ss, count);
  for (uint32_t i = 0; i < used; ++i)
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
  members = new SQTable(s, 0);
  AddRef(members);
  if (b) {
    AddRef(b);
    SQTable *bm = b->members;
    for (uint32_t i = 0; i < bm->used; ++i)
      if (bm->entries[i].key._type != OT_NULL) members->NewSlot(bm->entries[i].key, bm->entries[i].val);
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
  return true;
}

SQInstance::SQInstance(SQSharedState *s, SQClass *c) : SQCollectable(s, OT_INSTANCE), klass(c) {
  AddRef(c);
  c->locked = true;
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
