// loadFile and saveFile: whole data files, plain or compressed, for every script language.
#include "script/commands/file_io_commands.h"

#include <cerrno>
#include <string>

#include "runtime/files.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "script/archive/archive.h"
#include "script/host/command_table.h"
#include "script/archive/data_files.h"
#include "script/core/error_report.h"

void cmd_loadFile(void* vm) {
  setCommandName("loadFile");
  std::string name = g_scriptHost.getArgString(vm, 1);
  int compressed = g_scriptHost.getArgInt(vm, 2);
  uint32_t size = 0;
  // g_workBuffer itself is passed, so by loadDataZlib's rule the data lands in the shared work
  // buffer and no new block is allocated. On failure, argument 3 gets empty text rather than being
  // left unset.
  if (loadDataZlib(name.c_str(), compressed, g_workBuffer, size))
    g_scriptHost.returnBytes(vm, 3, g_workBuffer, size);
  else
    g_scriptHost.returnBytes(vm, 3, "", 0);
}

void cmd_saveFile(void* vm) {
  setCommandName("saveFile");
  std::string path = g_scriptHost.getArgString(vm, 1);
  int compressed = g_scriptHost.getArgInt(vm, 2);
  size_t length = 0;
  const char* bytes = g_scriptHost.getArgBytes(vm, 3, &length);
  // A null byte pointer becomes empty data, so saveFile then writes a zero-length file rather than
  // stopping.
  std::string data = bytes ? std::string(bytes, length) : std::string();
  PathParts parts;
  if (!splitPath(parts, path, 0, "\\")) {
    errorc(kBadPath, 1);
    return;
  }
  // errno is cleared first so that the report carries what ensureFolder left behind, not an
  // earlier call's error.
  errno = 0;
  if (!ensureFolder(parts.folder.c_str())) {
    reportFileFailure(path, errno);  // the file cannot be made: one report, as for a failed write
    return;
  }
  // The result is not checked, because saveScriptDataFile reports a failed write at the script's
  // line itself.
  saveScriptDataFile(path.c_str(), compressed, data.data(), static_cast<uint32_t>(data.size()));
}
