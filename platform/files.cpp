// Host file system calls over POSIX.
#include "platform/files.h"

#include <cstdio>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool sameNameNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca += 0x20;
    if (cb >= 'A' && cb <= 'Z') cb += 0x20;
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

// Name in folder matching component without regard to case; empty when none.
std::string findNoCase(const std::string& folder, const std::string& component) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* e = readdir(dir)) {
    // Of several matches take the first in byte order, so the choice does not depend
    // on the folder's entry order.
    if (sameNameNoCase(e->d_name, component.c_str()) && (found.empty() || found > e->d_name)) found = e->d_name;
  }
  closedir(dir);
  return found;
}

}  // namespace

std::string hostResolvePath(const std::string& path) {
  if (path.empty() || exists(path)) return path;
  std::string built;  // resolved prefix, ending in "/" unless empty
  size_t pos = 0;
  if (path[0] == '/') {
    built = "/";
    pos = 1;
  }
  while (pos < path.size()) {
    size_t end = path.find('/', pos);
    bool last = end == std::string::npos;
    if (last) end = path.size();
    std::string component = path.substr(pos, end - pos);
    pos = last ? end : end + 1;
    if (component.empty()) continue;  // doubled separator
    std::string candidate = built + component;
    if (component != "." && component != ".." && !exists(candidate)) {
      std::string match = findNoCase(built, component);
      if (match.empty()) {
        // Nothing further can match below a missing folder: keep the rest as written.
        return candidate + (last ? "" : "/") + path.substr(pos);
      }
      candidate = built + match;
    }
    built = candidate;
    if (!last) built += '/';
  }
  return built;
}

int hostPathKind(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return -1;
  return S_ISDIR(st.st_mode) ? 1 : 0;
}

namespace {

// The open flags of a C library mode ("rb", "w", "a+", "r+b", "wbx" ...); false for none.
bool openFlagsOf(const char* mode, int& flags) {
  switch (mode ? mode[0] : 0) {
    case 'r': flags = O_RDONLY; break;
    case 'w': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return false;
  }
  for (const char* c = mode + 1; *c; ++c) {
    if (*c == '+') flags = (flags & ~O_ACCMODE) | O_RDWR;
    else if (*c == 'x') flags |= O_EXCL;
  }
  return true;
}

int kindError(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : EINVAL; }

// A descriptor of the regular file at path opened with flags (open's; a file made has
// 0666 less the umask), or -1 with errno set; st is the open file's status (before any
// truncation). Anything else is refused before it is opened (a device is never opened) and,
// should it take the file's place meanwhile, after the open, which does not wait
// (O_NONBLOCK: a FIFO with no other end); a truncation waits for the test.
int openRegularDescriptor(const std::string& path, int flags, struct stat& st) {
  // An exclusive creation opens nothing that is there (it fails with EEXIST as it should).
  if (!(flags & O_EXCL) && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = kindError(st);
    return -1;
  }
  const int fd = open(path.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == ENXIO) errno = EINVAL;  // a FIFO with no reader, opened for writing
    return -1;
  }
  int error = 0;
  if (fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = kindError(st);
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    error = errno;
  else if ((flags & O_TRUNC) && ftruncate(fd, 0) != 0)
    error = errno;
  if (error) {
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// A stream over fd for mode (whose "x" the open has done); null, fd closed, on failure.
FILE* streamOf(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  std::string streamMode;
  for (const char* c = mode; *c; ++c)
    if (*c != 'x') streamMode += *c;
  FILE* f = fdopen(fd, streamMode.c_str());
  if (!f) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return f;
}

}  // namespace

FILE* hostOpenRegularFile(const std::string& path, const char* mode) {
  int flags = 0;
  if (!openFlagsOf(mode, flags)) return nullptr;
  struct stat st;
  return streamOf(openRegularDescriptor(path, flags, st), mode);
}

int hostIsRegularFile(const std::string& path) {
  struct stat st;
  if (path.empty()) {
    errno = ENOENT;
    return 0;
  }
  if (stat(path.c_str(), &st) != 0) return 0;
  if (S_ISREG(st.st_mode)) return 1;
  errno = kindError(st);
  return 0;
}

int hostAppendWhole(const std::string& path, const std::string& bytes, uint64_t limit) {
  struct stat st;
  const int fd = openRegularDescriptor(path, O_WRONLY | O_CREAT | O_APPEND, st);
  if (fd < 0) return 0;
  int error = 0;
  const uint64_t before = static_cast<uint64_t>(st.st_size);
  if (before + bytes.size() > limit) {
    close(fd);
    return -1;
  }
  size_t done = 0;
  while (!error && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : ENOSPC;
    else done += static_cast<size_t>(n);
  }
  // A part that went in comes off again: the file ends where it ended.
  if (error && done > 0) (void)!ftruncate(fd, static_cast<off_t>(before));
  close(fd);
  errno = error;
  return error ? 0 : 1;
}

int hostReplaceableFile(const std::string& path, HostReplacedFile& file) {
  file = HostReplacedFile{};
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? 1 : 0;
  if (!S_ISREG(st.st_mode)) {
    errno = kindError(st);
    return 0;
  }
  // The rights a plain open for writing would be given: the effective user's, a
  // superuser's included, and none on a read-only file system.
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return 0;
  file.exists = true;
  file.mode = st.st_mode & 07777;
  file.owner = st.st_uid;
  file.group = st.st_gid;
  return 1;
}

FILE* hostCreateNewFile(const std::string& path, bool ownerOnly) {
  return streamOf(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666), "wb");
}

void hostKeepFileAttributes(FILE* stream, const HostReplacedFile& file) {
  if (!file.exists) return;
  const int fd = fileno(stream);
  // Owner and group before the mode: a change of owner clears set-ID bits. Only a superuser
  // may give the file away; a player may still set a group of their own.
  if (fchown(fd, file.owner, file.group) != 0) (void)!fchown(fd, static_cast<uid_t>(-1), file.group);
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  mode_t mode = file.mode;
  if (st.st_gid != file.group) mode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
  // A file system without modes (FAT) refuses; the file then keeps the owner-only mode.
  (void)!fchmod(fd, mode);
}

int hostMakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return 1;
  if (errno != EEXIST) return 0;
  if (hostPathKind(path) == 1) return 1;
  errno = ENOTDIR;  // a file stands where the folder goes: what a path through it meets
  return 0;
}

int hostRemoveFile(const std::string& path) { return !path.empty() && unlink(path.c_str()) == 0 ? 1 : 0; }

int hostRenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 1;
  if (errno != EINVAL && errno != ENOSYS) return 0;
  // File systems without the flag: test, then rename (not atomic, but keeps the rule).
  if (exists(to)) {
    errno = EEXIST;
    return 0;
  }
  return std::rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

int hostRenameReplacing(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty() || std::rename(from.c_str(), to.c_str()) != 0) return 0;
  // The rename itself lives in the folder: flush that too, or a crash could undo it.
  const size_t cut = to.rfind('/');
  const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : to.substr(0, cut);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);  // best effort: some file systems refuse it on folders
    close(fd);
  }
  return 1;
}

int hostSyncStream(FILE* stream) {
  if (std::fflush(stream) != 0) return 0;
  return fsync(fileno(stream)) == 0 || errno == EINVAL ? 1 : 0;  // EINVAL: no syncing here (a pipe)
}

int hostCopyFile(const std::string& from, const std::string& to) {
  struct stat st, target;
  int in = openRegularDescriptor(from, O_RDONLY, st);
  if (in < 0) return 0;
  int out = openRegularDescriptor(to, O_WRONLY | O_CREAT | O_TRUNC, target);
  if (out < 0) {
    const int error = errno;
    close(in);
    errno = error;
    return 0;
  }
  char buffer[65536];
  int error = 0;
  while (!error) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    for (ssize_t done = 0; done < n && !error;) {
      const ssize_t w = write(out, buffer + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) error = w < 0 ? errno : ENOSPC;
      else done += w;
    }
  }
  if (!error) {
    timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
  }
  close(in);
  if (close(out) != 0 && !error) error = errno;
  errno = error;
  return error ? 0 : 1;
}

uint64_t hostLastWriteMs(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000u + static_cast<uint64_t>(st.st_mtim.tv_nsec) / 1000000u;
}

std::vector<HostFolderEntry> hostListFolder(const std::string& path) {
  std::vector<HostFolderEntry> entries;
  DIR* dir = opendir(path.empty() ? "." : path.c_str());
  if (!dir) return entries;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool folder, link = e->d_type == DT_LNK;
    if (e->d_type == DT_DIR) {
      folder = true;
    } else if (e->d_type == DT_UNKNOWN || link) {
      const std::string full = path + "/" + name;
      struct stat st;
      if (e->d_type == DT_UNKNOWN) link = lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
      folder = hostPathKind(full) == 1;
    } else {
      folder = false;
    }
    entries.push_back({std::move(name), folder, link});
  }
  closedir(dir);
  return entries;
}

std::string hostCurrentFolder() {
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) return {};
  return buffer;
}
