// The blob library: growable byte buffers with the stream methods and byte indexing.
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "sqstdstream.h"

namespace {

const int kBlobTag = 0;
constexpr SQInteger kMaxBlob = 1 << 28;

struct Blob : SQStream {
  std::vector<unsigned char> data;
  SQInteger pos = 0;
  SQInteger Read(void *buf, SQInteger size) override {
    SQInteger n = std::min<SQInteger>(size, (SQInteger)data.size() - pos);
    if (n <= 0) return 0;
    memcpy(buf, data.data() + pos, (size_t)n);
    pos += n;
    return n;
  }
  // The bytes may be the blob's own (b.writeblob(b)): they are found again after the resize,
  // which may move them, and may overlap where they go.
  SQInteger Write(const void *buf, SQInteger size) override {
    if (size <= 0) return 0;
    if (pos + size > kMaxBlob) return 0;
    const unsigned char *src = static_cast<const unsigned char *>(buf);
    bool own = !data.empty() && std::less_equal<const unsigned char *>()(data.data(), src) &&
               std::less<const unsigned char *>()(src, data.data() + data.size());
    size_t offset = own ? (size_t)(src - data.data()) : 0;
    if ((size_t)(pos + size) > data.size()) data.resize((size_t)(pos + size));
    memmove(data.data() + pos, own ? data.data() + offset : src, (size_t)size);
    pos += size;
    return size;
  }
  bool Flush() override { return true; }
  SQInteger Tell() override { return pos; }
  SQInteger Len() override { return (SQInteger)data.size(); }
  bool Seek(SQInteger offset, int origin) override {
    SQInteger base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? pos : (SQInteger)data.size();
    SQInteger p = base + offset;
    if (p < 0 || p > (SQInteger)data.size()) return false;
    pos = p;
    return true;
  }
  bool IsValid() override { return true; }
  bool EOS() override { return pos >= (SQInteger)data.size(); }
};

SQInteger BlobRelease(SQUserPointer p, SQInteger) {
  delete static_cast<SQStream *>(static_cast<Blob *>(p));
  return 1;
}

Blob *BlobSelf(HSQUIRRELVM v, SQInteger idx = 1) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, idx, &p, (SQUserPointer)&kBlobTag)) || !p) return nullptr;
  return static_cast<Blob *>(static_cast<SQStream *>(p));
}

// The method's blob: an error when 'this' is no blob, or one without its insides (a subclass
// whose constructor did not call blob's).
#define BLOB_SELF(b, idx)                                                            \
  Blob *b = BlobSelf(v, idx);                                                        \
  if (!b) {                                                                          \
    SQUserPointer tagged = nullptr;                                                  \
    if (SQ_FAILED(sq_getinstanceup(v, idx, &tagged, (SQUserPointer)&kBlobTag)))     \
      return sq_throwerror(v, "invalid type tag");                                   \
    return sq_throwerror(v, "the blob is invalid");                                  \
  }

SQInteger blob_constructor(HSQUIRRELVM v) {
  SQInteger size = 0;
  if (sq_gettop(v) == 2) sq_getinteger(v, 2, &size);  // a size followed by more arguments is ignored
  if (size < 0) return sq_throwerror(v, "cannot create blob with negative size");
  if (size > kMaxBlob) return sq_throwerror(v, "out of memory");
  Blob *b = new Blob();
  b->data.assign((size_t)size, 0);
  return SQ_FAILED(SetInstanceObject(v, &kBlobTag, static_cast<SQStream *>(b), BlobRelease)) ? SQ_ERROR : 0;
}

// Sets the room the blob has: its length changes only when the room gets shorter than it.
// Room past the length holds nothing a script can see (writes there start from zeros).
SQInteger blob_resize(HSQUIRRELVM v) {
  BLOB_SELF(b, 1);
  SQInteger size;
  sq_getinteger(v, 2, &size);
  if (size < 0 || size > kMaxBlob) return sq_throwerror(v, "resize failed");
  if ((size_t)size < b->data.size()) b->data.resize((size_t)size);
  if (b->pos > size) b->pos = size;
  return 0;
}

template <int N>
SQInteger blob_swap(HSQUIRRELVM v) {
  BLOB_SELF(b, 1);
  for (size_t i = 0; i + N <= b->data.size(); i += N)
    for (int k = 0; k < N / 2; ++k) std::swap(b->data[i + (size_t)k], b->data[i + N - 1 - (size_t)k]);
  return 0;
}

// A float index counts by its integer part.
SQInteger blob_get(HSQUIRRELVM v) {
  BLOB_SELF(b, 1);
  SQInteger i;
  sq_getinteger(v, 2, &i);
  if (i < 0 || i >= (SQInteger)b->data.size()) return sq_throwerror(v, "index out of range");
  sq_pushinteger(v, b->data[(size_t)i]);
  return 1;
}

SQInteger blob_set(HSQUIRRELVM v) {
  BLOB_SELF(b, 1);
  SQInteger i, val;
  sq_getinteger(v, 2, &i);
  sq_getinteger(v, 3, &val);
  if (i < 0 || i >= (SQInteger)b->data.size()) return sq_throwerror(v, "index out of range");
  b->data[(size_t)i] = (unsigned char)val;
  sq_push(v, 3);
  return 1;
}

// The first index is 0 even for an empty blob, so iterating one stops with "_nexti returned an
// invalid idx", as in 3.0.
SQInteger blob_nexti(HSQUIRRELVM v) {
  BLOB_SELF(b, 1);
  if (sq_gettype(v, 2) == OT_NULL) {
    sq_pushinteger(v, 0);
    return 1;
  }
  SQInteger idx;
  if (SQ_SUCCEEDED(sq_getinteger(v, 2, &idx)) && idx + 1 < (SQInteger)b->data.size()) {
    sq_pushinteger(v, idx + 1);
    return 1;
  }
  return 0;
}

SQInteger blob_cloned(HSQUIRRELVM v) {
  BLOB_SELF(src, 2);
  Blob *b = new Blob();
  b->data = src->data;
  return SQ_FAILED(SetInstanceObject(v, &kBlobTag, static_cast<SQStream *>(b), BlobRelease)) ? SQ_ERROR : 0;
}

SQInteger blob_castf2i(HSQUIRRELVM v) {
  SQFloat f;
  sq_getfloat(v, 2, &f);
  SQInteger i;
  memcpy(&i, &f, 4);
  sq_pushinteger(v, i);
  return 1;
}
SQInteger blob_casti2f(HSQUIRRELVM v) {
  SQInteger i;
  sq_getinteger(v, 2, &i);
  SQFloat f;
  memcpy(&f, &i, 4);
  sq_pushfloat(v, f);
  return 1;
}
// The low 16 bits as a signed short, shifted up a byte and or-ed with its high byte: 3.0's
// formula, which keeps the sign's bits above the swapped pair (0x1234 gives 0x123412).
SQInteger blob_swap2(HSQUIRRELVM v) {
  SQInteger i;
  sq_getinteger(v, 2, &i);
  int16_t s = (int16_t)i;
  uint32_t r = ((uint32_t)(int32_t)s << 8) | ((uint32_t)(s >> 8) & 0xFF);
  sq_pushinteger(v, (SQInteger)(int32_t)r);
  return 1;
}
SQInteger blob_swap4(HSQUIRRELVM v) {
  SQInteger i;
  sq_getinteger(v, 2, &i);
  sq_pushinteger(v, (SQInteger)__builtin_bswap32((uint32_t)i));
  return 1;
}
SQInteger blob_swapfloat(HSQUIRRELVM v) {
  SQFloat f;
  sq_getfloat(v, 2, &f);
  uint32_t u;
  memcpy(&u, &f, 4);
  u = __builtin_bswap32(u);
  memcpy(&f, &u, 4);
  sq_pushfloat(v, f);
  return 1;
}

const SQRegFunction kBlobMethods[] = {
    {"constructor", blob_constructor, -1, "xn"}, {"resize", blob_resize, 2, "xn"},
    {"swap2", blob_swap<2>, 1, "x"},             {"swap4", blob_swap<4>, 1, "x"},
    {"_set", blob_set, 3, "xnn"},                {"_get", blob_get, 2, "xn"},
    {"_nexti", blob_nexti, 2, "x."},             {"_cloned", blob_cloned, 2, "xx"},
};

const SQRegFunction kBlobFuncs[] = {
    {"castf2i", blob_castf2i, 2, ".n"}, {"casti2f", blob_casti2f, 2, ".n"}, {"swap2", blob_swap2, 2, ".n"},
    {"swap4", blob_swap4, 2, ".n"},     {"swapfloat", blob_swapfloat, 2, ".n"},
};

}  // namespace

SQRESULT sqstd_register_bloblib(HSQUIRRELVM v) {
  // Kept in the registry where sqstd_createblob finds it even if the script replaces the global.
  RegisterStreamClass(v, "blob", "std_blob", &kBlobTag, kBlobMethods, sizeof kBlobMethods / sizeof kBlobMethods[0]);
  RegisterFunctions(v, kBlobFuncs, sizeof kBlobFuncs / sizeof kBlobFuncs[0]);
  return SQ_OK;
}

SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size) {
  SQInteger top = sq_gettop(v);
  sq_pushregistrytable(v);
  sq_pushstring(v, "std_blob", -1);
  if (SQ_SUCCEEDED(sq_rawget(v, -2))) {
    sq_remove(v, -2);
    sq_pushroottable(v);
    sq_pushinteger(v, size);
    if (SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQFalse))) {
      sq_remove(v, -2);
      Blob *b = BlobSelf(v, -1);
      if (b) return b->data.data();
    }
  }
  sq_settop(v, top);
  return nullptr;
}

SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer *ptr) {
  Blob *b = BlobSelf(v, idx);
  if (!b) return SQ_ERROR;
  *ptr = b->data.data();
  return SQ_OK;
}

SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx) {
  Blob *b = BlobSelf(v, idx);
  return b ? (SQInteger)b->data.size() : -1;
}
