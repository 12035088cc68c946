// Compiled closures written and read in a format of our own. Reading checks every instruction's
// operands against the function's registers, constants and code before the code may run.
#include <string>

#include "opcodes.h"
#include "vm.h"

namespace {

// Begins with 3.0's tag for compiled scripts, 0xFAFA, so loaders tell them from source alike.
const char kMagic[4] = {'\xFA', '\xFA', 'S', 'Q'};
const char kDamaged[] = "io error, read function failure, the origin stream could be corrupted/trucated";
constexpr uint32_t kByteOrder = 0x01020304;  // reads as 0x04030201 with the other byte order
constexpr uint32_t kVersion = 2;
// Upper bound on any count or string length read back, 16,777,216; a larger value marks the stream
// damaged instead of driving an allocation.
constexpr uint32_t kMaxCount = 1u << 24;
// The sizes the file's values were written with: character, integer, float, instruction.
const uint8_t kSizes[4] = {sizeof(SQChar), sizeof(SQInteger), sizeof(SQFloat), sizeof(SQInstr)};

// Tag byte written before each constant; the reader maps each tag back, and any other value fails
// the read.
enum ConstTag : uint8_t { C_NULL, C_INT, C_FLOAT, C_BOOL, C_STRING };

// Passes bytes to the user's write callback; after the first short write ok stays false and every
// later write is skipped, so callers check ok once at the end.
struct Writer {
  SQWRITEFUNC fn;
  SQUserPointer up;
  bool ok = true;
  void Bytes(const void *p, size_t n) {
    if (ok && fn(up, const_cast<void *>(p), (SQInteger)n) != (SQInteger)n) ok = false;
  }
  template <class T>
  void Put(T v) {
    Bytes(&v, sizeof v);
  }
  // Strings carry a 32-bit length prefix; a non-string such as a null name is written as length
  // 0xFFFFFFFF with no bytes, which Reader::Str turns back into null.
  void Str(const SQObjectPtr &s) {
    if (s._type != OT_STRING) {
      Put<uint32_t>(0xFFFFFFFF);
      return;
    }
    Put<uint32_t>((uint32_t)_string(s)->len);
    Bytes(_string(s)->data, (size_t)_string(s)->len);
  }
};

// Writes one prototype in a fixed field order that ReadProto must mirror exactly, then recurses
// into nested prototypes; returns false with err set on an unsupported constant, otherwise w.ok.
bool WriteProto(Writer &w, SQFunctionProto *p, std::string &err) {
  w.Str(p->name);
  w.Str(p->source);
  w.Put<uint16_t>(p->nparams);
  w.Put<uint16_t>(p->ndefaults);
  w.Put<uint16_t>(p->stacksize);
  w.Put<uint8_t>(p->varparams);
  // Three flags share one byte: bit 0 generator, bit 1 thiswritten, bit 2 linehooks; a generator
  // that writes this gives 1 | 2 = 3.
  w.Put<uint8_t>((uint8_t)(p->generator | p->thiswritten << 1 | p->linehooks << 2));
  w.Put<uint32_t>((uint32_t)p->consts.size());
  for (const SQObjectPtr &k : p->consts) {
    switch (k._type) {
      case OT_NULL: w.Put<uint8_t>(C_NULL); break;
      // Integers are stored as 32 bits and floats as 4-byte float, whatever sizes the header
      // records.
      case OT_INTEGER: w.Put<uint8_t>(C_INT); w.Put<int32_t>(_integer(k)); break;
      case OT_FLOAT: w.Put<uint8_t>(C_FLOAT); w.Put<float>(_float(k)); break;
      case OT_BOOL: w.Put<uint8_t>(C_BOOL); w.Put<uint8_t>((uint8_t)_integer(k)); break;
      case OT_STRING: w.Put<uint8_t>(C_STRING); w.Str(k); break;
      // Any other constant type stops the whole write, and the message names that type.
      default: err = "cannot serialize a " + std::string(TypeName(k)); return false;
    }
  }
  w.Put<uint32_t>((uint32_t)p->code.size());
  // Instructions and line entries go out as raw structs, so the reader needs the same layout; the
  // header's size table records sizeof(SQInstr) for it to compare.
  for (const SQInstr &i : p->code) w.Put(i);
  w.Put<uint32_t>((uint32_t)p->outers.size());
  for (const SQOuterVarInfo &o : p->outers) {
    w.Str(o.name);
    w.Put<uint8_t>(o.fromlocal);
    w.Put<uint16_t>(o.index);
  }
  w.Put<uint32_t>((uint32_t)p->locals.size());
  for (const SQLocalVarInfo &l : p->locals) {
    w.Str(l.name);
    w.Put<uint32_t>(l.startpc);
    w.Put<uint32_t>(l.endpc);
    w.Put<uint16_t>(l.reg);
  }
  w.Put<uint32_t>((uint32_t)p->lines.size());
  for (const SQLineInfo &l : p->lines) w.Put(l);
  w.Put<uint32_t>((uint32_t)p->paramnames.size());
  for (const SQObjectPtr &n : p->paramnames) w.Str(n);
  w.Put<uint32_t>((uint32_t)p->protos.size());
  for (const SQObjectPtr &c : p->protos)
    if (!WriteProto(w, _funcproto(c), err)) return false;
  return w.ok;
}

// Mirror of Writer over the read callback; after the first short read ok stays false and every
// later read yields zeroed bytes, so parsing can continue and check ok once.
struct Reader {
  SQREADFUNC fn;
  SQUserPointer up;
  SQSharedState *ss;
  bool ok = true;
  void Bytes(void *p, size_t n) {
    if (ok && fn(up, p, (SQInteger)n) != (SQInteger)n) ok = false;
    // Zeroing keeps Get from returning uninitialized memory after a failure.
    if (!ok) memset(p, 0, n);
  }
  template <class T>
  T Get() {
    T v;
    Bytes(&v, sizeof v);
    return v;
  }
  // Returns 0 once the stream has failed or the count exceeds kMaxCount, so loops driven by it
  // stop at once.
  uint32_t Count() {
    uint32_t n = Get<uint32_t>();
    if (n > kMaxCount) ok = false;
    return ok ? n : 0;
  }
  SQObjectPtr Str() {
    uint32_t n = Get<uint32_t>();
    // 0xFFFFFFFF is the null marker written by Writer::Str.
    if (n == 0xFFFFFFFF || !ok) return SQObjectPtr();
    if (n > kMaxCount) {
      ok = false;
      return SQObjectPtr();
    }
    // Read in pieces: a length that lies costs no more memory than the bytes really there.
    std::string s;
    for (uint32_t done = 0; done < n && ok;) {
      // Each piece is at most 65536 bytes; n = 150000 reads 65536, 65536, then 18928.
      uint32_t piece = n - done < 65536 ? n - done : 65536;
      s.resize(done + piece);
      Bytes(s.data() + done, piece);
      done += piece;
    }
    return ok ? MakeString(ss, s.data(), (SQInteger)n) : SQObjectPtr();
  }
};

// Checks one function's code; parent is the enclosing function (for outer descriptors).
bool Verify(const SQFunctionProto *p, const SQFunctionProto *parent) {
  // Every operand below is checked against these three limits: stack size, constant count and code
  // length.
  const uint32_t ss = p->stacksize, nk = (uint32_t)p->consts.size(), ncode = (uint32_t)p->code.size();
  // The stack must hold all parameters plus the varargs slot and stay at most 0xFFF8; at least one
  // parameter is required, and non-empty code keeps the code[ncode - 1] read below in range.
  if (ss < p->nparams + (p->varparams ? 1u : 0u) || ss > 0xFFF8 || p->nparams < 1 || ncode == 0) return false;
  // Defaults must be fewer than parameters; nparams 3 allows at most 2.
  if (p->ndefaults >= p->nparams) return false;
  for (const SQOuterVarInfo &o : p->outers) {
    if (!parent) return false;
    // An outer names either a stack slot of the parent or one of the parent's own outers; a
    // function with no parent may have none.
    if (o.fromlocal ? o.index >= parent->stacksize : o.index >= parent->outers.size()) return false;
  }
  for (const SQLocalVarInfo &l : p->locals)
    if (l.reg >= ss || l.name._type != OT_STRING) return false;
  if ((p->name._type != OT_STRING && p->name._type != OT_NULL) || p->source._type != OT_STRING) return false;
  // R checks a register; RK uses bit 1 of k for b and bit 2 for c to choose a constant index over
  // a register; KS needs a string constant; J checks a target relative to the next instruction.
  auto R = [&](uint32_t r) { return r < ss; };
  auto RK = [&](const SQInstr &i, uint32_t v, int bit) { return (i.k & bit) ? v < nk : v < ss; };
  auto KS = [&](uint32_t k) { return k < nk && p->consts[k]._type == OT_STRING; };
  auto J = [&](uint32_t pc, int32_t off) {
    // pc 5 with off -6 lands on 0 and passes; off -7 gives -1 and fails.
    int64_t t = (int64_t)pc + 1 + off;
    return t >= 0 && t < (int64_t)ncode;
  };
  SQOpcode last = (SQOpcode)p->code[ncode - 1].op;
  // The last instruction must leave the function, so execution cannot run past the end of code.
  if (last != OP_RETURN && last != OP_JMP && last != OP_THROW) return false;
  for (uint32_t pc = 0; pc < ncode; ++pc) {
    const SQInstr &i = p->code[pc];
    bool ok;
    switch (i.op) {
      case OP_LOADK: ok = R(i.a) && i.bx < nk; break;
      case OP_LOADINT: case OP_LOADFLOAT: case OP_LOADBOOL: case OP_LOADROOT: case OP_LOADCONSTS:
      case OP_NEWTABLE: case OP_NEWARRAY: case OP_BASE: case OP_THROW:
        ok = R(i.a);
        break;
      // b registers from a are cleared, so a + b may equal ss but not exceed it; ss 10, a 8, b 2
      // passes.
      case OP_LOADNULL: ok = (uint32_t)i.a + i.b <= ss; break;
      case OP_MOVE: case OP_UNM: case OP_BNOT: case OP_NOT: case OP_INC: case OP_PINC: case OP_TYPEOF: case OP_CLONE:
      case OP_RESUME:
        ok = R(i.a) && R(i.b);
        break;
      case OP_GETOUTER: ok = R(i.a) && i.b < p->outers.size(); break;
      case OP_SETOUTER: ok = i.a < p->outers.size() && RK(i, i.b, 1); break;
      case OP_GETENV: case OP_SETENV: case OP_NEWSLOTENV: ok = R(i.a) && KS(i.b); break;
      case OP_GET: case OP_DELETE: ok = R(i.a) && R(i.b) && RK(i, i.c, 2); break;
      case OP_SET: ok = R(i.a) && RK(i, i.b, 1) && RK(i, i.c, 2); break;
      case OP_NEWSLOT:
        ok = R(i.a) && RK(i, i.b, 1) && RK(i, i.c, 2);
        // With bit 8 of k set, the next instruction must exist and its a must be a register.
        if (ok && (i.k & 8)) ok = pc + 1 < ncode && R(p->code[pc + 1].a);
        break;
      case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: case OP_BAND: case OP_BOR: case OP_BXOR:
      case OP_SHL: case OP_SHR: case OP_USHR: case OP_EQ: case OP_NE: case OP_LT: case OP_LE: case OP_GT:
      case OP_GE: case OP_CMP3: case OP_INSTANCEOF: case OP_IN:
        ok = R(i.a) && RK(i, i.b, 1) && RK(i, i.c, 2);
        break;
      case OP_JMP: ok = J(pc, i.sbx); break;
      case OP_JZ: case OP_JNZ: case OP_PUSHTRAP: ok = R(i.a) && J(pc, i.sbx); break;
      case OP_JCMP:
        // The comparison kind in the low byte of a is at most CMP_GE, and a JMP with an in-range
        // target must follow.
        ok = (i.a & 0xFF) <= CMP_GE && RK(i, i.b, 1) && RK(i, i.c, 2) && pc + 1 < ncode &&
             p->code[pc + 1].op == OP_JMP && J(pc + 1, p->code[pc + 1].sbx);
        break;
      // b must be at least 1 and registers a through a + b must lie below ss, with an instruction
      // after the call.
      case OP_CALL: case OP_TAILCALL: ok = i.b >= 1 && (uint32_t)i.a + i.b < ss && pc + 1 < ncode; break;
      // a is checked only when b is nonzero.
      case OP_RETURN: case OP_YIELD: ok = !i.b || R(i.a); break;
      case OP_CLOSURE:
        ok = R(i.a) && i.b < p->protos.size() &&
             (uint32_t)i.c + _funcproto(p->protos[i.b])->ndefaults <= ss;
        break;
      case OP_CLOSE: ok = i.a <= ss; break;
      case OP_APPEND: ok = R(i.a) && RK(i, i.b, 1); break;
      // 0xFFFF in b or c stands for no register and is accepted.
      case OP_NEWCLASS: ok = R(i.a) && (i.b == 0xFFFF || R(i.b)) && (i.c == 0xFFFF || R(i.c)); break;
      case OP_POPTRAP: case OP_LINE: ok = true; break;
      case OP_FORINC:
        ok = R(i.a) && RK(i, i.b, 1) && (i.c & 0xFF) <= CMP_GE && pc + 1 < ncode && p->code[pc + 1].op == OP_JMP &&
             J(pc + 1, p->code[pc + 1].sbx);
        break;
      // Registers a through a + 3 must exist, and a nonzero k names register k - 1.
      case OP_FOREACH: ok = (uint32_t)i.a + 3 < ss && (i.k == 0 || (uint32_t)i.k - 1 < ss) && J(pc, i.sbx); break;
      // Any opcode not listed is rejected.
      default: ok = false; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Reads one prototype in WriteProto's order, recursing into children with this function as parent;
// depth over 200 fails so nesting cannot exhaust the native stack. Returns a prototype holding one
// reference for the caller, or nullptr on any read or check failure.
SQFunctionProto *ReadProto(Reader &r, const SQFunctionProto *parent, int depth) {
  if (depth > 200) return nullptr;
  SQFunctionProto *p = new SQFunctionProto();
  // keep owns the new prototype, so every early nullptr return below frees it.
  SQObjectPtr keep(p);
  p->name = r.Str();
  p->source = r.Str();
  p->nparams = r.Get<uint16_t>();
  p->ndefaults = r.Get<uint16_t>();
  p->stacksize = r.Get<uint16_t>();
  p->varparams = r.Get<uint8_t>() != 0;
  uint8_t kind = r.Get<uint8_t>();
  p->generator = (kind & 1) != 0;
  p->thiswritten = (kind & 2) != 0;
  p->linehooks = (kind & 4) != 0;
  for (uint32_t n = r.Count(); n > 0 && r.ok; --n) {
    switch (r.Get<uint8_t>()) {
      case C_NULL: p->consts.emplace_back(); break;
      case C_INT: p->consts.push_back(SQObjectPtr::Int(r.Get<int32_t>())); break;
      case C_FLOAT: p->consts.push_back(SQObjectPtr::Float(r.Get<float>())); break;
      case C_BOOL: p->consts.push_back(SQObjectPtr::Bool(r.Get<uint8_t>() != 0)); break;
      case C_STRING: {
        SQObjectPtr s = r.Str();
        // A string tag followed by the null marker fails the read.
        if (s._type != OT_STRING) r.ok = false;
        p->consts.push_back(s);
        break;
      }
      default: r.ok = false;
    }
  }
  for (uint32_t n = r.Count(); n > 0 && r.ok; --n) p->code.push_back(r.Get<SQInstr>());
  for (uint32_t n = r.Count(); n > 0 && r.ok; --n) {
    SQOuterVarInfo o;
    o.name = r.Str();
    o.fromlocal = r.Get<uint8_t>() != 0;
    o.index = r.Get<uint16_t>();
    p->outers.push_back(o);
  }
  for (uint32_t n = r.Count(); n > 0 && r.ok; --n) {
    SQLocalVarInfo l;
    l.name = r.Str();
    l.startpc = r.Get<uint32_t>();
    l.endpc = r.Get<uint32_t>();
    l.reg = r.Get<uint16_t>();
    p->locals.push_back(l);
  }
  for (uint32_t n = r.Count(); n > 0 && r.ok; --n) p->lines.push_back(r.Get<SQLineInfo>());
  for (uint32_t n = r.Count(); n > 0 && r.ok; --n) p->paramnames.push_back(r.Str());
  uint32_t nprotos = r.Count();
  for (uint32_t n = 0; n < nprotos && r.ok; ++n) {
    // The child runs Verify inside this call against p's stacksize and outers, which are already
    // read.
    SQFunctionProto *child = ReadProto(r, p, depth + 1);
    if (!child) {
      r.ok = false;
      break;
    }
    p->protos.push_back(SQObjectPtr(child));
    // The SQObjectPtr in protos took its own reference, so the one handed back by ReadProto is
    // dropped.
    DecRef(child);
  }
  if (!r.ok || !Verify(p, parent)) return nullptr;
  // Children's outer descriptors are checked against this function now that it is complete.
  for (const SQObjectPtr &c : p->protos)
    if (!Verify(_funcproto(c), p)) return nullptr;
  AddRef(p);  // survives 'keep'; the caller takes this reference
  return p;
}

}  // namespace

// Serializes the closure on top of the stack without popping it: magic, byte-order mark, version
// and size table, then the prototype tree, then TAIL.
SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC writef, SQUserPointer up) {
  SQObjectPtr &o = v->StackAt(-1);
  if (o._type != OT_CLOSURE) {
    std::string msg = std::string("wrong argument type, expected 'function' got '") + TypeName(o) + "'";
    return sq_throwerror(v, msg.c_str());
  }
  SQClosure *c = _closure(o);
  // Only the prototype is written, so closures with bound outers are refused.
  if (!c->outers.empty()) return sq_throwerror(v, "a closure with free valiables bound it cannot be serialized");
  Writer w{writef, up};
  w.Bytes(kMagic, 4);
  w.Put<uint32_t>(kByteOrder);
  w.Put<uint32_t>(kVersion);
  w.Bytes(kSizes, sizeof kSizes);
  std::string err;
  // An empty err means the write callback failed rather than a constant being unsupported.
  if (!WriteProto(w, c->proto, err)) return sq_throwerror(v, err.empty() ? "io error" : err.c_str());
  w.Bytes("TAIL", 4);
  return w.ok ? SQ_OK : sq_throwerror(v, "io error");
}

// Checks the header fields in the order they were written so each mismatch gets its own message;
// on success pushes one new closure.
SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC readf, SQUserPointer up) {
  Reader r{readf, up, v->ss};
  char magic[4];
  r.Bytes(magic, 4);
  if (!r.ok) return sq_throwerror(v, kDamaged);
  if (memcmp(magic, kMagic, 4) != 0) return sq_throwerror(v, "the data is not a compiled closure");
  uint32_t order = r.Get<uint32_t>();
  // A byte-swapped mark means the data came from a writer with the other byte order.
  if (order == __builtin_bswap32(kByteOrder)) return sq_throwerror(v, "the compiled closure has the other byte order");
  if (order != kByteOrder) return sq_throwerror(v, "the data is not a compiled closure");
  if (r.Get<uint32_t>() != kVersion) return sq_throwerror(v, "unsupported compiled closure version");
  uint8_t sizes[sizeof kSizes];
  r.Bytes(sizes, sizeof sizes);
  if (!r.ok || memcmp(sizes, kSizes, sizeof kSizes) != 0)
    return sq_throwerror(v, "the compiled closure was written with other value sizes");
  // The top level is read with no parent, so any outer descriptor in it fails Verify.
  SQFunctionProto *p = ReadProto(r, nullptr, 0);
  if (!p) return sq_throwerror(v, kDamaged);
  // po takes over the caller's reference, so p is freed on every later return.
  SQObjectPtr po(p);
  DecRef(p);
  char tail[4];
  r.Bytes(tail, 4);
  if (!r.ok || memcmp(tail, "TAIL", 4) != 0) return sq_throwerror(v, kDamaged);
  if (!p->outers.empty()) return sq_throwerror(v, kDamaged);
  SQClosure *c = NewClosure(v->ss, p);
  v->Push(SQObjectPtr(c));
  // Default values belong to the closure that was written, not to its code: the new closure's
  // parameters default to null.
  c->defaults.resize(p->ndefaults);
  return SQ_OK;
}
