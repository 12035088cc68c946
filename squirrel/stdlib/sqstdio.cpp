// The io library: the file class, the standard streams and loading scripts from files.
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "sqstdstream.h"

namespace {

// Only this constant's address matters. It is the type tag that file instances are created with
// and checked against, so FileSelf and file_close reject instances that carry another tag, such as
// blobs.
const int kFileTag = 0;
// Registry key under which sqstd_setfileopenhook stores the hook as a user pointer and OpenFile
// looks it up.
const char kHookKey[] = "std_fileopenhook";

struct File : SQStream {
  FILE *f = nullptr;
  // True when the File closes f itself. It is set for files opened from a path, and taken from the
  // constructor's third argument when a FILE* is passed in.
  bool own = false;
  ~File() override { Close(); }
  // Only a file it opened itself is closed; a standard stream stays usable.
  void Close() {
    if (f && own) {
      fclose(f);
      f = nullptr;
    }
  }
  SQInteger Read(void *buf, SQInteger size) override { return (SQInteger)fread(buf, 1, (size_t)size, f); }
  SQInteger Write(const void *buf, SQInteger size) override { return (SQInteger)fwrite(buf, 1, (size_t)size, f); }
  bool Flush() override { return fflush(f) == 0; }
  SQInteger Tell() override { return (SQInteger)ftell(f); }
  // Seeks to the end and then back to the saved position, so the read/write position is the same
  // afterwards.
  SQInteger Len() override {
    long pos = ftell(f);
    fseek(f, 0, SEEK_END);
    long len = ftell(f);
    fseek(f, pos, SEEK_SET);
    return (SQInteger)len;
  }
  bool Seek(SQInteger offset, int origin) override { return fseek(f, offset, origin) == 0; }
  bool IsValid() override { return f != nullptr; }
  // At the end once the pointer reaches the length, before any read has failed there.
  bool EOS() override {
    if (feof(f)) return true;
    long pos = ftell(f);
    // The pos >= 0 test keeps an ftell failure (-1) from counting as the end.
    return pos >= 0 && pos >= (long)Len();
  }
};

// Deletes through the SQStream base, the pointer type SetInstanceObject was given; the File
// destructor then closes the FILE if it owns it.
SQInteger FileRelease(SQUserPointer p, SQInteger) {
  delete static_cast<SQStream *>(p);
  return 1;
}

// Null both for a value without the file tag and for a file instance that has no File attached.
File *FileSelf(HSQUIRRELVM v, SQInteger idx = 1) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, idx, &p, (SQUserPointer)&kFileTag)) || !p) return nullptr;
  return static_cast<File *>(static_cast<SQStream *>(p));
}

// Opens a file through the host's hook when one is set.
FILE *OpenFile(HSQUIRRELVM v, const char *path, const char *mode) {
  SQFILEOPENHOOK hook = nullptr;
  sq_pushregistrytable(v);
  sq_pushstring(v, kHookKey, -1);
  if (SQ_SUCCEEDED(sq_rawget(v, -2))) {
    SQUserPointer p = nullptr;
    sq_getuserpointer(v, -1, &p);
    hook = reinterpret_cast<SQFILEOPENHOOK>(p);
    sq_pop(v, 1);
  }
  sq_pop(v, 1);
  if (hook) return static_cast<FILE *>(hook(path, mode));
  return fopen(path, mode);
}

// Accepts r, w or a first, then at most two of b, + and t. For example "rb+" passes, "rwb" fails
// on the w, and "r+bt" fails the length check.
bool ValidMode(const char *m) {
  if (!*m || !strchr("rwa", m[0])) return false;
  for (const char *p = m + 1; *p; ++p)
    if (!strchr("b+t", *p)) return false;
  return strlen(m) <= 3;
}

// file(path, mode) from scripts; sqstd_createfile passes a FILE* and whether the file owns it.
SQInteger file_constructor(HSQUIRRELVM v) {
  // Allocated before the arguments are checked, so each failing branch deletes it before throwing.
  File *file = new File();
  if (sq_gettype(v, 2) == OT_STRING && sq_gettype(v, 3) == OT_STRING) {
    const SQChar *path, *mode;
    sq_getstring(v, 2, &path);
    sq_getstring(v, 3, &mode);
    // A mode ValidMode rejects never reaches fopen or the hook; it raises the same error as a
    // failed open.
    file->f = ValidMode(mode) ? OpenFile(v, path, mode) : nullptr;
    file->own = true;
    if (!file->f) {
      delete file;
      return sq_throwerror(v, "cannot open file");
    }
  } else if (sq_gettype(v, 2) == OT_USERPOINTER) {
    SQUserPointer p = nullptr;
    sq_getuserpointer(v, 2, &p);
    file->f = static_cast<FILE *>(p);
    SQBool own = SQFalse;
    sq_getbool(v, 3, &own);
    file->own = own != 0;
  } else {
    delete file;
    return sq_throwerror(v, "wrong parameter");
  }
  return SQ_FAILED(SetInstanceObject(v, &kFileTag, static_cast<SQStream *>(file), FileRelease)) ? SQ_ERROR : 0;
}

SQInteger file_close(HSQUIRRELVM v) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 1, &p, (SQUserPointer)&kFileTag))) return sq_throwerror(v, "invalid type tag");
  // Close nulls f only for an owned file, so afterwards IsValid is false and a second close does
  // nothing.
  if (p) static_cast<File *>(static_cast<SQStream *>(p))->Close();  // a file never opened: nothing to do
  return 0;
}

const SQRegFunction kFileMethods[] = {
    {"constructor", file_constructor, 3, "x"},
    {"close", file_close, 1, "x"},
};

// Reads a whole file through the hook.
bool ReadAll(HSQUIRRELVM v, const char *path, std::string &out) {
  // Binary mode keeps the bytes unchanged for sqstd_loadfile's marker checks.
  FILE *f = OpenFile(v, path, "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return true;
}

// Lets sq_readclosure read from an in-memory copy. pos never exceeds data->size(), so the
// subtraction in ReadFromString cannot wrap.
struct ReadCursor {
  const std::string *data;
  size_t pos;
};
SQInteger ReadFromString(SQUserPointer up, SQUserPointer buf, SQInteger size) {
  ReadCursor *c = static_cast<ReadCursor *>(up);
  size_t n = std::min((size_t)size, c->data->size() - c->pos);
  memcpy(buf, c->data->data() + c->pos, n);
  c->pos += n;
  return (SQInteger)n;
}

// Appends each chunk sq_writeclosure hands over and reports the full size as written.
SQInteger WriteToString(SQUserPointer up, SQUserPointer buf, SQInteger size) {
  static_cast<std::string *>(up)->append(static_cast<const char *>(buf), (size_t)size);
  return size;
}

SQInteger io_loadfile(HSQUIRRELVM v) {
  const SQChar *path;
  sq_getstring(v, 2, &path);
  SQBool raise = SQFalse;
  // The optional bool decides whether compile errors go to the compiler error handler; without it
  // they do not.
  if (sq_gettop(v) > 2) sq_getbool(v, 3, &raise);
  if (SQ_FAILED(sqstd_loadfile(v, path, raise))) return SQ_ERROR;
  return 1;
}

SQInteger io_dofile(HSQUIRRELVM v) {
  const SQChar *path;
  sq_getstring(v, 2, &path);
  SQBool raise = SQFalse;
  if (sq_gettop(v) > 2) sq_getbool(v, 3, &raise);
  // sqstd_dofile expects 'this' pushed before it loads; the caller's own 'this' is reused here.
  sq_push(v, 1);  // 'this' of the script
  if (SQ_FAILED(sqstd_dofile(v, path, SQTrue, raise))) return SQ_ERROR;
  return 1;
}

SQInteger io_writeclosuretofile(HSQUIRRELVM v) {
  const SQChar *path;
  sq_getstring(v, 2, &path);
  // sq_writeclosure works on the value on top, so the closure argument is copied there.
  sq_push(v, 3);
  return SQ_FAILED(sqstd_writeclosuretofile(v, path)) ? SQ_ERROR : 1;  // gives the closure back
}

// Negative counts are minimums that include 'this': dofile and loadfile need a path, and the bool
// is optional.
const SQRegFunction kIoFuncs[] = {
    {"dofile", io_dofile, -2, ".sb"},
    {"loadfile", io_loadfile, -2, ".sb"},
    {"writeclosuretofile", io_writeclosuretofile, 3, ".sc"},
};

// Fetches the class from the registry rather than the root table, so replacing the global file
// does not affect sqstd_createfile.
void PushFileClass(HSQUIRRELVM v) {
  sq_pushregistrytable(v);
  sq_pushstring(v, "std_file", -1);
  sq_rawget(v, -2);
  sq_remove(v, -2);
}

}  // namespace

// Calls the class with the root table as 'this', the FILE* and own. On success the class is
// removed, leaving only the instance above the entry top.
SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool own) {
  SQInteger top = sq_gettop(v);
  PushFileClass(v);
  sq_pushroottable(v);
  sq_pushuserpointer(v, file);
  sq_pushbool(v, own);
  if (SQ_FAILED(sq_call(v, 3, SQTrue, SQFalse))) {
    sq_settop(v, top);
    return SQ_ERROR;
  }
  sq_remove(v, -2);
  return SQ_OK;
}

SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE *file) {
  File *f = FileSelf(v, idx);
  if (!f) return sq_throwerror(v, "not a file");
  *file = f->f;
  return SQ_OK;
}

// Stored in the registry, the hook is read again on each open, so later file(), loadfile, dofile
// and writeclosuretofile calls all go through it.
void sqstd_setfileopenhook(HSQUIRRELVM v, SQFILEOPENHOOK hook) {
  sq_pushregistrytable(v);
  sq_pushstring(v, kHookKey, -1);
  sq_pushuserpointer(v, reinterpret_cast<SQUserPointer>(hook));
  sq_rawset(v, -3);
  sq_pop(v, 1);
}

SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar *filename, SQBool printerror) {
  std::string text;
  if (!ReadAll(v, filename, text)) return sq_throwerror(v, "cannot open the file");
  // A compiled script skips every text step below and goes to sq_readclosure.
  if (text.size() >= 2 && memcmp(text.data(), "\xFA\xFA", 2) == 0) {  // a compiled script
    ReadCursor c{&text, 0};
    return sq_readclosure(v, ReadFromString, &c);
  }
  // A UCS-2 text (marked FF FE or FE FF) is read a 16-bit unit a character, each unit giving its
  // low byte, as the 3.0 reader hands it to a one-byte lexer.
  bool little = text.size() >= 2 && memcmp(text.data(), "\xFF\xFE", 2) == 0;
  if (little || (text.size() >= 2 && memcmp(text.data(), "\xFE\xFF", 2) == 0)) {
    std::string narrow;
    // Starting at 2 skips the mark, and a trailing odd byte is dropped. For example, FF FE 'a' 00
    // 'b' 00 becomes "ab".
    for (size_t i = 2; i + 1 < text.size(); i += 2) narrow.push_back(little ? text[i] : text[i + 1]);
    text.swap(narrow);
  }
  size_t start = 0;
  if (text.size() >= 3 && memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) start = 3;  // UTF-8 mark
  if (text.size() >= start + 2 && text[start] == '#' && text[start + 1] == '!') {
    // a shell line: keep the line count by leaving its newline
    size_t nl = text.find('\n', start);
    start = nl == std::string::npos ? text.size() : nl;
  }
  return sq_compilebuffer(v, text.data() + start, (SQInteger)(text.size() - start), filename, printerror);
}

SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar *filename, SQBool retval, SQBool printerror) {
  if (SQ_FAILED(sqstd_loadfile(v, filename, printerror))) return SQ_ERROR;
  // The caller's 'this' sits just below the loaded closure, so it is copied from -2 as the call's
  // one argument.
  sq_push(v, -2);  // the 'this' the caller pushed
  if (SQ_FAILED(sq_call(v, 1, retval, SQTrue))) {
    sq_pop(v, 1);
    return SQ_ERROR;
  }
  // With retval the result is on top and the closure below it; without retval the closure is on
  // top.
  sq_remove(v, retval ? -2 : -1);  // the closure
  return SQ_OK;
}

SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar *filename) {
  // Serialized in memory first, so a closure that cannot be written leaves no file behind.
  std::string data;
  if (SQ_FAILED(sq_writeclosure(v, WriteToString, &data))) return SQ_ERROR;
  FILE *f = OpenFile(v, filename, "wb");
  if (!f) return sq_throwerror(v, "cannot open the file");
  // A short write and a failing fclose both count as failure, and fclose runs in either case.
  bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  if (fclose(f) != 0 || !ok) return sq_throwerror(v, "cannot write the file");
  return SQ_OK;
}

SQRESULT sqstd_register_iolib(HSQUIRRELVM v) {
  RegisterStreamClass(v, "file", "std_file", &kFileTag, kFileMethods, sizeof kFileMethods / sizeof kFileMethods[0]);
  RegisterFunctions(v, kIoFuncs, sizeof kIoFuncs / sizeof kIoFuncs[0]);
  struct {
    const char *name;
    FILE *f;
  } streams[] = {{"stdout", stdout}, {"stdin", stdin}, {"stderr", stderr}};
  for (auto &s : streams) {
    sq_pushstring(v, s.name, -1);
    // The standard streams are not owned, so closing one from a script leaves the process stream
    // open; if creation fails, the pushed name is popped to keep the stack balanced.
    if (SQ_SUCCEEDED(sqstd_createfile(v, s.f, SQFalse))) sq_newslot(v, -3, SQFalse);
    else sq_pop(v, 1);
  }
  return SQ_OK;
}
