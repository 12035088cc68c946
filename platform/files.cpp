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

FILE* hostOpenRegularFile(const std::string& path) {
  // O_NONBLOCK so that opening a FIFO does not wait for a writer; reads block as usual.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    error = errno;
  FILE* f = error ? nullptr : fdopen(fd, "rb");
  if (!f) {
    if (!error) error = errno;
    close(fd);
    errno = error;
  }
  return f;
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
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return 0;
  struct stat st;
  if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(in);
    return 0;
  }
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    close(in);
    return 0;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  if (ok) {
    timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
  }
  close(in);
  if (close(out) != 0) ok = false;
  return ok ? 1 : 0;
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
