// The record of the files pack game wrote; see pack_record.h.
#include "tools/pack/pack_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "runtime/crc_kernels.h"
#include "tools/pack/pack_plugins.h"
#include "tools/pack/pack_read.h"

namespace fs = std::filesystem;

namespace {

// A CRC-64 carried over pieces of the bytes (the archives' CRC-64, as the engine keys names).
struct Crc64 {
  uint64_t state = ~0ull;
  void add(const char* bytes, size_t n) {
    static const bool clmul = crc64ClmulAvailable();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    state = clmul && n >= 64 ? crc64UpdateClmul(state, p, n) : crc64UpdateTable(state, p, n);
  }
  uint64_t value() const { return ~state; }
};

// The size and CRC-64 of the file at path; false with errno set when it cannot be read.
bool fileBytes(const fs::path& path, uint64_t& size, uint64_t& crc) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  static char buffer[1 << 16];
  Crc64 sum;
  size = 0;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      sum.add(buffer, static_cast<size_t>(got));
      size += static_cast<uint64_t>(got);
    } else if (got == 0 || errno != EINTR) {
      const int error = errno;
      close(fd);
      errno = error;
      if (got < 0) return false;
      crc = sum.value();
      return true;
    }
  }
}

// Whether pack game writes a file of that name below the game folder.
bool recordableName(const std::string& name) {
  if (name.rfind("plugin/", 0) == 0) return recordablePluginName(name.substr(7));
  return std::any_of(std::begin(kGameFileNames), std::end(kGameFileNames),
                     [&](const char* own) { return name == own; });
}

// The record at path, 0 when read or when there is none; the system's error else, reported.
// Something that is no file (a FIFO would hold the read until another program wrote to it)
// is reported by what it is.
int readRecord(const fs::path& path, std::string& text) {
  text.clear();
  std::error_code ec;
  if (fs::status(path, ec).type() == fs::file_type::not_found) return 0;
  if (!fileOrFolder(fs::directory_entry(path, ec))) return EINVAL;
  const int error = readWholeFile(path, text);
  if (error != 0) std::fprintf(stderr, "pack: cannot read %s: %s\n", path.c_str(), std::strerror(error));
  return error;
}

// Each line of text, without its line feed.
template <typename Each>
void forEachLine(const std::string& text, Each each) {
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = std::min(text.find('\n', at), text.size());
    each(text.substr(at, end - at));
  }
}

}  // namespace

bool readGameRecord(const fs::path& gameDir, std::vector<RecordedFile>& files) {
  std::string record, plugins;
  if (readRecord(gameDir / kGameRecord, record) != 0 || readRecord(gameDir / kPluginRecord, plugins) != 0)
    return false;
  forEachLine(record, [&](const std::string& line) {
    RecordedFile file;
    int used = 0;
    if (std::sscanf(line.c_str(), "%" SCNu64 " %16" SCNx64 " %n", &file.size, &file.crc, &used) != 2 || used == 0)
      return;
    file.name = line.substr(static_cast<size_t>(used));
    file.bytes = true;
    if (recordableName(file.name)) files.push_back(std::move(file));
  });
  forEachLine(plugins, [&](const std::string& name) {
    RecordedFile file{"plugin/" + name};
    const bool known = std::any_of(files.begin(), files.end(), [&](const RecordedFile& f) { return f.name == file.name; });
    if (!known && recordablePluginName(name)) files.push_back(std::move(file));
  });
  return true;
}

bool gameRecord(const fs::path& gameDir, const std::vector<PackOutput>& outputs, std::string& record) {
  record = "# The files pack game wrote here: size, CRC-64, name. A later pack game removes one that it\n"
           "# no longer makes only while it holds these bytes.\n";
  for (const PackOutput& output : outputs) {
    if (output.remove) continue;
    uint64_t size = output.data.size(), crc = 0;
    if (output.copyOf.empty()) {
      Crc64 sum;
      sum.add(output.data.data(), output.data.size());
      crc = sum.value();
    } else if (!fileBytes(output.copyOf, size, crc)) {
      std::fprintf(stderr, "pack: cannot read %s: %s\n", output.copyOf.c_str(), std::strerror(errno));
      return false;
    }
    char line[64];
    std::snprintf(line, sizeof line, "%" PRIu64 " %016" PRIx64 " ", size, crc);
    record += line + output.target.lexically_relative(gameDir).generic_string() + "\n";
  }
  return true;
}

bool holdsRecordedBytes(const fs::path& path, const RecordedFile& file) {
  std::error_code ec;
  if (!file.bytes || fs::file_size(path, ec) != file.size || ec) return false;  // unread when the size tells
  uint64_t size = 0, crc = 0;
  return fileBytes(path, size, crc) && size == file.size && crc == file.crc;
}
