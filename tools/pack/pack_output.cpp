// Writing pack's files all or none; see pack_output.h.
#include "tools/pack/pack_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// Writes data to path; false with errno set.
bool writeFile(const fs::path& path, const std::string& data) {
  std::FILE* f = std::fopen(path.c_str(), "wbx");
  if (!f) return false;
  const bool whole = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
  const int error = errno;
  if (std::fclose(f) != 0 || !whole) {
    if (!whole) errno = error ? error : EIO;
    return false;
  }
  return true;
}

void removeAll(const std::vector<fs::path>& files) {
  std::error_code ec;
  for (const fs::path& file : files) fs::remove(file, ec);
}

}  // namespace

bool makeParentFolders(const fs::path& path, std::vector<fs::path>& made) {
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path folder = path.parent_path(); !folder.empty() && !fs::exists(folder, ec);
       folder = folder.parent_path()) {
    missing.push_back(folder);
    if (folder == folder.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!fs::create_directory(*it, ec) && ec) {
      std::fprintf(stderr, "pack: cannot make the folder %s: %s\n", it->c_str(), ec.message().c_str());
      return false;
    }
    made.push_back(*it);
  }
  return true;
}

void removeFolders(const std::vector<fs::path>& made) {
  std::error_code ec;
  for (auto it = made.rbegin(); it != made.rend(); ++it) fs::remove(*it, ec);  // only an empty one goes
}

bool writeOutputs(const std::vector<PackOutput>& outputs) {
  std::vector<fs::path> folders, temporaries;
  auto fail = [&](const fs::path& target, const std::string& reason) {
    if (!target.empty()) std::fprintf(stderr, "pack: cannot write %s: %s\n", target.c_str(), reason.c_str());
    removeAll(temporaries);
    removeFolders(folders);
    return false;
  };
  for (const PackOutput& output : outputs) {
    std::error_code ec;
    if (fs::is_directory(output.target, ec)) return fail(output.target, "a folder has that name");
    if (!makeParentFolders(output.target, folders)) return fail({}, {});
    const fs::path temporary = output.target.parent_path() / (".pack-" + std::to_string(getpid()) + "-" +
                                                              std::to_string(temporaries.size()) + ".tmp");
    if (output.copyOf.empty()) {
      if (!writeFile(temporary, output.data)) {
        const std::string reason = std::strerror(errno);
        fs::remove(temporary, ec);
        return fail(output.target, reason);
      }
      temporaries.push_back(temporary);
    } else {
      temporaries.push_back(temporary);
      if (!fs::copy_file(output.copyOf, temporary, ec)) return fail(output.target, ec.message());
    }
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    std::error_code ec;
    fs::rename(temporaries[i], outputs[i].target, ec);
    if (ec) {
      // The ones before are in place already; the rest are left as they were.
      const std::vector<fs::path> rest(temporaries.begin() + static_cast<std::ptrdiff_t>(i), temporaries.end());
      temporaries = rest;
      folders.clear();
      return fail(outputs[i].target, ec.message());
    }
  }
  return true;
}
