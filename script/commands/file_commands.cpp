// File and folder commands, and the replace-through-a-temporary-file writes they and
// saveText use.
#include "script/commands/file_commands.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/convert.h"
#include "runtime/crc.h"
#include "runtime/dbcs.h"
#include "runtime/files.h"
#include "runtime/keyvalue.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "script/archive/archive.h"
#include "script/host/command_args.h"
#include "script/host/command_table.h"
#include "script/commands/commands_cp932.h"
#include "script/core/error_report.h"
#include "script/core/expression.h"
#include "script/core/script_cp932.h"
#include "script/host/script_host.h"
#include "script/host/script_host_messages.h"
#include "script/commands/text_buffer.h"
#include "script/core/variables.h"
#include "shell/shell.h"

namespace {

std::string argString(void* vm, int i) {
  const char* text = g_scriptHost.getArgString(vm, i);
  return text ? std::string(text) : std::string();
}

// Commands that change files check their result argument first, so that an outcome
// they could not deliver is never acted upon.
bool intResultReady(void* vm, int i) {
  if (g_scriptHost.isIntVariableArg(vm, i)) return true;
  errorc(kBadIntVariable, 1);
  return false;
}

// The folder part of path, up to and including its last separator ("" for none).
std::string folderOf(const std::string& path) {
  size_t end = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (g_leadByteSet[static_cast<unsigned char>(path[i])]) ++i;
    else if (path[i] == '/' || path[i] == '\\') end = i + 1;
  }
  return path.substr(0, end);
}

// A short hidden name in path's folder that does not exist yet (listings skip it).
std::string temporaryNameFor(const std::string& path) {
  static std::atomic<uint32_t> counter{0};
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string folder = folderOf(path);
  for (;;) {
    std::string name = folder + ".save-" + itos16(static_cast<uint32_t>(ticks)) + "-" + itos16(counter++) + ".tmp";
    if (getPathKind(name.c_str()) == -1) return name;
  }
}

// Moves the finished temporary file over path (replacing it); removes it on failure.
int replaceWith(const std::string& temporary, const std::string& path) {
  if (std::rename(toHostPath(temporary.c_str()).c_str(), toHostPath(path.c_str()).c_str()) == 0) return 1;
  const int error = errno;
  removeFile(temporary.c_str());
  errno = error;
  return 0;
}

int failWith(const std::string& temporary) {
  const int error = errno;
  removeFile(temporary.c_str());
  errno = error;
  return 0;
}

// Reads the path argument of the path-part commands and splits it with the separator
// the path itself prefers. False (after a report) for an empty path.
bool splitPathArg(void* vm) {
  const std::string path = argString(vm, 1);
  if (path.empty() || !splitPath(g_pathParts, path, 0, prefersSlash(path.c_str()) ? "/" : "\\")) {
    errorc(kBadPath, 1);
    return false;
  }
  return true;
}

void pathPartCommand(void* vm, const char* name, const std::string PathParts::*part) {
  setCommandName(name);
  if (!enoughArgs(g_scriptHost.countArgsWith1(vm), 2) || !splitPathArg(vm)) return;
  const std::string& text = g_pathParts.*part;
  g_scriptHost.returnBytes(vm, 2, text.data(), text.size());
}

// copyFile and moveFile: the target's folders are made first.
bool prepareTarget(const std::string& target) {
  if (!splitPath(g_pathParts, target, 0, "\\")) {
    errorc(kBadPath, 1);
    return false;
  }
  if (!ensureFolder(g_pathParts.folder.c_str())) {
    errorc(kFolderNotCreated, 1);
    return false;
  }
  return true;
}

void returnPathList(void* vm, const std::vector<std::string>& paths) {
  g_scriptHost.newResultList(vm);
  for (size_t k = 0; k < paths.size(); ++k) {
    g_scriptHost.returnBytes(vm, static_cast<int>(k + 1), paths[k].data(), paths[k].size());
    g_scriptHost.setListItem(vm, static_cast<int>(k + 1));
  }
}

// getFileList and getFolderList of Lua and Squirrel: folder, pattern, flags.
void listCommand(void* vm, const char* name,
                 std::vector<std::string> (*list)(const std::string&, const std::string&, int, std::string)) {
  setCommandName(name);
  if (!enoughArgs(g_scriptHost.countArgs(vm), 3)) return;
  std::string folder = argString(vm, 1);
  if (folder.empty()) folder = "./";
  returnPathList(vm, list(folder, argString(vm, 2), g_scriptHost.getArgInt(vm, 3), std::string()));
}

}  // namespace

int saveFileReplacing(const std::string& path, const std::string& data, const char* mode) {
  const std::string temporary = temporaryNameFor(path);
  if (mode[0] == 'a' || mode[0] == 'r') {
    // Appending and updating start from the current file.
    const int kind = getPathKind(path.c_str());
    if (kind == 0) {
      if (!copyFileOverwrite(path.c_str(), temporary.c_str())) return failWith(temporary);
    } else if (kind == 1 || mode[0] == 'r') {
      errno = kind == 1 ? EISDIR : ENOENT;
      return 0;
    }
  }
  if (!writeStringFile(temporary.c_str(), data, mode)) return failWith(temporary);
  return replaceWith(temporary, path);
}

int copyFileReplacing(const std::string& source, const std::string& target) {
  const std::string temporary = temporaryNameFor(target);
  if (!copyFileOverwrite(source.c_str(), temporary.c_str())) return failWith(temporary);
  return replaceWith(temporary, target);
}

int existArchiveFile(const std::string& name) {
  if (!g_dataFileIndex.empty() && g_dataFileIndex.contains(crc64_hash(name.c_str()))) return 1;
  if (name.empty()) return 0;
  // Above the game's own resolution the high-resolution copy under "z/" stands in for it.
  if (g_screenScale > 1.0f && getPathKind(("z/" + name).c_str()) == 0) return 1;
  return getPathKind(name.c_str()) == 0 ? 1 : 0;
}

void cmd_copyFile(void* vm) {
  setCommandName("copyFile");
  if (!enoughArgs(g_scriptHost.countArgsWith1(vm), 3) || !intResultReady(vm, 3)) return;
  const std::string source = argString(vm, 1), target = argString(vm, 2);
  if (!prepareTarget(target)) return;
  g_scriptHost.returnInt(vm, 3, copyFileReplacing(source, target));
}

void cmd_moveFile(void* vm) {
  setCommandName("moveFile");
  if (!enoughArgs(g_scriptHost.countArgsWith1(vm), 3) || !intResultReady(vm, 3)) return;
  const std::string source = argString(vm, 1), target = argString(vm, 2);
  if (!prepareTarget(target)) return;
  g_scriptHost.returnInt(vm, 3, renameFile(source.c_str(), target.c_str()) ? 1 : 0);
}

void cmd_deleteFile(void* vm) {
  setCommandName("deleteFile");
  if (!enoughArgs(g_scriptHost.countArgsWith1(vm), 2) || !intResultReady(vm, 2)) return;
  const std::string path = argString(vm, 1);
  g_scriptHost.returnInt(vm, 2, !path.empty() && removeFile(path.c_str()) ? 1 : 0);
}

void cmd_existFile(void* vm) {
  setCommandName("existFile");
  if (!enoughArgs(g_scriptHost.countArgsWith1(vm), 2)) return;
  std::string name = argString(vm, 1);
  toForwardSlashes(name.data());
  g_scriptHost.returnInt(vm, 2, existArchiveFile(name));
}

void cmd_getBaseName(void* vm) { pathPartCommand(vm, "getBaseName", &PathParts::baseName); }
void cmd_getExtensionName(void* vm) { pathPartCommand(vm, "getExtensionName", &PathParts::extension); }
void cmd_getFileName(void* vm) { pathPartCommand(vm, "getFileName", &PathParts::fileName); }
void cmd_getParentFolderName(void* vm) { pathPartCommand(vm, "getParentFolderName", &PathParts::folder); }

void handleGetFileList(const char* text, int length) {
  setCommandName("getFileList");
  const std::vector<std::string> pieces = splitQuoted(text, length > 0 ? static_cast<size_t>(length) : 0, ',');
  if (pieces.size() < 2) {
    errorc(kErrorArgumentCount, 1);
    return;
  }
  const uint32_t index =
      static_cast<uint32_t>(truncateToInt32(evaluateExpression(pieces[1].data(), pieces[1].size()).number));
  std::string* target = parseStringVariable(pieces[0].data(), pieces[0].size());
  if (!target) {
    errorc(kBadStringVariable, 1);
    return;
  }
  if (index >= g_fileList.size()) {
    errorc(kListOutOfRange, 1);
    return;
  }
  *target = g_fileList[index];
}

void cmd_getFileList(void* vm) { listCommand(vm, "getFileList", listFiles); }
void cmd_getFolderList(void* vm) { listCommand(vm, "getFolderList", listFolders); }
