// Reading the files pack takes in; see pack_read.h.
#include "tools/pack/pack_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int readWholeFile(const std::filesystem::path& path, std::string& out) {
  out.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  // A folder opens too: its first read fails with EISDIR.
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      out.append(buffer, static_cast<size_t>(got));
    } else if (got == 0) {
      close(fd);
      return 0;
    } else if (errno != EINTR) {
      const int error = errno;
      close(fd);
      out.clear();
      return error;
    }
  }
}

bool readReported(const std::filesystem::path& path, std::string& out) {
  const int error = readWholeFile(path, out);
  if (error == 0) return true;
  std::fprintf(stderr, "pack: cannot read %s: %s\n", path.c_str(), std::strerror(error));
  return false;
}

bool linkReachable(const std::filesystem::directory_entry& entry) {
  std::error_code ec;
  if (!entry.is_symlink(ec)) return true;
  (void)std::filesystem::status(entry.path(), ec);
  if (!ec) return true;
  std::fprintf(stderr, "pack: cannot read %s: %s\n", entry.path().c_str(), ec.message().c_str());
  return false;
}
