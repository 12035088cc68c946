// Debug information (stack levels, locals) and the cycle collector.
#include "vm.h"

static SQCallInfo *FrameAt(SQVM *v, SQInteger level) {
  SQInteger n = (SQInteger)v->frames.size();
  if (level < 0 || level >= n) return nullptr;
  return &v->frames[(size_t)(n - 1 - level)];
}

static uint32_t FramePc(const SQCallInfo &ci) {
  uint32_t pc = (uint32_t)(ci.ip - ci.closure->proto->code.data());
  return pc ? pc - 1 : 0;
}

bool StackInfos(SQVM *v, SQInteger level, SQStackInfos *si) {
  SQCallInfo *ci = FrameAt(v, level);
  if (!ci) return false;
  if (ci->closure) {
    SQFunctionProto *p = ci->closure->proto;
    si->funcname = p->name._type == OT_STRING ? _string(p->name)->data : "unknown";
    si->source = p->source._type == OT_STRING ? _string(p->source)->data : "unknown";
    si->line = p->LineAt(FramePc(*ci));
  } else {
    si->funcname = ci->native->name._type == OT_STRING ? _string(ci->native->name)->data : "unknown";
    si->source = "NATIVE";
    si->line = -1;
  }
  return true;
}

// The function's outer variables, in the order it took them, then the locals visible at the
// frame's current position, innermost first.
const SQChar *sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx) {
  SQCallInfo *ci = FrameAt(v, (SQInteger)level);
  if (!ci || !ci->closure) return nullptr;
  SQFunctionProto *p = ci->closure->proto;
  if (idx < ci->closure->outers.size()) {
    SQObjectPtr val = _outer(ci->closure->outers[idx])->Ref();
    v->Push(val);
    return _string(p->outers[idx].name)->data;
  }
  idx -= ci->closure->outers.size();
  uint32_t pc = FramePc(*ci);
  SQUnsignedInteger n = 0;
  for (size_t k = p->locals.size(); k-- > 0;) {
    const SQLocalVarInfo &l = p->locals[k];
    if (l.startpc > pc || l.endpc <= pc) continue;
    if (n++ == idx) {
      SQObjectPtr val = v->stack[ci->base + l.reg];
      v->Push(val);
      return _string(l.name)->data;
    }
  }
  return nullptr;
}

// ------------------------------------------------------------------ cycle collector
SQInteger CollectGarbage(SQVM *v, bool resurrect, SQObjectPtr *resurrected) {
  SQSharedState *ss = v->ss;
  std::vector<SQCollectable *> &work = ss->markstack;
  work.clear();
  for (SQCollectable *c = ss->gclist; c; c = c->gcnext) c->mark = 0;
  auto root = [&](const SQObject &o) { MarkValue(o, work); };
  root(ss->registry);
  root(ss->consttable);
  root(ss->roottable);
  for (const SQObjectPtr &o : ss->refs) root(o);
  for (const SQObjectPtr *d : {&ss->deleg_table, &ss->deleg_array, &ss->deleg_string, &ss->deleg_number,
                               &ss->deleg_closure, &ss->deleg_generator, &ss->deleg_thread, &ss->deleg_class,
                               &ss->deleg_instance, &ss->deleg_weakref, &ss->deleg_bool})
    root(*d);
  if (!ss->closing) {
    work.push_back(ss->mainthread);
    work.push_back(v);
  }
  while (!work.empty()) {
    SQCollectable *c = work.back();
    work.pop_back();
    if (c->mark) continue;
    c->mark = 1;
    c->Mark(work);
  }
  std::vector<SQCollectable *> garbage;
  for (SQCollectable *c = ss->gclist; c; c = c->gcnext)
    if (!c->mark && !(c->otype == OT_THREAD && (c == ss->mainthread))) garbage.push_back(c);
  if (resurrect) {
    SQArray *a = garbage.empty() ? nullptr : new SQArray(ss);
    SQObjectPtr ao;
    if (a) {
      ao = SQObjectPtr(a);
      for (SQCollectable *c : garbage) a->values.emplace_back(c->otype, c);
    }
    if (resurrected) *resurrected = ao;
    return (SQInteger)garbage.size();
  }
  // Newest first, each unreachable object still alive when its turn comes has its references
  // dropped, which frees whatever only it held; the count is of those objects (at least one per
  // cycle), as 3.0 counts "cycles". The extra reference keeps every object until the end.
  for (SQCollectable *c : garbage) AddRef(c);
  SQInteger cycles = 0;
  std::vector<SQCollectable *> pending, held;
  for (SQCollectable *c : garbage) {
    if (c->mark == 2) continue;
    ++cycles;
    pending.push_back(c);
    while (!pending.empty()) {
      SQCollectable *x = pending.back();
      pending.pop_back();
      if (x->mark == 2) continue;
      x->mark = 2;
      held.clear();
      x->Mark(held);
      x->Clear();
      for (SQCollectable *y : held)
        if (y->refs == 1) pending.push_back(y);  // only the extra reference is left: freed with x
    }
  }
  for (SQCollectable *c : garbage) DecRef(c);
  return cycles;
}
