// Reading the files pack takes in; see pack_read.h.
#include "tools/pack/pack_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

int readWholeFile(const std::filesystem::path& path, std::string& out, uint64_t limit) {
  out.clear();
  // O_CLOEXEC keeps the descriptor from passing to any program this process starts.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  // A folder opens too: its first read fails with EISDIR.
  struct stat st {};
  // The size is only a hint: it reserves space and refuses an oversized file before any read,
  // while empty or non-regular files are still read to their end by the loop.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    if (static_cast<uint64_t>(st.st_size) > limit) {
      close(fd);
      return EFBIG;
    }
    out.reserve(static_cast<size_t>(st.st_size));
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // The limit is checked before appending: with limit 100, 90 bytes held and 20 more read, 110
    // exceeds it, so out is cleared and EFBIG returned.
    if (got > 0 && out.size() + static_cast<uint64_t>(got) > limit) {
      close(fd);
      out.clear();
      return EFBIG;
    } else if (got > 0) {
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

bool fileOrFolder(const std::filesystem::directory_entry& entry) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // status follows links, so a link whose target is gone or that loops sets ec and is reported
  // with that message.
  const fs::file_type type = fs::status(entry.path(), ec).type();
  if (ec) {
    std::fprintf(stderr, "pack: cannot read %s: %s\n", entry.path().c_str(), ec.message().c_str());
    return false;
  }
  const char* what = nullptr;
  switch (type) {
    case fs::file_type::regular:
    case fs::file_type::directory:
      return true;
    case fs::file_type::fifo:
      what = "a FIFO (named pipe)";
      break;
    case fs::file_type::character:
    case fs::file_type::block:
      what = "a device";
      break;
    case fs::file_type::socket:
      what = "a socket";
      break;
    default:
      what = "something other than a file";
      break;
  }
  // The prefix is added when the entry itself is a link, telling that its target, not the entry,
  // is of the wrong kind.
  std::fprintf(stderr, "pack: cannot read %s: %s%s, not a file\n", entry.path().c_str(),
               entry.is_symlink(ec) ? "a link to " : "", what);
  return false;
}

bool enterFolder(const std::filesystem::path& path, size_t depth, std::vector<EnteredFolder>& chain) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    std::fprintf(stderr, "pack: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  // Dropping entries past depth removes the folders of a branch walked earlier, so only the
  // folders this path lies in are compared; with chain [src, a, a/b] and depth 1, only src
  // remains.
  chain.resize(std::min(depth, chain.size()));
  for (const EnteredFolder& folder : chain) {
    // Device and inode identify the folder whatever path reached it, so a link back up is caught.
    if (folder.device != st.st_dev || folder.inode != st.st_ino) continue;
    std::fprintf(stderr, "pack: cannot read %s: the folder %s again, reached through a link: it would hold itself "
                 "without end\n", path.c_str(), folder.path.c_str());
    return false;
  }
  chain.push_back({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), path});
  return true;
}

bool optionalFolder(const std::filesystem::path& path, bool& there) {
  namespace fs = std::filesystem;
  std::error_code ec;
  there = false;
  // Nothing of that name, not even a link, means the folder is simply absent: true with there
  // false.
  if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return true;
  const fs::file_type type = fs::status(path, ec).type();
  if (type == fs::file_type::directory) {
    there = true;
    return true;
  }
  std::fprintf(stderr, "pack: cannot read %s: %s\n", path.c_str(),
               ec ? ec.message().c_str() : type == fs::file_type::regular ? std::strerror(ENOTDIR) : "not a folder");
  return false;
}
