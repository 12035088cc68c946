// Data files read and written whole, plain or compressed (length word + zlib stream).
#include "script/archive/data_files.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/files.h"
#include "runtime/game_info.h"
#include "runtime/log.h"
#include "runtime/messages.h"
#include "runtime/safe_write.h"
#include "script/archive/archive.h"

namespace {

// Buffer of need bytes: the work buffer when the caller passed it, else a new block that
// becomes the caller's only when the load succeeds (handBuffer).
char* takeBuffer(char*& buffer, uint64_t need) {
  if (need > 0xFFFFFFF0u) return nullptr;
  if (&buffer == &g_workBuffer) return getWorkBuffer(static_cast<uint32_t>(need));
  return allocAligned(need);
}

// Success hands a new block to the caller; failure releases it and leaves the caller's
// pointer as it was.
int handBuffer(char*& buffer, char* out, bool ok) {
  if (&buffer != &g_workBuffer) {
    if (ok) buffer = out;
    else freeAligned(out);
  }
  return ok ? 1 : 0;
}

}  // namespace

int loadDataZlib(const char* name, int compressed, char*& buffer, uint32_t& size) {
  uint32_t stored = 0;
  uint64_t key = 0;
  FILE* f = openFile(name, stored, key);
  // openFile has given the one report of a file that cannot be opened.
  if (!f) return 0;
  if (stored == 0 || stored > kDataFileMaxSize) {
    std::fclose(f);
    reportError(std::string(name) + kBadDataFile);
    return 0;
  }
  if (!compressed) {
    char* out = takeBuffer(buffer, static_cast<uint64_t>(stored) + 1);
    if (!out) {
      reportError(std::string(name) + kDataNoMemory);
      std::fclose(f);
      return 0;
    }
    size_t got = std::fread(out, 1, stored, f);
    std::fclose(f);
    if (got != stored) {
      reportError(std::string(name) + kDataReadFailed);
      return handBuffer(buffer, out, false);
    }
    size = stored;
    unscrambleFileData(name, stored, key, out, stored);
    out[stored] = 0;
    return handBuffer(buffer, out, true);
  }

  char* block = allocAligned(stored);
  if (!block) {
    reportError(std::string(name) + kDataNoMemory);
    std::fclose(f);
    return 0;
  }
  size_t got = std::fread(block, 1, stored, f);
  std::fclose(f);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(block);
  uint32_t unpacked = got >= 4 ? (b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24) : 0;
  // A file too short for its length word, or a length zlib could never reach from
  // the stream, cannot inflate: refuse it before sizing a buffer from it.
  // Past kDataFileMaxInflated a small file could still ask for a gigabyte and seconds of
  // inflating; nothing saveDataZlib writes is that large.
  if (got != stored || stored < 4 || unpacked > static_cast<uint64_t>(stored) * 1040 + 64 ||
      unpacked > kDataFileMaxInflated) {
    freeAligned(block);
    reportError(std::string(name) + kDataReadFailed);
    return 0;
  }
  char* out = takeBuffer(buffer, static_cast<uint64_t>(unpacked) / 8 + unpacked + 12);
  if (!out) {
    reportError(std::string(name) + kDataNoMemory);
    freeAligned(block);
    return 0;
  }
  uLongf length = unpacked;
  int result = uncompress(reinterpret_cast<Bytef*>(out), &length, b + 4, stored - 4);
  freeAligned(block);
  // A stream shorter than its length word is as broken as one that does not inflate.
  if (result != Z_OK || length != unpacked) {
    reportError(std::string(name) + kDataReadFailed);
    return handBuffer(buffer, out, false);
  }
  size = static_cast<uint32_t>(length);
  out[length] = 0;
  return handBuffer(buffer, out, true);
}

namespace {

void reportUnsavedData(const char* path, int error) {
  reportError(std::string("saveDataZlib\n") + path + " " + std::strerror(error));
}

void reportUnsavedScriptFile(const char* path, int error) { reportFileFailure(path, error); }

int saveData(const char* path, int compressed, const void* data, uint32_t size,
             void (*reportUnwritten)(const char* path, int error)) {
  // What is saved must load again: data loadDataZlib would refuse is refused here, before
  // anything is written.
  const std::string tooLarge = std::string(path) + kDataTooLarge;
  if (size > kDataFileMaxInflated || (!compressed && size > kDataFileMaxSize)) {
    reportError(tooLarge);
    return 0;
  }
  auto written = [&](const void* bytes, size_t count) {
    // Through a temporary file: a write that fails part-way keeps the previous file.
    if (writeFileSafely(path, bytes, count)) return 1;
    reportUnwritten(path, errno);
    return 0;
  };
  if (!compressed) return written(data, size);
  // Data that lies in the work buffer would move or be overwritten when the buffer
  // takes the compressed bytes: compress from a copy then.
  std::string copy;
  const char* source = static_cast<const char*>(data);
  if (g_workBuffer && source >= g_workBuffer && source < g_workBuffer + g_workBufferCapacity) {
    copy.assign(source, size);
    data = copy.data();
  }
  uLongf capacity = compressBound(size) + 4;
  uint64_t room = static_cast<uint64_t>(size) / 8 + size + 16;
  if (room > capacity) capacity = room;
  char* out = capacity <= 0xFFFFFFF0u ? getWorkBuffer(static_cast<uint32_t>(capacity)) : nullptr;
  if (!out) {
    reportError(std::string(path) + kDataNoMemory);
    return 0;
  }
  // The length word, then the stream, in one block.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(size >> (8 * i));
  uLongf length = capacity - 4;
  if (compress2(reinterpret_cast<Bytef*>(out + 4), &length, static_cast<const Bytef*>(data), size, 9) != Z_OK) {
    reportError(std::string(path) + kDataSaveFailed);
    return 0;
  }
  if (length + 4 > kDataFileMaxSize) {
    reportError(tooLarge);
    return 0;
  }
  return written(out, length + 4);
}

}  // namespace

int saveDataZlib(const char* path, int compressed, const void* data, uint32_t size) {
  return saveData(path, compressed, data, size, reportUnsavedData);
}

int saveScriptDataFile(const char* path, int compressed, const void* data, uint32_t size) {
  return saveData(path, compressed, data, size, reportUnsavedScriptFile);
}

int writeFileBytes(const char* path, const void* data, uint32_t size) {
  // Through a temporary file: a copy cut short by a full disk would pass for a whole one.
  if (writeFileSafely(path, data, size)) return 1;
  reportFileFailure(path, errno);
  return 0;
}
