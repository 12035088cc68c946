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
#include "script/archive/archive.h"
#include "script/core/error_report.h"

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
  if (!f) {
    reportError(std::string("loadDataZlib\n") + name + " " + std::strerror(errno));
    return 0;
  }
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
  if (got != stored || stored < 4 || unpacked > static_cast<uint64_t>(stored) * 1040 + 64) {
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

int saveDataZlib(const char* path, int compressed, const void* data, uint32_t size) {
  FILE* f = openHostFile(path, "wb");
  if (!f) {
    reportError(std::string("saveDataZlib\n") + path + " " + std::strerror(errno));
    return 0;
  }
  if (!compressed) {
    bool ok = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0) ok = false;
    if (!ok) reportError(std::string(path) + kDataSaveFailed);
    return ok ? 1 : 0;
  }
  // Data that lies in the work buffer would move or be overwritten when the buffer
  // takes the compressed bytes: compress from a copy then.
  std::string copy;
  const char* source = static_cast<const char*>(data);
  if (g_workBuffer && source >= g_workBuffer && source < g_workBuffer + g_workBufferCapacity) {
    copy.assign(source, size);
    data = copy.data();
  }
  uLongf capacity = compressBound(size);
  uint64_t room = static_cast<uint64_t>(size) / 8 + size + 12;
  if (room > capacity) capacity = room;
  char* out = capacity <= 0xFFFFFFF0u ? getWorkBuffer(static_cast<uint32_t>(capacity)) : nullptr;
  if (!out) {
    std::fclose(f);
    reportError(std::string(path) + kDataNoMemory);
    return 0;
  }
  uLongf length = capacity;
  if (compress2(reinterpret_cast<Bytef*>(out), &length, static_cast<const Bytef*>(data), size, 9) != Z_OK) {
    std::fclose(f);
    reportError(std::string(path) + kDataSaveFailed);
    return 0;
  }
  unsigned char head[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                           static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)};
  bool ok = std::fwrite(head, 1, 4, f) == 4 && std::fwrite(out, 1, length, f) == length;
  if (std::fclose(f) != 0) ok = false;
  if (!ok) reportError(std::string(path) + kDataSaveFailed);
  return ok ? 1 : 0;
}

int writeFileBytes(const char* path, const void* data, uint32_t size) {
  FILE* f = openHostFile(path, "wb");
  if (!f) {
    errorc(std::string(path) + " " + std::strerror(errno), 1);
    return 0;
  }
  bool ok = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0) ok = false;
  return ok ? 1 : 0;
}
