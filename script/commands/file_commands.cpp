// File and folder commands.
#include "script/commands/file_commands.h"

#include <cerrno>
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
#include "runtime/safe_write.h"
#include "runtime/screen_state.h"
#include "script/archive/archive.h"
#include "script/host/command_args.h"
#include "script/host/command_table.h"
#include "script/commands/commands_cp932.h"
#include "script/core/error_report.h"
#include "script/core/expression.h"
#include "script/core/script_cp932.h"
#include "script/core/script_host.h"
#include "script/core/script_host_messages.h"
#include "script/commands/text_buffer.h"
#include "script/core/variables.h"

namespace {

// Commands that change files check a given result argument first, so that an outcome
// they could not deliver is never acted upon. A result position without an argument is
// dropped.
bool intResultReady(void* vm, int i) {
  if (g_scriptHost.countArgs(vm) < i || g_scriptHost.isIntVariableArg(vm, i)) return true;
  errorc(kBadIntVariable, 1);
  return false;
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
  if (!splitPathArg(vm)) return;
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
  std::string folder = argString(vm, 1);
  if (folder.empty()) folder = "./";
  returnPathList(vm, list(folder, argString(vm, 2), g_scriptHost.getArgInt(vm, 3), std::string()));
}

}  // namespace

int existArchiveFile(const std::string& name) {
  if (!g_dataFileIndex.empty() && g_dataFileIndex.contains(crc64_hash(name.c_str()))) return 1;
  if (name.empty()) return 0;
  // Above the game's own resolution the high-resolution copy under "z/" stands in for it.
  if (g_screenScale > 1.0f && getPathKind(("z/" + name).c_str()) == 0) return 1;
  return getPathKind(name.c_str()) == 0 ? 1 : 0;
}

void cmd_copyFile(void* vm) {
  setCommandName("copyFile");
  if (!intResultReady(vm, 3)) return;
  const std::string source = argString(vm, 1), target = argString(vm, 2);
  if (!prepareTarget(target)) return;
  const int copied = copyFileSafely(source.c_str(), target.c_str());
  g_scriptHost.returnInt(vm, 3, copied);
  if (copied) return;
  // A source or target that is no regular file (a FIFO, a device, a folder) is refused at
  // once, never read or written, and said; other failures show in the 0 alone.
  for (const std::string* name : {&source, &target}) {
    if (const int error = notRegularFileError(name->c_str())) return reportFileFailure(*name, error);
  }
}

void cmd_moveFile(void* vm) {
  setCommandName("moveFile");
  if (!intResultReady(vm, 3)) return;
  const std::string source = argString(vm, 1), target = argString(vm, 2);
  if (!prepareTarget(target)) return;
  g_scriptHost.returnInt(vm, 3, renameFile(source.c_str(), target.c_str()) ? 1 : 0);
}

void cmd_deleteFile(void* vm) {
  setCommandName("deleteFile");
  if (!intResultReady(vm, 2)) return;
  const std::string path = argString(vm, 1);
  g_scriptHost.returnInt(vm, 2, !path.empty() && removeFile(path.c_str()) ? 1 : 0);
}

void cmd_existFile(void* vm) {
  setCommandName("existFile");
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
