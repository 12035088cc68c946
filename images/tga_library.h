// The small TGA library under the TGA codec: a handle with a position, the last error, the
// 18-byte header and optional I/O hooks, so one row reader and writer serve a file stream
// and a block of memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct TgaHandle;

struct TgaHooks {
  int (*getc)(TgaHandle*);
  size_t (*read)(TgaHandle*, void* buffer, size_t itemSize, size_t count);
  int (*putc)(TgaHandle*, int value);
  size_t (*write)(TgaHandle*, const void* buffer, size_t itemSize, size_t count);
  void (*seek)(TgaHandle*, long offset, int whence);
  long (*tell)(TgaHandle*);
};

struct TgaHandle {
  void* file;  // FILE* without hooks, else whatever the hooks use
  int32_t offset;
  int32_t lastError;
  uint8_t idLength;
  uint8_t colourMapType;
  uint8_t imageType;
  uint16_t colourMapFirst;
  uint16_t colourMapLength;
  uint8_t colourMapEntryBits;
  uint16_t x, y, width, height;
  uint8_t depth;
  uint8_t alphaBits;
  uint8_t rightToLeft;
  uint8_t topToBottom;
  void (*errorCallback)(TgaHandle*, int code);
  TgaHooks hooks;
};

struct TgaImageData {
  const uint8_t* imageId;
  const uint8_t* colourMap;
  uint8_t* imageData;
  uint32_t flags;
};

enum : uint32_t {
  kTgaImageId = 0x01,
  kTgaRowsReversed = 0x02,
  kTgaImageData = 0x04,
  kTgaColourMap = 0x08,
  kTgaRle = 0x10,
  kTgaSwapRedBlue = 0x20,
};

struct TgaMemoryFile {
  const uint8_t* data;
  size_t size;
  uint8_t* writable;  // the same block when it may be written, else null
};

TgaHandle* openTgaHandle(const char* path, const char* mode);
void closeTgaHandle(TgaHandle* handle);
size_t readTgaRows(TgaHandle* handle, uint8_t* buffer, size_t first, size_t count, uint32_t flags);
int writeTgaFile(TgaHandle* handle, TgaImageData* data);
// One run-length row of `width` pixels of `pixelBytes` bytes each (exposed for the tests).
void writeTgaRleRow(TgaHandle* handle, const uint8_t* row, int pixelBytes, int width);

int tgaMemGetc(TgaHandle* handle);
size_t tgaMemRead(TgaHandle* handle, void* buffer, size_t itemSize, size_t count);
int tgaMemPutc(TgaHandle* handle, int value);
size_t tgaMemWrite(TgaHandle* handle, const void* buffer, size_t itemSize, size_t count);
void tgaMemSeek(TgaHandle* handle, long offset, int whence);
long tgaMemTell(TgaHandle* handle);
