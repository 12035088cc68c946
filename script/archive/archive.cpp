// Archives, the data-file index and whole-file reads.
#include "script/archive/archive.h"

#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "runtime/crc.h"
#include "runtime/files.h"
#include "runtime/game_info.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "script/archive/archive_report.h"

ArchiveIndex g_dataFileIndex;
ArchiveIndex g_scriptFileIndex;
bool g_archivesPresent;
char* g_workBuffer;
uint32_t g_workBufferCapacity;

namespace {

uint32_t le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t le64(const unsigned char* p) { return le32(p) | static_cast<uint64_t>(le32(p + 4)) << 32; }

// Byte count of an open stream, or -1.
long long streamSize(FILE* f) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return st.st_size;
}

// zlib cannot expand data by more than about 1032 to 1; a larger unpacked size is a
// broken index, not a reason to allocate gigabytes.
bool plausibleUnpacked(uint64_t stored, uint64_t unpacked) { return unpacked <= stored * 1040 + 64; }

std::string systemError(int error) { return std::strerror(error); }

// Buffer for need bytes: the work buffer when the caller passed it, else the caller's
// block grown as needed. Null when no memory.
char* obtainBuffer(char*& buffer, uint32_t& capacity, uint64_t need) {
  if (need > 0xFFFFFFF0u) return nullptr;
  if (&buffer == &g_workBuffer) {
    getWorkBuffer(static_cast<uint32_t>(need));
    capacity = g_workBufferCapacity;
    return g_workBuffer;
  }
  if (capacity < need || !buffer) {
    freeAligned(buffer);
    buffer = allocAligned(need);
    capacity = buffer ? static_cast<uint32_t>(need) : 0;
  }
  return buffer;
}

bool isCompressedEntry(uint64_t key) {
  if (key == 0) return false;
  auto it = g_dataFileIndex.find(key);
  return it != g_dataFileIndex.end() && (it->second.flags & kArchiveFlagCompressed);
}

}  // namespace

char* allocAligned(size_t size) {
  size_t rounded = (size + 15) & ~size_t(15);
  if (rounded < size) return nullptr;
  return static_cast<char*>(std::aligned_alloc(16, rounded ? rounded : 16));
}

void freeAligned(void* block) { std::free(block); }

char* getWorkBuffer(uint32_t size) {
  if (size > g_workBufferCapacity || !g_workBuffer) {
    freeAligned(g_workBuffer);
    g_workBuffer = allocAligned(size);
    g_workBufferCapacity = g_workBuffer ? size : 0;
  }
  return g_workBuffer;
}

int readArchiveIndexFile(const char* path, ArchiveIndex& index) {
  // Only a regular file is an archive: a FIFO would block start-up and a device would
  // never end. A folder of that name is no archive either, and needs no report.
  FILE* f = openRegularFile(path);
  if (!f) {
    if (errno == EINVAL) errord(std::string(path) + kNotRegularFile, 1);
    return 0;
  }
  long long fileSize = streamSize(f);
  if (fileSize < 0) {
    std::fclose(f);
    return 0;
  }
  bool broken = false;
  unsigned char head[8];
  uint64_t headerSize = 0;
  uint32_t count = 0;
  bool signedForm = false;
  if (!broken && std::fread(head, 1, 4, f) == 4) {
    signedForm = std::memcmp(head, kArchiveSignature, 4) == 0;
    if (!signedForm) {
      count = le32(head) ^ kArchivePlainMask;
      headerSize = 4;
    } else if (std::fread(head + 4, 1, 4, f) == 4) {
      count = le32(head + 4) ^ kArchiveSignedMask;
      headerSize = 8;
    } else {
      broken = true;
    }
  } else {
    broken = true;
  }
  // A count beyond the end of the file: read the entries that are there.
  if (!broken) {
    uint64_t fit = (static_cast<uint64_t>(fileSize) - headerSize) / kArchiveEntrySize;
    if (count > fit) {
      broken = true;
      count = static_cast<uint32_t>(fit);
    }
  }
  std::vector<unsigned char> entries(static_cast<size_t>(count) * kArchiveEntrySize);
  if (count && std::fread(entries.data(), 1, entries.size(), f) != entries.size()) {
    broken = true;
    count = 0;
  }
  std::fclose(f);

  uint64_t total = fileSize > 0 ? static_cast<uint64_t>(fileSize) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* e = entries.data() + static_cast<size_t>(i) * kArchiveEntrySize;
    uint64_t key = le64(e);
    uint32_t mask = static_cast<uint32_t>(key);
    ArchiveEntry entry;
    entry.flags = e[8] ^ static_cast<uint8_t>(key);
    entry.offset = le32(e + 9) ^ mask ^ (signedForm ? kArchiveSignedMask : 0);
    entry.storedSize = le32(e + 13) ^ mask;
    entry.unpackedSize = le32(e + 17) ^ mask;
    // Entries whose data cannot lie in the file are dropped. The offset and size of an
    // uncompressed entry are further masked by a name byte (low 8 bits), so only their
    // upper bits can be checked here; openFile checks the exact range.
    bool compressed = entry.flags & kArchiveFlagCompressed;
    uint64_t offset = compressed ? entry.offset : entry.offset & ~0xFFu;
    uint64_t stored = compressed ? entry.storedSize : entry.storedSize & ~0xFFu;
    if (offset + stored > total || (compressed && !plausibleUnpacked(stored, entry.unpackedSize))) {
      broken = true;
      continue;
    }
    std::snprintf(entry.archivePath, sizeof entry.archivePath, "%s", path);
    index[key] = entry;
  }
  if (broken) errord(std::string(path) + kBrokenArchiveIndex, 1);
  return 1;
}

void readArchiveIndex() {
  for (int d = 0; d < kArchiveFileCount; ++d) {
    char path[300];
    std::snprintf(path, sizeof path, kDataArchiveFormat, g_gameFolder, d);
    if (readArchiveIndexFile(path, g_dataFileIndex)) g_archivesPresent = true;
  }
}

void reportFileFailure(const std::string& name, int error) {
  g_archiveHooks.errorc(name + " " + systemError(error ? error : EIO), 1);
}

FILE* openFile(const char* name, uint32_t& size, uint64_t& key) {
  key = crc64_hash(name);
  if (g_archivesPresent) {
    auto it = g_dataFileIndex.find(key);
    if (it != g_dataFileIndex.end()) {
      const ArchiveEntry& entry = it->second;
      FILE* f = openRegularFile(entry.archivePath);
      if (!f) {
        int error = errno;
        g_archiveHooks.errorc(nameAsWritten(name) + " " + systemError(error) + "(openFile1)", 1);
        errno = error;  // the caller's report names it too
        return nullptr;
      }
      size_t len = std::strlen(name);
      uint32_t offset = entry.offset;
      uint32_t stored = entry.storedSize;
      if (!(entry.flags & kArchiveFlagCompressed)) {
        offset ^= static_cast<unsigned char>(name[len / 2]);
        stored ^= static_cast<unsigned char>(name[len / 4]);
      }
      long long archiveSize = streamSize(f);
      if (archiveSize < 0 || offset > archiveSize || stored > archiveSize - offset ||
          std::fseek(f, offset, SEEK_SET) != 0) {
        std::fclose(f);
        g_archiveHooks.errorc(std::string(name) + kArchiveDataShort, 1);
        errno = EIO;
        return nullptr;
      }
      if (size == 0) size = stored;
      return f;
    }
  }
  std::string path;
  makeFullPath(path, name, g_gameFolder);
  FILE* f = openRegularFile(path.c_str());
  long long length = f ? streamSize(f) : -1;
  if (!f || length < 0) {
    int error = f ? EISDIR : errno;
    if (f) std::fclose(f);
    // The name as the script gave it: the one report of a missing file (loadFile adds none).
    reportFileFailure(nameAsWritten(name), error);
    errno = error;
    return nullptr;
  }
  if (size == 0) size = length > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(length);
  key = 0;
  return f;
}

void xorArchiveWords(void* data, uint32_t size, uint32_t mask) {
  unsigned char* p = static_cast<unsigned char*>(data);
  for (uint32_t i = 0; i + 4 <= size; i += 4) {
    uint32_t w = le32(p + i) ^ mask;
    p[i] = static_cast<unsigned char>(w);
    p[i + 1] = static_cast<unsigned char>(w >> 8);
    p[i + 2] = static_cast<unsigned char>(w >> 16);
    p[i + 3] = static_cast<unsigned char>(w >> 24);
  }
}

void scrambleWithName(const char* name, uint32_t storedSize, char* data, uint32_t dataSize) {
  size_t n = std::strlen(name);
  if (n == 0) return;
  uint32_t chunk = static_cast<uint32_t>(storedSize / n);
  uint32_t index = 0;
  for (size_t j = 0; j + 1 < n; ++j) {
    for (uint32_t k = 0; k < chunk; ++k) {
      if (index >= dataSize) return;
      data[index++] ^= name[j];
    }
  }
}

void unscrambleFileData(const char* name, uint32_t storedSize, uint64_t key, char* data, uint32_t dataSize) {
  if (key == 0) return;
  auto it = g_dataFileIndex.find(key);
  // Compressed entries are masked by the key instead and never scrambled.
  if (it == g_dataFileIndex.end() || it->second.flags == 0 || (it->second.flags & kArchiveFlagCompressed)) return;
  scrambleWithName(name, storedSize, data, dataSize);
}

// Reads a compressed entry (stream at its data, stored bytes long) into buffer.
static int loadCompressed(const char* name, FILE* f, uint32_t stored, uint64_t key, char*& buffer, uint32_t& size,
                          uint32_t& capacity) {
  uint32_t unpacked = g_dataFileIndex.find(key)->second.unpackedSize;
  char* block = allocAligned(stored);
  if (!block) {
    g_archiveHooks.errorc(std::string(name) + kNoMemoryLoadFile3 + std::to_string(capacity), 1);
    std::fclose(f);
    capacity = 0;
    return 0;
  }
  size_t got = std::fread(block, 1, stored, f);
  std::fclose(f);
  if (got != stored) {
    g_archiveHooks.errorc(std::string(name) + kArchiveDataShort, 1);
    freeAligned(block);
    return 0;
  }
  uint64_t need = static_cast<uint64_t>(unpacked) / 8 + unpacked + 12;
  if (!obtainBuffer(buffer, capacity, need)) {
    g_archiveHooks.errorc(std::string(name) + kNoMemoryLoadFile4 + std::to_string(capacity), 1);
    capacity = 0;
    freeAligned(block);
    return 0;
  }
  xorArchiveWords(block, stored, static_cast<uint32_t>(key));
  uLongf length = unpacked;
  int result = uncompress(reinterpret_cast<Bytef*>(buffer), &length, reinterpret_cast<const Bytef*>(block), stored);
  freeAligned(block);
  if (result != Z_OK) {
    g_archiveHooks.errorc(std::string(name) + kNoMemoryLoadFile5 + std::to_string(capacity), 1);
    capacity = 0;
    return 0;
  }
  // As for plain files, a size passed in never reaches past the data.
  if (size == 0 || size > length) size = static_cast<uint32_t>(length);
  return 1;
}

int loadFile(const char* name, char*& buffer, uint32_t& size, uint32_t& capacity) {
  uint32_t stored = 0;
  uint64_t key = 0;
  FILE* f = openFile(name, stored, key);
  if (!f) return 0;  // openFile has reported it
  if (isCompressedEntry(key)) return loadCompressed(name, f, stored, key, buffer, size, capacity);

  // Never read past the data, whatever the caller asked for.
  if (size == 0 || size > stored) size = stored;
  if (!obtainBuffer(buffer, capacity, size)) {
    g_archiveHooks.errorc(std::string(name) + kNoMemoryLoadFile2 + std::to_string(capacity), 1);
    std::fclose(f);
    capacity = 0;
    return 0;
  }
  size_t got = std::fread(buffer, 1, size, f);
  std::fclose(f);
  if (got != size) {
    g_archiveHooks.errorc(std::string(name) + kDataReadFailed, 1);
    return 0;
  }
  unscrambleFileData(name, stored, key, buffer, size);
  return 1;
}

int loadFileToString(const char* name, std::string& out) {
  uint32_t size = 0;
  uint64_t key = 0;
  FILE* f = openFile(name, size, key);
  if (!f) return 0;
  if (isCompressedEntry(key)) {
    // A compressed entry is inflated, not handed out as its stored bytes.
    char* buffer = nullptr;
    uint32_t length = 0, capacity = 0;
    int ok = loadCompressed(name, f, size, key, buffer, length, capacity);
    if (ok) out.assign(buffer, length);
    freeAligned(buffer);
    return ok;
  }
  out.resize(size);
  size_t got = std::fread(out.data(), 1, size, f);
  std::fclose(f);
  if (got != size) {
    out.clear();
    g_archiveHooks.errorc(std::string(name) + kDataReadFailed, 1);
    return 0;
  }
  unscrambleFileData(name, size, key, out.data(), size);
  return 1;
}
