// The plug-ins pack game copies; see pack_plugins.h.
#include "tools/pack/pack_plugins.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/pack/pack_read.h"

namespace fs = std::filesystem;

namespace {

// Bytes below 0x20 and DEL count; the byte is taken unsigned, so bytes of 0x80 and above (as in
// UTF-8 names) are not control characters.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A name with its control characters written as \n, \t or \xNN, to be shown on a line.
std::string shown(const std::string& name) {
  std::string out;
  for (const char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Line feed and tab are control bytes too, so they are matched before the general case to get
    // their short escapes.
    if (byte == '\n') out += "\\n";
    else if (byte == '\t') out += "\\t";
    else if (isControl(byte)) {
      // The longest escape, "\x7F", is four characters plus the terminating NUL, well within 8.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else out += c;
  }
  return out;
}

}  // namespace

fs::path builtPluginFolder() {
  std::error_code ec;
  // A failed read of the link gives an empty path, which pluginCopies treats as no plug-in folder
  // and warns of.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // Three steps up from BUILD/tools/pack/pack: BUILD/tools/pack, BUILD/tools, then BUILD, to which
  // "plugin" is added.
  return ec ? fs::path() : self.parent_path().parent_path().parent_path() / "plugin";
}

bool pluginCopies(const fs::path& from, const fs::path& gameDir, std::vector<PackOutput>& copies,
                  std::string& summary) {
  std::error_code ec;
  // A missing folder is a warning, not a failure: true, with copies and summary left as they were.
  if (from.empty() || !fs::is_directory(from, ec)) {
    std::fprintf(stderr, "pack: warning: no plug-in folder %s; the game gets no plug-ins (give --plugins DIR)\n",
                 from.c_str());
    return true;
  }
  const fs::path target = gameDir / "plugin";
  // Entries already in copies are not counted in the summary: with 3 there and 2 plug-ins added,
  // size 5 minus 3 gives "2 plug-ins".
  const size_t others = copies.size();
  for (auto it = fs::directory_iterator(from, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code kind;
    // A .so entry that is a FIFO, a device or a link whose target is gone fails the run here,
    // before is_regular_file below would quietly pass it over.
    if (it->path().extension() == ".so" && !fileOrFolder(*it)) return false;
    // is_regular_file follows links, so a link to a library is copied; a folder named *.so passes
    // fileOrFolder but is skipped here.
    if (!it->is_regular_file(kind) || it->path().extension() != ".so") continue;
    const std::string name = it->path().filename().string();
    if (!recordablePluginName(name)) {
      std::fprintf(stderr, "pack: %s: a plug-in whose name holds a control character, which the game's record of "
                   "its plug-ins cannot hold (rename it); nothing written\n", (from / shown(name)).c_str());
      return false;
    }
    // No data and copyOf set to the source: writeOutputs copies the library, with its permission
    // bits, at write time.
    copies.push_back({target / name, {}, it->path()});
  }
  // An error while listing ends the loop with ec set, so a listing cut short is reported rather
  // than taken as complete.
  if (ec) {
    std::fprintf(stderr, "pack: cannot read %s: %s\n", from.c_str(), ec.message().c_str());
    return false;
  }
  summary = "pack: " + std::to_string(copies.size() - others) + " plug-ins into " + target.string();
  return true;
}

bool recordablePluginName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && fs::path(name).extension() == ".so" &&
         std::none_of(name.begin(), name.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); });
}
