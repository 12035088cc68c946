// Streams shared by blobs and files: one interface and the script methods over it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sqstdlib.h"

struct SQStream {
  virtual ~SQStream() = default;
  virtual SQInteger Read(void *buf, SQInteger size) = 0;
  virtual SQInteger Write(const void *buf, SQInteger size) = 0;
  virtual bool Flush() = 0;
  virtual SQInteger Tell() = 0;
  virtual SQInteger Len() = 0;
  virtual bool Seek(SQInteger offset, int origin) = 0;  // origin: SEEK_SET, SEEK_CUR, SEEK_END
  virtual bool IsValid() = 0;
  virtual bool EOS() = 0;
};

// The tag every stream class (blob, file) carries, so methods accept any of them.
extern const int kStreamTag;
SQStream *GetStream(HSQUIRRELVM v, SQInteger idx);
// Creates the class named name deriving from the stream base, with extra methods, and leaves it on
// the stack; tag identifies instances of the class itself.
void MakeStreamClass(HSQUIRRELVM v, const char *name, const void *tag, const SQRegFunction *methods, size_t n);
// Makes the class and adds it as 'name' to the table on top of the stack; the registry keeps it
// too under registrykey, where the library's C functions find it.
void RegisterStreamClass(HSQUIRRELVM v, const char *name, const char *registrykey, const void *tag,
                         const SQRegFunction *methods, size_t n);
void RegisterFunctions(HSQUIRRELVM v, const SQRegFunction *funcs, size_t n);
// Gives the instance 'this' (of the class tagged tag) its native object, releasing an earlier
// one; on failure the object is released and an error raised.
SQRESULT SetInstanceObject(HSQUIRRELVM v, const void *tag, SQUserPointer p, SQRELEASEHOOK release);
