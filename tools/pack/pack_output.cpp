// Writing pack's files all or none; see pack_output.h.
#include "tools/pack/pack_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/pack/pack_signals.h"

namespace fs = std::filesystem;

namespace {

// A hidden name beside target for pack's own use: ".pack-PID-N" with the suffix.
fs::path besideTarget(const fs::path& target, size_t n, const char* suffix) {
  return target.parent_path() / (".pack-" + std::to_string(getpid()) + "-" + std::to_string(n) + suffix);
}

// Makes the temporary file path, which must not be there yet, and notes it for a stop;
// null with errno set when it cannot be made.
std::FILE* beginTemporary(const fs::path& path) {
  holdStopSignals();
  std::FILE* f = std::fopen(path.c_str(), "wbx");
  const int error = errno;
  if (f) noteBegun(path, false);
  releaseStopSignals();
  errno = error;
  return f;
}

// Copies the file from into f, with its permission bits (a plug-in stays executable); false
// with the system's error of the failing read or write in reason, "cannot read FROM: ..."
// for a read.
bool copyInto(const fs::path& from, std::FILE* f, std::string& reason) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) {
    reason = "cannot read " + from.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat source {};
  if (fstat(fileno(in), &source) == 0) fchmod(fileno(f), source.st_mode & 07777);
  static char buffer[1 << 16];
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, in);
    if (got < sizeof buffer && std::ferror(in)) {
      reason = "cannot read " + from.string() + ": " + std::strerror(errno ? errno : EIO);
      break;
    }
    if (got > 0 && std::fwrite(buffer, 1, got, f) != got) {
      reason = std::strerror(errno ? errno : EIO);
      break;
    }
    if (got < sizeof buffer) {
      std::fclose(in);
      return true;
    }
  }
  std::fclose(in);
  return false;
}

// Writes the output (its data, or a copy of its file) into its temporary file, added to made
// once it is there; false with the system's error of the write, flush or close that failed
// in reason.
bool writeTemporary(const PackOutput& output, const fs::path& temporary, std::vector<fs::path>& made,
                    std::string& reason) {
  std::FILE* f = beginTemporary(temporary);
  if (!f) {
    reason = std::strerror(errno);
    return false;
  }
  made.push_back(temporary);
  const std::string& data = output.data;
  errno = 0;
  bool whole = true;
  if (!output.copyOf.empty()) {
    whole = copyInto(output.copyOf, f, reason);
  } else if (!data.empty() && std::fwrite(data.data(), 1, data.size(), f) != data.size()) {
    reason = std::strerror(errno ? errno : EIO);
    whole = false;
  }
  // The buffered tail is written on close: its error is the write's.
  if (std::fclose(f) != 0 && whole) {
    reason = std::strerror(errno ? errno : EIO);
    whole = false;
  }
  return whole;
}

void removeAll(const std::vector<fs::path>& files) {
  std::error_code ec;
  for (const fs::path& file : files) fs::remove(file, ec);
}

// Moves each temporary file over its target, all or none (stop signals held). A target that
// is there is first set aside under a hidden name (a file to remove is only set aside); when
// a move fails, every target gets back what it held, the new files go back to their
// temporary names, and failed and error tell which target failed and why.
bool moveIntoPlace(const std::vector<PackOutput>& outputs, const std::vector<fs::path>& temporaries, size_t& failed,
                   std::error_code& error) {
  const size_t count = outputs.size();
  std::vector<fs::path> asides(count);
  size_t setAside = 0, moved = 0;
  for (std::error_code ec; setAside < count; ++setAside) {
    const fs::path& target = outputs[setAside].target;
    if (fs::symlink_status(target, ec).type() == fs::file_type::not_found) continue;
    asides[setAside] = besideTarget(target, setAside, ".old");
    fs::rename(target, asides[setAside], error);
    if (error) {
      asides[setAside].clear();
      failed = setAside;
      break;
    }
  }
  if (setAside == count) {
    for (; moved < count; ++moved) {
      if (outputs[moved].remove) continue;
      fs::rename(temporaries[moved], outputs[moved].target, error);
      if (error) {
        failed = moved;
        break;
      }
    }
  }
  std::error_code ec;
  if (moved == count) {
    for (const fs::path& aside : asides)
      if (!aside.empty() && !fs::remove(aside, ec) && ec)
        std::fprintf(stderr, "pack: warning: cannot remove the earlier file %s: %s\n", aside.c_str(),
                     ec.message().c_str());
    return true;
  }
  for (size_t i = moved; i-- > 0;) {
    if (outputs[i].remove) continue;
    fs::rename(outputs[i].target, temporaries[i], ec);
    if (ec) fs::remove(outputs[i].target, ec);
  }
  for (size_t i = setAside; i-- > 0;) {
    if (asides[i].empty()) continue;
    fs::rename(asides[i], outputs[i].target, ec);
    if (ec)
      std::fprintf(stderr, "pack: the earlier %s is kept as %s: %s\n", outputs[i].target.c_str(), asides[i].c_str(),
                   ec.message().c_str());
  }
  return false;
}

}  // namespace

bool makeFolders(const fs::path& folder, std::vector<fs::path>& made) {
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path f = folder; !f.empty() && !fs::exists(f, ec); f = f.parent_path()) {
    missing.push_back(f);
    if (f == f.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    holdStopSignals();
    const bool created = fs::create_directory(*it, ec);
    if (created) noteBegun(*it, true);
    releaseStopSignals();
    if (!created && ec) {
      std::fprintf(stderr, "pack: cannot make the folder %s: %s\n", it->c_str(), ec.message().c_str());
      return false;
    }
    if (created) made.push_back(*it);
  }
  return true;
}

void removeFolders(const std::vector<fs::path>& made) {
  std::error_code ec;
  for (auto it = made.rbegin(); it != made.rend(); ++it) fs::remove(*it, ec);  // only an empty one goes
}

bool writeOutputs(const std::vector<PackOutput>& outputs) {
  // temporaries: each output's temporary file (none for a file to remove); made: those there.
  std::vector<fs::path> folders, made, temporaries(outputs.size());
  auto fail = [&](const fs::path& target, const std::string& reason) {
    // A copy whose source fails to read is named by its source alone.
    if (reason.rfind("cannot read ", 0) == 0) std::fprintf(stderr, "pack: %s\n", reason.c_str());
    else if (!target.empty()) std::fprintf(stderr, "pack: cannot write %s: %s\n", target.c_str(), reason.c_str());
    holdStopSignals();
    removeAll(made);
    removeFolders(folders);
    forgetBegun();
    releaseStopSignals();
    return false;
  };
  for (size_t i = 0; i < outputs.size(); ++i) {
    const PackOutput& output = outputs[i];
    if (output.remove) continue;
    std::error_code ec;
    if (fs::is_directory(output.target, ec)) return fail(output.target, "a folder has that name");
    if (!makeFolders(output.target.parent_path(), folders)) return fail({}, {});
    temporaries[i] = besideTarget(output.target, i, ".tmp");
    std::string reason;
    if (!writeTemporary(output, temporaries[i], made, reason)) return fail(output.target, reason);
  }
  // The end-to-end tests stop pack here, with every temporary file whole and none moved yet,
  // to signal it or to take a temporary file away.
  if (std::getenv("PACK_TEST_STOP_BEFORE_MOVES")) raise(SIGSTOP);
  holdStopSignals();
  size_t failed = 0;
  std::error_code error;
  if (!moveIntoPlace(outputs, temporaries, failed, error)) {
    if (!outputs[failed].remove) return fail(outputs[failed].target, error.message());
    std::fprintf(stderr, "pack: cannot remove %s: %s\n", outputs[failed].target.c_str(), error.message().c_str());
    return fail({}, {});
  }
  forgetBegun();
  releaseStopSignals();
  return true;
}
