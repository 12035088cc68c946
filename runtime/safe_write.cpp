// Crash-safe writes through a temporary file in the target's folder; see safe_write.h.
#include "runtime/safe_write.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "runtime/convert.h"
#include "runtime/files.h"
#include "runtime/system_text.h"

namespace {

// The folder part of path, up to and including its last separator ("" for none); the
// path goes to the system, so it is read as system text.
std::string folderOf(const char* path) {
  size_t end = 0;
  for (size_t i = 0; path[i]; ++i) {
    if (isSystemLeadByte(static_cast<unsigned char>(path[i])) && path[i + 1]) ++i;
    else if (path[i] == '/' || path[i] == '\\') end = i + 1;
  }
  return std::string(path, end);
}

// A fresh hidden name in path's folder, and the file created under it exclusively (so two
// writers never share one); null with errno set when it cannot be made.
FILE* createTemporaryFor(const char* path, std::string& temporary) {
  static std::atomic<uint32_t> counter{0};
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string folder = folderOf(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + ".save-" + itos16(static_cast<uint32_t>(ticks)) + "-" + itos16(counter++) + ".tmp";
    if (FILE* f = openHostFile(temporary.c_str(), "wbx")) return f;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

int failWith(const std::string& temporary, FILE* f) {
  const int error = errno;
  if (f) std::fclose(f);
  removeFile(temporary.c_str());
  errno = error ? error : EIO;
  return 0;
}

// Flushes the finished temporary file to the disk and moves it over path (or, when not
// replacing, to path only while nothing is there).
int finish(const std::string& temporary, FILE* f, const char* path, bool replace = true) {
  if (!hostSyncStream(f)) return failWith(temporary, f);
  if (std::fclose(f) != 0) return failWith(temporary, nullptr);
  const std::string from = toHostPath(temporary.c_str()), to = toHostPath(path);
  if (!(replace ? hostRenameReplacing(from, to) : hostRenameNoReplace(from, to))) return failWith(temporary, nullptr);
  return 1;
}

bool writeAll(FILE* f, const void* data, size_t size) { return size == 0 || std::fwrite(data, 1, size, f) == size; }

}  // namespace

FILE* beginSafeWrite(const char* path, std::string& temporary) { return createTemporaryFor(path, temporary); }

int endSafeWrite(FILE* stream, const std::string& temporary, const char* path, bool complete) {
  // A write that failed part-way leaves only the stream's error mark once its buffer is gone.
  if (!complete || std::fflush(stream) != 0 || std::ferror(stream)) return failWith(temporary, stream);
  return finish(temporary, stream, path);
}

int writeFileSafely(const char* path, const void* data, size_t size) {
  std::string temporary;
  FILE* f = createTemporaryFor(path, temporary);
  if (!f) return 0;
  return endSafeWrite(f, temporary, path, writeAll(f, data, size));
}

int writeNewFileSafely(const char* path, const void* data, size_t size) {
  std::string temporary;
  FILE* f = createTemporaryFor(path, temporary);
  if (!f) return 0;
  if (!writeAll(f, data, size)) return failWith(temporary, f);
  return finish(temporary, f, path, false);
}

int writeStringFileSafely(const char* path, const std::string& data, const char* mode) {
  const std::string bytes = std::strchr(mode, 'b') ? data : textModeBytes(data);
  std::string temporary;
  FILE* f = createTemporaryFor(path, temporary);
  if (!f) return 0;
  if (mode[0] == 'a' || mode[0] == 'r') {
    // Appending and updating start from the current file.
    const int kind = getPathKind(path);
    if (kind == 1 || (kind == -1 && mode[0] == 'r')) {
      errno = kind == 1 ? EISDIR : ENOENT;
      return failWith(temporary, f);
    }
    if (kind == 0) {
      std::fclose(f);
      f = nullptr;
      if (!copyFileOverwrite(path, temporary.c_str())) return failWith(temporary, nullptr);
      f = openHostFile(temporary.c_str(), mode[0] == 'a' ? "ab" : "r+b");
      if (!f) return failWith(temporary, nullptr);
    }
  }
  if (!writeAll(f, bytes.data(), bytes.size())) return failWith(temporary, f);
  return finish(temporary, f, path);
}

int copyFileSafely(const char* source, const char* target) {
  std::string temporary;
  FILE* f = createTemporaryFor(target, temporary);
  if (!f) return 0;
  std::fclose(f);
  if (!copyFileOverwrite(source, temporary.c_str())) return failWith(temporary, nullptr);
  f = openHostFile(temporary.c_str(), "ab");
  if (!f) return failWith(temporary, nullptr);
  return finish(temporary, f, target);
}
