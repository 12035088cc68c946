/*
 * Binds the SQStream interface to the script methods shared by every stream class. GetStream and
 * the SELF macro recover the native SQStream from an instance tagged kStreamTag, and turn away one
 * whose IsValid is false. Each stream_ function then reads its arguments from the VM stack, calls
 * one virtual member and either pushes the result or raises an error. PushStreamBase builds the
 * base class holding those methods once per VM and caches it in the registry under "std_stream".
 * MakeStreamClass derives a concrete class from that base with its own tag, _typeof and extra
 * methods, and RegisterStreamClass puts both the base and the derived class into the table on top
 * of the stack and into the registry.
 */
#include "sqstdstream.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// Only the address of this constant is used, as the type tag compared by sq_getinstanceup, so its
// value 0 is never read.
const int kStreamTag = 0;

// Returns null instead of raising an error, so a C caller can test the argument itself: a wrong
// tag, no native object and a stream whose IsValid is false all give null.
SQStream *GetStream(HSQUIRRELVM v, SQInteger idx) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, idx, &p, (SQUserPointer)&kStreamTag)) || !p) return nullptr;
  SQStream *s = static_cast<SQStream *>(p);
  return s->IsValid() ? s : nullptr;
}

namespace {

// The method's stream: an error when 'this' is no stream, or one without its insides (a bare
// stream() or a closed file).
#define SELF()                                                                        \
  SQUserPointer selfp = nullptr;                                                      \
  if (SQ_FAILED(sq_getinstanceup(v, 1, &selfp, (SQUserPointer)&kStreamTag)))          \
    return sq_throwerror(v, "invalid type tag");                                      \
  SQStream *self = static_cast<SQStream *>(selfp);                                    \
  if (!self || !self->IsValid()) return sq_throwerror(v, "the stream is invalid");

// Reads into a new blob at most size bytes, clamped to [0, Len()]; Len is the whole length, not
// what remains after Tell.
SQInteger stream_readblob(HSQUIRRELVM v) {
  SELF();
  SQInteger size;
  sq_getinteger(v, 2, &size);
  // Example: size 100 on a 10-byte stream becomes 10, and a negative size becomes 0, which skips
  // Read and ends in the error below.
  size = std::max<SQInteger>(0, std::min(size, self->Len()));
  std::vector<char> buf((size_t)size);
  SQInteger got = size > 0 ? self->Read(buf.data(), size) : 0;
  // A count of zero or less from Read and a size clamped to 0 both raise this one error.
  if (got <= 0) return sq_throwerror(v, "no data left to read");
  // The blob is sized by got rather than size, so a short read near the end gives a blob holding
  // only the bytes that arrived.
  SQUserPointer dst = sqstd_createblob(v, got);
  memcpy(dst, buf.data(), (size_t)got);
  return 1;
}

// Copies raw bytes in host byte order; true only when every byte arrived, so a 4-byte read that
// gets 3 counts as a failure.
template <class T>
bool ReadValue(SQStream *s, T &out) {
  return s->Read(&out, sizeof out) == (SQInteger)sizeof out;
}

// Argument 2 is a character code such as 'i'; the code picks how many bytes are read and whether
// they are signed.
SQInteger stream_readn(HSQUIRRELVM v) {
  SELF();
  SQInteger kind;
  sq_getinteger(v, 2, &kind);
  bool ok;
  switch (kind) {
    // 'l' and 'i' both read 32 bits; 'w' and 'b' are unsigned, so the bits 0xFFFF read with 'w'
    // give 65535 and read with 's' give -1.
    case 'l': case 'i': { int32_t x; ok = ReadValue(self, x); sq_pushinteger(v, x); break; }
    case 's': { int16_t x; ok = ReadValue(self, x); sq_pushinteger(v, x); break; }
    case 'w': { uint16_t x; ok = ReadValue(self, x); sq_pushinteger(v, x); break; }
    case 'c': { int8_t x; ok = ReadValue(self, x); sq_pushinteger(v, x); break; }
    case 'b': { uint8_t x; ok = ReadValue(self, x); sq_pushinteger(v, x); break; }
    case 'f': { float x; ok = ReadValue(self, x); sq_pushfloat(v, x); break; }
    case 'd': { double x; ok = ReadValue(self, x); sq_pushfloat(v, (SQFloat)x); break; }
    // The code is checked before anything is read, so an unknown code consumes no bytes.
    default: return sq_throwerror(v, "invalid format");
  }
  if (!ok) return sq_throwerror(v, "io error");
  return 1;
}

// Writes the whole blob and returns its size; a partial write raises an error instead of returning
// a count.
SQInteger stream_writeblob(HSQUIRRELVM v) {
  SELF();
  SQUserPointer data;
  if (SQ_FAILED(sqstd_getblob(v, 2, &data))) return sq_throwerror(v, "invalid parameter");
  SQInteger size = sqstd_getblobsize(v, 2);
  if (self->Write(data, size) != size) return sq_throwerror(v, "io error");
  sq_pushinteger(v, size);
  return 1;
}

// Copies raw bytes in host byte order; the count that Write returns is dropped.
template <class T>
void WriteValue(SQStream *s, T value) {
  s->Write(&value, sizeof value);
}

// What the write did is not looked at: a number written to a file open for reading only is
// dropped without an error, as in 3.0 (writeblob does report it).
SQInteger stream_writen(HSQUIRRELVM v) {
  SELF();
  SQInteger kind, i = 0;
  SQFloat f = 0;
  // Argument 3 is the format code and argument 2 the value, the reverse of readn's single
  // argument.
  sq_getinteger(v, 3, &kind);
  // The value is read both as an integer and as a float, so an integer or a float argument works
  // with every code.
  sq_getinteger(v, 2, &i);
  sq_getfloat(v, 2, &f);
  switch (kind) {
    // The narrowing casts keep the low bits: 300 written with 'b' stores 44, and -1 written with
    // 'w' stores 0xFFFF.
    case 'l': case 'i': WriteValue(self, (int32_t)i); break;
    case 's': WriteValue(self, (int16_t)i); break;
    case 'w': WriteValue(self, (uint16_t)i); break;
    case 'c': WriteValue(self, (int8_t)i); break;
    case 'b': WriteValue(self, (uint8_t)i); break;
    case 'f': WriteValue(self, f); break;
    case 'd': WriteValue(self, (double)f); break;
    default: return sq_throwerror(v, "invalid format");
  }
  // Nothing is returned to the script.
  return 0;
}

SQInteger stream_seek(HSQUIRRELVM v) {
  SELF();
  // origin defaults to 'b' (from the beginning) when the script passes only the offset.
  SQInteger offset, origin = 'b';
  sq_getinteger(v, 2, &offset);
  if (sq_gettop(v) > 2) sq_getinteger(v, 3, &origin);
  int o;
  switch (origin) {
    case 'b': o = SEEK_SET; break;
    case 'c': o = SEEK_CUR; break;
    case 'e': o = SEEK_END; break;
    default: return sq_throwerror(v, "invalid origin");
  }
  // A position out of the stream is a failure the script tests for, as with fseek: 0 or -1.
  sq_pushinteger(v, self->Seek(offset, o) ? 0 : -1);
  return 1;
}

SQInteger stream_tell(HSQUIRRELVM v) {
  SELF();
  sq_pushinteger(v, self->Tell());
  return 1;
}
SQInteger stream_len(HSQUIRRELVM v) {
  SELF();
  sq_pushinteger(v, self->Len());
  return 1;
}
// Pushes 1 on success and returns nothing on failure, so the script sees either 1 or null; eos
// below works the same way.
SQInteger stream_flush(HSQUIRRELVM v) {
  SELF();
  if (!self->Flush()) return 0;
  sq_pushinteger(v, 1);
  return 1;
}
SQInteger stream_eos(HSQUIRRELVM v) {
  SELF();
  if (!self->EOS()) return 0;
  sq_pushinteger(v, 1);
  return 1;
}

// nparamscheck counts 'this': a positive number demands exactly that many arguments and a negative
// one at least its absolute value, so seek takes one or two numbers while writen needs exactly
// two.
const SQRegFunction kStreamMethods[] = {
    {"readblob", stream_readblob, 2, "xn"}, {"readn", stream_readn, 2, "xn"},
    {"writeblob", stream_writeblob, -2, "xx"}, {"writen", stream_writen, 3, "xnn"},
    {"seek", stream_seek, -2, "xnn"},       {"tell", stream_tell, 1, "x"},
    {"len", stream_len, 1, "x"},            {"eos", stream_eos, 1, "x"},
    {"flush", stream_flush, 1, "x"},
};

}  // namespace

namespace {

// Pushes the stream base class, made once per VM and kept in the registry.
void PushStreamBase(HSQUIRRELVM v) {
  // The registry is pushed first and stays under the class, so sq_remove at the end takes it out
  // from under whichever class is on top.
  sq_pushregistrytable(v);
  sq_pushstring(v, "std_stream", -1);
  // On a hit the cached class replaces the key on top; on a miss the class is built below and
  // cached.
  if (SQ_FAILED(sq_rawget(v, -2))) {
    // SQFalse means the base class has no base of its own.
    sq_newclass(v, SQFalse);
    sq_settypetag(v, -1, (SQUserPointer)&kStreamTag);
    // The shared methods are left without names, as in 3.0 (getinfos().name is null).
    for (const SQRegFunction &f : kStreamMethods) {
      sq_pushstring(v, f.name, -1);
      sq_newclosure(v, f.f, 0);
      sq_setparamscheck(v, f.nparamscheck, f.typemask);
      // Each newslot pops the name and the closure, which leaves the class at -1 and the registry
      // at -2 for the next round.
      sq_newslot(v, -3, SQFalse);
    }
    // The key and a second reference to the class are pushed, so the rawset into the registry at
    // -4 consumes those two and leaves the class on top.
    sq_pushstring(v, "std_stream", -1);
    sq_push(v, -2);
    sq_rawset(v, -4);
  }
  sq_remove(v, -2);  // the registry
}

}  // namespace

// Stack effect: pushes exactly one class.
void MakeStreamClass(HSQUIRRELVM v, const char *name, const void *tag, const SQRegFunction *methods, size_t n) {
  PushStreamBase(v);
  // SQTrue makes the new class derive from the base on top of the stack, which it pops, so only
  // the new class remains.
  sq_newclass(v, SQTrue);
  sq_settypetag(v, -1, (SQUserPointer)tag);
  sq_pushstring(v, "_typeof", -1);
  sq_pushstring(v, name, -1);
  // The name pushed above becomes the closure's one free variable and is popped into it; every
  // instance thus reports this class's own name.
  sq_newclosure(v, [](HSQUIRRELVM vm) -> SQInteger {
    sq_push(vm, -1);  // the free variable: the type name
    return 1;
  }, 1);
  // Stores _typeof in the new class and pops its key and closure.
  sq_newslot(v, -3, SQFalse);
  RegisterFunctions(v, methods, n);
}

// Stack trace, starting from table T on top: "stream" and the base go into T, then name and the
// class C are pushed; the registry and registrykey are pushed with a copy of C, and the rawset
// stores C in the registry; popping the registry leaves T, name, C for the final newslot.
void RegisterStreamClass(HSQUIRRELVM v, const char *name, const char *registrykey, const void *tag,
                         const SQRegFunction *methods, size_t n) {
  // The base class is a global too, as "stream".
  sq_pushstring(v, "stream", -1);
  // MakeStreamClass calls PushStreamBase again; because the class is cached in the registry, both
  // calls yield the same class.
  PushStreamBase(v);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, name, -1);
  MakeStreamClass(v, name, tag, methods, n);
  sq_pushregistrytable(v);
  sq_pushstring(v, registrykey, -1);
  // The copy goes into the registry, and the original stays for the newslot into T.
  sq_push(v, -3);
  sq_rawset(v, -3);
  sq_pop(v, 1);
  sq_newslot(v, -3, SQFalse);
}
