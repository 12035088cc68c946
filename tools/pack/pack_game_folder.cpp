// What pack game meets in the game folder it writes; see pack_game_folder.h.
#include "tools/pack/pack_game_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/game_info.h"
#include "tools/pack/pack_signals.h"

namespace fs = std::filesystem;

namespace {

int g_heldFolder = -1;                // the game folder, locked; -1 when none is held
std::vector<fs::path> g_madeFolders;  // the folders made to hold it

// Names alike but for the case of ASCII letters, as the engine compares them when it looks
// a file up.
bool sameNameNoCase(const std::string& a, const std::string& b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

bool isWritten(const std::vector<fs::path>& written, const fs::path& path) {
  return std::find(written.begin(), written.end(), path) != written.end();
}

bool isRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

// The process id of a name pack gives its own files (".pack-PID-N.tmp" or ".old"), 0 for
// any other name.
long packFileOwner(const std::string& name) {
  constexpr std::string_view prefix = ".pack-";
  if (name.size() < prefix.size() + 7 || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string_view suffix = std::string_view(name).substr(name.size() - 4);
  if (suffix != ".tmp" && suffix != ".old") return 0;
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  const size_t dash = middle.find('-');
  auto digits = [](const std::string& s) {
    return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (dash == std::string::npos || !digits(middle.substr(0, dash)) || !digits(middle.substr(dash + 1))) return 0;
  return std::strtol(middle.c_str(), nullptr, 10);
}

// Whether a process of that id is there: its files may still be in use.
bool processAlive(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

}  // namespace

bool holdGameFolder(const fs::path& game) {
  // A folder removed or replaced between its opening and its lock is no longer the one the
  // name gives: the one there now is held instead.
  for (int attempt = 0; attempt < 16; ++attempt) {
    if (!makeFolders(game, g_madeFolders)) return false;
    const int fd = open(game.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "pack: cannot open the game folder %s: %s\n", game.c_str(), std::strerror(errno));
      return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      close(fd);
      // The folders made here are the other run's now: never removed from under it.
      holdStopSignals();
      forgetBegun();
      releaseStopSignals();
      g_madeFolders.clear();
      std::fprintf(stderr, "pack: another pack game is writing %s; nothing written (run it again once that one "
                   "has ended)\n", game.c_str());
      return false;
    }
    // A file system without locks leaves the folder unheld, as it was before locks.
    struct stat held {}, named {};
    if (fstat(fd, &held) == 0 && stat(game.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      g_heldFolder = fd;
      return true;
    }
    close(fd);
  }
  std::fprintf(stderr, "pack: the game folder %s keeps being replaced; nothing written\n", game.c_str());
  return false;
}

void releaseGameFolder(bool written) {
  holdStopSignals();
  if (!written) removeFolders(g_madeFolders);
  g_madeFolders.clear();
  forgetBegun();
  releaseStopSignals();
  if (g_heldFolder >= 0) close(g_heldFolder);
  g_heldFolder = -1;
}

bool pluginFolderOwn(const fs::path& game, const std::vector<PackOutput>& outputs,
                     const std::vector<RecordedFile>& recorded) {
  const fs::path plugin = game / "plugin";
  std::error_code ec;
  if (fs::symlink_status(plugin, ec).type() != fs::file_type::symlink) return true;
  auto inPlugin = [&](const PackOutput& o) { return o.target.parent_path() == plugin; };
  auto recordedThere = [&](const RecordedFile& f) {
    return f.name.rfind("plugin/", 0) == 0 && isRegularFile(game / f.name);
  };
  if (std::none_of(outputs.begin(), outputs.end(), inPlugin) &&
      std::none_of(recorded.begin(), recorded.end(), recordedThere))
    return true;
  std::fprintf(stderr, "pack: %s is a link to %s: pack game copies plug-ins, and removes the copies it made, only in a "
               "plugin folder of the game's own (make it a folder); nothing written\n", plugin.c_str(),
               fs::read_symlink(plugin, ec).c_str());
  return false;
}

void addEarlierFiles(const fs::path& game, const std::vector<RecordedFile>& recorded,
                     const std::vector<fs::path>& written, std::vector<PackOutput>& removals,
                     std::vector<std::string>& told) {
  static const std::string kNotMade = ", which this source does not make";
  // Removed when pack game wrote it and it holds those bytes still, else kept: told with
  // removed or keptBeside after the name, and why it is kept.
  auto decide = [&](const fs::path& path, const RecordedFile* file, const std::string& removed,
                    const std::string& keptBeside) {
    // A case variant of a recorded name is that file only with its bytes (renamed, or
    // copied from a system that has no case).
    const bool renamed = file && path.filename() != fs::path(file->name).filename();
    const char* kept = !file         ? "pack game's record does not name it"
                       : !file->bytes ? "an earlier record names it without its bytes: it may be one put there by hand"
                       : holdsRecordedBytes(path, *file) ? nullptr
                       : renamed                         ? "pack game's record does not name it"
                                                         : "its bytes changed since pack game wrote it";
    if (kept) {
      told.push_back("pack: kept " + path.string() + keptBeside + ": " + kept);
      return;
    }
    removals.push_back({path, {}, {}, true});
    told.push_back("pack: removed the earlier " + path.string() + removed);
  };
  // A link the engine reads through is the author's: pack game never writes one.
  auto keptLink = [&](const fs::path& path, const std::string& keptBeside) {
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() != fs::file_type::symlink) return false;
    told.push_back("pack: kept " + path.string() + keptBeside + ": a link, which pack game never writes");
    return true;
  };
  std::error_code ec;
  for (auto it = fs::directory_iterator(game, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    const auto own = std::find_if(std::begin(kGameFileNames), std::end(kGameFileNames),
                                  [&](const char* o) { return sameNameNoCase(name, o); });
    if (own == std::end(kGameFileNames) || isWritten(written, path)) continue;
    const auto file = std::find_if(recorded.begin(), recorded.end(),
                                   [&](const RecordedFile& f) { return sameNameNoCase(f.name, name); });
    const fs::path exact = game / *own;
    const bool replaced = isWritten(written, exact);
    const std::string keptBeside =
        replaced ? " beside " + exact.string() + ", which the engine reads in its place" : kNotMade;
    if (keptLink(path, keptBeside) || !isRegularFile(path)) continue;
    decide(path, file == recorded.end() ? nullptr : &*file,
           replaced ? ", which " + exact.string() + " replaces (the engine finds a name in any case)" : kNotMade,
           keptBeside);
  }
  if (const fs::path record = game / kPluginRecord; isRegularFile(record) && !isWritten(written, record))
    removals.push_back({record, {}, {}, true});
  for (const RecordedFile& file : recorded) {
    const fs::path path = game / file.name;
    if (file.name.rfind("plugin/", 0) != 0 || isWritten(written, path) || keptLink(path, kNotMade) ||
        !isRegularFile(path))
      continue;
    decide(path, &file, kNotMade, kNotMade);
  }
}

void addLeftovers(const fs::path& game, std::vector<PackOutput>& removals, std::vector<std::string>& told) {
  std::error_code ec;
  // Never through a link: what lies there is not the game's.
  const bool ownPlugins = fs::symlink_status(game / "plugin", ec).type() == fs::file_type::directory;
  std::vector<fs::path> left;
  for (const fs::path& folder : {game, game / "plugin"}) {
    if (folder != game && !ownPlugins) continue;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const long pid = packFileOwner(it->path().filename().string());
      if (pid <= 0 || processAlive(pid)) continue;
      std::error_code kind;
      const fs::file_type type = it->symlink_status(kind).type();
      if (type == fs::file_type::regular || type == fs::file_type::symlink) left.push_back(it->path());
    }
  }
  std::sort(left.begin(), left.end());
  for (const fs::path& path : left) {
    removals.push_back({path, {}, {}, true});
    told.push_back("pack: removed " + path.string() + ", left by a pack that was stopped before it ended");
  }
}
