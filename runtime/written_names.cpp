// The file names scripts gave, as written, for the reports that name them.
#include <array>
#include <cstring>
#include <string>

#include "runtime/paths.h"

namespace {

// Enough for the names of one command (a sprite and its mask, a layered image); later
// names push them out. Per thread: read-ahead workers convert names too.
constexpr size_t kWrittenNames = 8;
struct WrittenName {
  std::string written;
  std::string converted;
  unsigned command = 0;  // the command that converted it (startCommandNames)
};
thread_local std::array<WrittenName, kWrittenNames> t_writtenNames;
thread_local size_t t_nextWrittenName = 0;
thread_local WrittenName t_heldName;  // an empty spelling: none
// The running command on this thread, and the last number given to one.
thread_local unsigned t_command = 0;
thread_local unsigned t_lastCommand = 0;

// The bytes of `entry`'s written spelling that `name` takes in its converted one.
bool writtenPart(const WrittenName& entry, const char* name, std::string& out) {
  const size_t at = entry.converted.find(name);
  if (at == std::string::npos) return false;
  out = entry.written.substr(at, std::strlen(name));
  return true;
}

}  // namespace

char* scriptPathToSlashes(char* path) {
  if (!std::strchr(path, '\\')) return path;  // nothing to convert, nothing to keep
  const std::string written = path;
  toForwardSlashes(path);
  // Only a name that had backslashes is worth keeping; names pass here more than once
  // on their way to the file opener, which changes nothing the second time.
  if (written == path) return path;
  WrittenName& slot = t_writtenNames[t_nextWrittenName];
  t_nextWrittenName = (t_nextWrittenName + 1) % kWrittenNames;
  slot.written = written;
  slot.converted = path;
  slot.command = t_command;
  return path;
}

std::string nameAsWritten(const char* name) {
  std::string written;
  if (!t_heldName.written.empty() && writtenPart(t_heldName, name, written)) return written;
  for (size_t k = 1; k <= kWrittenNames; ++k) {
    const WrittenName& entry = t_writtenNames[(t_nextWrittenName + kWrittenNames - k) % kWrittenNames];
    if (entry.command == t_command && writtenPart(entry, name, written)) return written;
  }
  return name;
}

std::string holdNameAsWritten(const std::string& written) {
  std::string before = std::move(t_heldName.written);
  t_heldName.written = written;
  t_heldName.converted = written;
  toForwardSlashes(t_heldName.converted.data());
  return before;
}

unsigned startCommandNames() {
  const unsigned outer = t_command;
  t_command = ++t_lastCommand;
  return outer;
}

void endCommandNames(unsigned outer) { t_command = outer; }
