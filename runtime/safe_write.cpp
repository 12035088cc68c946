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

namespace {

// The host form of a code-page target; false with errno set when it has none.
bool hostTargetOf(const char* path, std::string& host) {
  host = *path ? toHostPath(path) : std::string();
  if (!host.empty()) return true;
  errno = *path ? EILSEQ : ENOENT;
  return false;
}

// What is at the target decides whether it may be replaced, as a plain write to it would be
// allowed: nothing, or a regular file the process may write. A folder, FIFO or device is
// refused at once (never read, waited on or written), and so is a file its permissions
// protect from this process.
bool replaceable(const char* path, std::string& host, HostReplacedFile& file) {
  return hostTargetOf(path, host) && hostReplaceableFile(host, file);
}

// A fresh hidden name in the target's folder (host form), and the file created under it
// exclusively (so two writers never share one): readable by the owner alone when it is to
// replace a file, whose mode it takes only when it is complete (finish). Null with errno set.
FILE* createTemporaryFor(const std::string& host, bool replacing, std::string& temporary) {
  static std::atomic<uint32_t> counter{0};
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  const size_t cut = host.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string() : host.substr(0, cut + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + ".save-" + itos16(static_cast<uint32_t>(ticks)) + "-" + itos16(counter++) + ".tmp";
    if (FILE* f = hostCreateNewFile(temporary, replacing)) return f;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// The temporary file for path, after the test whether path may be replaced at all.
FILE* beginFor(const char* path, std::string& temporary) {
  std::string host;
  HostReplacedFile file;
  if (!replaceable(path, host, file)) return nullptr;
  return createTemporaryFor(host, file.exists, temporary);
}

int failWith(const std::string& temporary, FILE* f) {
  const int error = errno;
  if (f) std::fclose(f);
  hostRemoveFile(temporary);
  errno = error ? error : EIO;
  return 0;
}

// Gives the finished temporary file the mode, owner and group of the file it replaces,
// flushes it to the disk and moves it over path (or, when not replacing, to path only while
// nothing is there). The target is tested again: it may have changed while the file was made.
int finish(const std::string& temporary, FILE* f, const char* path, bool replace = true) {
  std::string host;
  HostReplacedFile file;
  if (replace) {
    if (!replaceable(path, host, file)) return failWith(temporary, f);
    hostKeepFileAttributes(f, file);
  } else if (!hostTargetOf(path, host)) {
    return failWith(temporary, f);
  }
  if (!hostSyncStream(f)) return failWith(temporary, f);
  if (std::fclose(f) != 0) return failWith(temporary, nullptr);
  if (!(replace ? hostRenameReplacing(temporary, host) : hostRenameNoReplace(temporary, host)))
    return failWith(temporary, nullptr);
  return 1;
}

bool writeAll(FILE* f, const void* data, size_t size) { return size == 0 || std::fwrite(data, 1, size, f) == size; }

}  // namespace

FILE* beginSafeWrite(const char* path, std::string& temporary) { return beginFor(path, temporary); }

int endSafeWrite(FILE* stream, const std::string& temporary, const char* path, bool complete) {
  // A write that failed part-way leaves only the stream's error mark once its buffer is gone.
  if (!complete || std::fflush(stream) != 0 || std::ferror(stream)) return failWith(temporary, stream);
  return finish(temporary, stream, path);
}

int writeFileSafely(const char* path, const void* data, size_t size) {
  std::string temporary;
  FILE* f = beginFor(path, temporary);
  if (!f) return 0;
  return endSafeWrite(f, temporary, path, writeAll(f, data, size));
}

int writeNewFileSafely(const char* path, const void* data, size_t size) {
  std::string host, temporary;
  if (!hostTargetOf(path, host)) return 0;
  FILE* f = createTemporaryFor(host, false, temporary);
  if (!f) return 0;
  if (!writeAll(f, data, size)) return failWith(temporary, f);
  return finish(temporary, f, path, false);
}

int writeStringFileSafely(const char* path, const std::string& data, const char* mode) {
  const std::string bytes = std::strchr(mode, 'b') ? data : textModeBytes(data);
  std::string host, temporary;
  HostReplacedFile file;
  if (!replaceable(path, host, file)) return 0;
  if (mode[0] == 'r' && !file.exists) {
    errno = ENOENT;
    return 0;
  }
  FILE* f = createTemporaryFor(host, file.exists, temporary);
  if (!f) return 0;
  if ((mode[0] == 'a' || mode[0] == 'r') && file.exists) {
    // Appending and updating start from the current file, a regular one (read, never waited on).
    std::fclose(f);
    f = nullptr;
    if (!hostCopyFile(host, temporary)) return failWith(temporary, nullptr);
    f = hostOpenRegularFile(temporary, mode[0] == 'a' ? "ab" : "r+b");
    if (!f) return failWith(temporary, nullptr);
  }
  if (!writeAll(f, bytes.data(), bytes.size())) return failWith(temporary, f);
  return finish(temporary, f, path);
}

int copyFileSafely(const char* source, const char* target) {
  std::string from, temporary;
  if (!hostTargetOf(source, from)) return 0;
  FILE* f = beginFor(target, temporary);
  if (!f) return 0;
  std::fclose(f);
  if (!hostCopyFile(from, temporary)) return failWith(temporary, nullptr);
  f = hostOpenRegularFile(temporary, "ab");
  if (!f) return failWith(temporary, nullptr);
  return finish(temporary, f, target);
}
