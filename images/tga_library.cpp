// The TGA library: handles, error reporting, row reading (plain and run-length) and writing.
#include "images/tga_library.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "images/tga.h"
#include "platform/files.h"

namespace {

// Stores the code on the handle when there is one and calls its error callback; the message, with
// this file's name and the caller's line from TGA_FAIL, is printed to stderr even for a null
// handle.
void recordError(TgaHandle* h, int code, int line) {
  if (h) {
    h->lastError = code;
    if (h->errorCallback) h->errorCallback(h, code);
  }
  std::fprintf(stderr, "Libtga:%s:%d: %s\n", __FILE__, line, describeTgaError(code));
}
#define TGA_FAIL(h, code) recordError((h), (code), __LINE__)

// Setting any one hook marks the handle as driven by caller-supplied I/O, so closeTgaHandle
// neither closes nor frees it.
bool hooked(const TgaHandle* h) {
  const TgaHooks& k = h->hooks;
  return k.getc || k.read || k.putc || k.write || k.seek || k.tell;
}

FILE* stream(TgaHandle* h) { return static_cast<FILE*>(h->file); }

long tellOf(TgaHandle* h) { return h->hooks.tell ? h->hooks.tell(h) : std::ftell(stream(h)); }

// Each I/O helper below ends with this, so offset tracks the stream position and the row readers
// and writers can skip a seek when they are already in place.
void refreshOffset(TgaHandle* h) { h->offset = int32_t(tellOf(h)); }

int getcOf(TgaHandle* h) {
  int c = h->hooks.getc ? h->hooks.getc(h) : std::fgetc(stream(h));
  refreshOffset(h);
  return c;
}

size_t readOf(TgaHandle* h, void* buffer, size_t itemSize, size_t count) {
  size_t n = h->hooks.read ? h->hooks.read(h, buffer, itemSize, count) : std::fread(buffer, itemSize, count, stream(h));
  refreshOffset(h);
  return n;
}

size_t writeOf(TgaHandle* h, const void* buffer, size_t itemSize, size_t count) {
  size_t n = h->hooks.write ? h->hooks.write(h, buffer, itemSize, count)
                            : std::fwrite(buffer, itemSize, count, stream(h));
  refreshOffset(h);
  return n;
}

void seekOf(TgaHandle* h, long offset, int whence) {
  if (h->hooks.seek) h->hooks.seek(h, offset, whence);
  else std::fseek(stream(h), offset, whence);
  refreshOffset(h);
}

// Bytes of colour map after the ID field, e.g. 256 entries of 24 bits give 768.
size_t colourMapBytes(const TgaHandle* h) { return size_t(h->colourMapEntryBits) * h->colourMapLength / 8; }
size_t rowBytes(const TgaHandle* h) { return size_t(h->depth) * h->width / 8; }

// Decodes one row of packets: a header below 128 starts header+1 literal pixels, 128 or more
// repeats one pixel header-127 times. The counters live only for this call, so each row starts
// with a new header; end of data or a depth under 8 bits gives false.
bool readTgaRleRow(TgaHandle* h, uint8_t* row) {
  size_t pixelBytes = h->depth / 8;
  if (!pixelBytes) return false;
  uint8_t held[4] = {0, 0, 0, 0};
  int raw = 0, repeat = 0;
  for (int x = 0; x < h->width; ++x) {
    uint8_t* out = row + size_t(x) * pixelBytes;
    if (repeat > 0) {
      std::memcpy(out, held, pixelBytes);
      --repeat;
    } else if (raw > 0) {
      if (readOf(h, out, pixelBytes, 1) != 1) return false;
      --raw;
    } else {
      int header = getcOf(h);
      if (header == EOF) return false;
      // E.g. header 2 reads this pixel now and two more later; header 130 reads one pixel and
      // copies it into the next two.
      if (header < 128) {
        raw = header;
        if (readOf(h, out, pixelBytes, 1) != 1) return false;
      } else {
        if (readOf(h, held, pixelBytes, 1) != 1) return false;
        std::memcpy(out, held, pixelBytes);
        repeat = header - 128;
      }
    }
  }
  return true;
}

// Exchanges bytes 0 and 2 of every whole pixel of depth/8 bytes; a trailing part-pixel is left
// alone.
void swapRedBlue(uint8_t* data, size_t bytes, int depth) {
  size_t step = size_t(depth / 8);
  for (size_t i = 0; i + step <= bytes; i += step) {
    uint8_t t = data[i];
    data[i] = data[i + 2];
    data[i + 2] = t;
  }
}

}  // namespace

// The zeroed handle has no hooks, so all I/O goes to the stdio stream; code 2 means no memory and
// 3 that the file could not be opened, in which case the handle is freed.
TgaHandle* openTgaHandle(const char* path, const char* mode) {
  TgaHandle* h = static_cast<TgaHandle*>(std::calloc(1, sizeof(TgaHandle)));
  if (!h) {
    TGA_FAIL(nullptr, 2);
    return nullptr;
  }
  h->file = hostOpenRegularFile(path, mode);
  if (!h->file) {
    TGA_FAIL(h, 3);
    std::free(h);
    return nullptr;
  }
  return h;
}

void closeTgaHandle(TgaHandle* handle) {
  if (!handle || hooked(handle)) return;
  if (handle->file) std::fclose(stream(handle));
  std::free(handle);
}

// Returns how many rows were read. The start is header, ID, colour map and first whole rows, e.g.
// 18 + 0 + 0 + 2 * 300 = 618; a seek that does not land there fails with code 4.
size_t readTgaRows(TgaHandle* h, uint8_t* buffer, size_t first, size_t count, uint32_t flags) {
  size_t size = rowBytes(h);
  long start = long(18 + h->idLength + colourMapBytes(h) + first * size);
  if (h->offset != start) {
    seekOf(h, start, SEEK_SET);
    if (h->offset != start) {
      TGA_FAIL(h, 4);
      return 0;
    }
  }
  size_t done = 0;
  bool rle = h->imageType == 9 || h->imageType == 10 || h->imageType == 11;
  for (size_t i = 0; i < count; ++i) {
    uint8_t* row = (flags & kTgaRowsReversed) ? buffer + (count - first - 1 - i) * size : buffer + (first + i) * size;
    if (rle) {
      if (!readTgaRleRow(h, row)) break;
    } else if (readOf(h, row, size, 1) != 1) {
      break;  // rows cut short are refused, never padded
    }
    ++done;
  }
  // After a run-length read the stored type drops by 8, e.g. 10 to 2.
  if (rle) h->imageType = uint8_t(h->imageType - 8);
  if (done < count) {
    TGA_FAIL(h, 5);
    return done;
  }
  if ((flags & kTgaSwapRedBlue) && (h->depth == 24 || h->depth == 32)) swapRedBlue(buffer, count * size, h->depth);
  if (h->depth == 15 || h->depth == 16) {
    TGA_FAIL(h, 4);
    return 0;
  }
  h->lastError = 0;
  return count;
}

// Writes packets in the form readTgaRleRow reads; from marks the pending packet's first pixel,
// repeat counts extra copies and direct extra literals. E.g. A A B: at x=1 repeat becomes 1, at
// x=2 header 129 and A go out, and the end writes header 0 and B.
void writeTgaRleRow(TgaHandle* h, const uint8_t* row, int p, int w) {
  auto pixel = [&](int x) { return row + size_t(x) * p; };
  auto put = [&](int byte) {
    if (h->hooks.putc) h->hooks.putc(h, byte);
    else std::fputc(byte, stream(h));
  };
  int repeat = 0, direct = 0;
  const uint8_t* from = row;
  for (int x = 1; x < w; ++x) {
    if (std::memcmp(pixel(x - 1), pixel(x), size_t(p)) != 0) {
      if (repeat > 0) {
        put(128 + repeat);
        writeOf(h, from, size_t(p), 1);
        from = pixel(x);
        repeat = direct = 0;
      } else if (direct == 127) {
        put(127);
        writeOf(h, from, size_t(p), 128);
        from = pixel(x);
        direct = 0;
      } else {
        ++direct;
      }
    } else {
      // A match ends a literal run: pixels before x-1 go out as header direct-1 and x-1 starts a
      // repeat, e.g. A B B writes 0 A, then 129 B.
      if (direct > 0) {
        put(direct - 1);
        writeOf(h, from, size_t(p), size_t(direct));
        from = pixel(x - 1);
        direct = 0;
        repeat = 1;
      } else if (repeat == 127) {
        put(255);
        writeOf(h, from, size_t(p), 1);
        from = pixel(x);
        repeat = 0;
      } else {
        ++repeat;
      }
    }
  }
  if (repeat > 0) {
    put(128 + repeat);
    writeOf(h, from, size_t(p), 1);
  } else {
    put(direct);
    writeOf(h, from, size_t(p), size_t(direct) + 1);
  }
  refreshOffset(h);
}

namespace {
// Colours are swapped in the caller's buffer in place; the run-length path raises the type by 8 (2
// to 10) and counts every row as written without checking output.
bool writeTgaRows(TgaHandle* h, uint8_t* buffer, size_t count, uint32_t flags) {
  long start = long(18 + h->idLength + colourMapBytes(h));
  if (h->offset != start) {
    seekOf(h, start, SEEK_SET);
    if (h->offset != start) {
      TGA_FAIL(h, 4);
      return false;
    }
  }
  size_t size = rowBytes(h);
  if ((flags & kTgaSwapRedBlue) && (h->depth == 24 || h->depth == 32)) swapRedBlue(buffer, count * size, h->depth);
  size_t written = 0;
  if (flags & kTgaRle) {
    for (size_t i = 0; i < count; ++i) writeTgaRleRow(h, buffer + i * size, h->depth / 8, h->width);
    h->imageType = uint8_t(h->imageType + 8);
    written = count;
  } else {
    written = size ? writeOf(h, buffer, size, count) : count;
  }
  if (written < count) {
    TGA_FAIL(h, 6);
    return false;
  }
  return true;
}
}  // namespace

// The header goes out last because a failed ID write clears idLength and a failed row write clears
// imageType, and it must carry those settled values. Returns lastError, keeping any earlier code.
int writeTgaFile(TgaHandle* h, TgaImageData* data) {
  if ((data->flags & kTgaImageId) && h->idLength) {
    seekOf(h, 18, SEEK_SET);
    if (!data->imageId || writeOf(h, data->imageId, h->idLength, 1) != 1) {
      data->flags &= ~kTgaImageId;
      h->idLength = 0;
    }
  } else {
    h->idLength = 0;
  }
  if (data->flags & kTgaImageData) {
    if (data->colourMap && (data->flags & kTgaColourMap)) {
      h->colourMapType = 1;
      seekOf(h, long(18 + h->idLength), SEEK_SET);
      writeOf(h, data->colourMap, colourMapBytes(h), 1);
    } else {
      h->colourMapType = 0;
    }
    if (!writeTgaRows(h, data->imageData, h->height, data->flags)) {
      h->imageType = 0;
      data->flags &= ~kTgaImageData;
    }
  }
  seekOf(h, 0, SEEK_SET);
  if (h->offset != 0) {
    TGA_FAIL(h, 4);
    return h->lastError;
  }
  uint8_t head[18] = {};
  head[0] = h->idLength;
  head[1] = h->colourMapType;
  head[2] = h->imageType;
  if (h->colourMapType) {
    head[3] = uint8_t(h->colourMapFirst);
    head[4] = uint8_t(h->colourMapFirst >> 8);
    head[5] = uint8_t(h->colourMapLength);
    head[6] = uint8_t(h->colourMapLength >> 8);
    head[7] = h->colourMapEntryBits;
  }
  const uint16_t words[4] = {h->x, h->y, h->width, h->height};
  for (int i = 0; i < 4; ++i) {
    head[8 + 2 * i] = uint8_t(words[i]);
    head[9 + 2 * i] = uint8_t(words[i] >> 8);
  }
  head[16] = h->depth;
  // Alpha bit count fills the low four bits, right-to-left bit 4, top-to-bottom bit 5.
  head[17] = uint8_t((h->alphaBits & 0x0F) | (h->rightToLeft ? 0x10 : 0) | (h->topToBottom ? 0x20 : 0));
  if (writeOf(h, head, 18, 1) != 1) {
    TGA_FAIL(h, 6);
    return h->lastError;
  }
  return h->lastError;
}

int tgaMemGetc(TgaHandle* h) {
  const TgaMemoryFile* m = static_cast<const TgaMemoryFile*>(h->file);
  if (size_t(uint32_t(h->offset)) >= m->size) return 0;
  return m->data[h->offset++];
}

// A request reaching the end copies what is left and returns the whole items in it, e.g. size 100,
// offset 90, five 4-byte items copy 10 bytes and return 2.
size_t tgaMemRead(TgaHandle* h, void* buffer, size_t itemSize, size_t count) {
  const TgaMemoryFile* m = static_cast<const TgaMemoryFile*>(h->file);
  size_t cursor = size_t(uint32_t(h->offset));
  if (cursor > m->size) cursor = m->size;
  size_t want = itemSize * count;
  if (cursor + want >= m->size) {
    size_t rest = m->size - cursor;
    std::memcpy(buffer, m->data + cursor, rest);
    h->offset = int32_t(cursor + rest);
    return itemSize ? rest / itemSize : 0;
  }
  std::memcpy(buffer, m->data + cursor, want);
  h->offset = int32_t(cursor + want);
  return count;
}

// A block opened for reading only (no writable pointer) takes no bytes.
int tgaMemPutc(TgaHandle* h, int value) {
  const TgaMemoryFile* m = static_cast<const TgaMemoryFile*>(h->file);
  if (size_t(uint32_t(h->offset)) < m->size) {
    if (m->writable) m->writable[h->offset] = uint8_t(value);
    ++h->offset;
  }
  return value;
}

size_t tgaMemWrite(TgaHandle* h, const void* buffer, size_t itemSize, size_t count) {
  const TgaMemoryFile* m = static_cast<const TgaMemoryFile*>(h->file);
  size_t cursor = size_t(uint32_t(h->offset));
  if (cursor > m->size || !m->writable) return 0;
  size_t want = itemSize * count;
  if (cursor + want >= m->size) {
    size_t rest = m->size - cursor;
    std::memcpy(m->writable + cursor, buffer, rest);
    h->offset = int32_t(cursor + rest);
    return itemSize ? rest / itemSize : 0;
  }
  std::memcpy(m->writable + cursor, buffer, want);
  h->offset = int32_t(cursor + want);
  return count;
}

// A target past the end, or a negative one (huge once unsigned), is clamped to the block size; an
// unknown whence leaves offset unchanged.
void tgaMemSeek(TgaHandle* h, long offset, int whence) {
  const TgaMemoryFile* m = static_cast<const TgaMemoryFile*>(h->file);
  long cursor;
  switch (whence) {
    case SEEK_SET: cursor = offset; break;
    case SEEK_CUR: cursor = h->offset + offset; break;
    case SEEK_END: cursor = long(m->size) + offset; break;
    default: return;
  }
  if (uint64_t(cursor) > m->size) cursor = long(m->size);
  h->offset = int32_t(cursor);
}

// The memory hooks move offset themselves, so refreshOffset stores back the same value.
long tgaMemTell(TgaHandle* h) { return h->offset; }
