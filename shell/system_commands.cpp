// System commands that reach the operating system.
#include "shell/system_commands.h"

#include <cerrno>
#include <cstring>

#include "settings/settings.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/quit_signal.h"
#include "runtime/dbcs.h"
#include "runtime/files.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "shell/input_wait.h"
#include "shell/main_window.h"
#include "shell/shell_texts.h"

// This is the title getGameName returns to scripts. It is declared extern in the header so other
// units can read it.
const char kGameName[] = "Amberlight Corvina Chapter";

namespace {

// Results of starting a file, as the desktop's shell gives them.
constexpr int kStarted = 42, kNotFound = 2, kAccessDenied = 5;

// System texts are UTF-8; a text that is not valid code page gives "" (and fails).
bool toUtf8(const std::string& codePage, std::string* out) {
  // out is cleared first, so a failed conversion leaves it empty. Empty input counts as success
  // because cp932ToUtf8 of it would give "", which reads as failure.
  out->clear();
  if (codePage.empty()) return true;
  *out = cp932ToUtf8(codePage);
  return !out->empty();
}

// Maps the errno of a failed start: EACCES or EPERM give 5 and every other error gives 2, so
// ENOENT gives 2.
int resultOfErrno(int error) { return error == EACCES || error == EPERM ? kAccessDenied : kNotFound; }

}  // namespace

// Both texts must convert to UTF-8 before anything runs; a file or parameters that cannot convert
// give 2. The order of the tests below then decides what is done with the file.
int shellExecuteFile(const std::string& file, const std::string& parameters) {
  std::string utf8File, utf8Parameters;
  if (file.empty() || !toUtf8(file, &utf8File) || !toUtf8(parameters, &utf8Parameters)) return kNotFound;
  // This is checked on the converted text before any path lookup, so a text holding "://" never
  // reaches getPathKind.
  if (utf8File.find("://") != std::string::npos) return platformOpenUrl(utf8File) ? kStarted : kNotFound;
  const std::string host = toHostPath(file.c_str());
  // getPathKind is given the code-page text, not the host path. A negative kind means nothing
  // exists there.
  const int kind = getPathKind(file.c_str());
  if (kind < 0) {
    // A bare name that is no file here may be a program on the search path.
    if (host.find('/') != std::string::npos) return kNotFound;
    const int started = platformStartDetached(host, splitParameters(utf8Parameters));
    return started < 0 ? resultOfErrno(-started) : kStarted;
  }
  if (kind == 0 && platformIsProgram(host)) {
    // A bare name gets "./" so the started name holds a slash and names this file rather than a
    // program of that name on the search path, e.g. "tool" becomes "./tool".
    const std::string program = host.find('/') == std::string::npos ? "./" + host : host;
    const int started = platformStartDetached(program, splitParameters(utf8Parameters));
    return started < 0 ? resultOfErrno(-started) : kStarted;
  }
  // Folders, documents and files that are not programs open with their handler through a file URL.
  return platformOpenUrl(fileUrlOf(host)) ? kStarted : kNotFound;
}

// The index is read as unsigned, so a negative argument wraps to a large value and gets "" like
// any index past the end.
void cmd_getArg(void* vm) {
  setCommandName("getArg");
  const uint32_t index = static_cast<uint32_t>(g_scriptHost.getArgInt(vm, 1));
  if (g_args.empty()) g_args = g_commandLine;  // before the main window takes them
  g_scriptHost.returnString(vm, 2, index < g_args.size() ? g_args[index].c_str() : "");
}

void cmd_getCurrentDirectory(void* vm) {
  setCommandName("getCurrentDirectory");
  // Empty until a storage folder is chosen, and while the game folder is the one.
  g_scriptHost.returnString(vm, 1, g_dataFolder);
}

void cmd_getExecutableDirectory(void* vm) {
  setCommandName("getExecutableDirectory");
  char folder[256];
  // g_gameFolder wins when set. Otherwise the program's folder is read into the 256-byte local
  // buffer, which only has to last through returnString.
  g_scriptHost.returnString(vm, 1, g_gameFolder[0] != '\0' ? g_gameFolder : getProgramFolder(folder));
}

void cmd_getGameName(void* vm) {
  setCommandName("getGameName");
  g_scriptHost.returnString(vm, 1, kGameName);
}

// These three accept their call and set no result.
void cmd_getEditorName(void*) { setCommandName("getEditorName"); }
void cmd_getEditorPath(void*) { setCommandName("getEditorPath"); }
void cmd_systemMessage(void*) { setCommandName("systemMessage"); }

void cmd_getWin64(void* vm) {
  setCommandName("getWin64");
  // Always 0, whatever the build.
  g_scriptHost.returnInt(vm, 1, 0);
}

void cmd_timeGetTime(void* vm) {
  setCommandName("timeGetTime");
  // The counter is cast to a signed 32-bit value, so readings of 2^31 ms or more come back
  // negative.
  g_scriptHost.returnInt(vm, 1, static_cast<int32_t>(timeGetTime()));
}

void cmd_getStartTime(void* vm) {
  setCommandName("getStartTime");
  g_scriptHost.returnInt(vm, 1, static_cast<int32_t>(g_sessionStart));
}

void cmd_getTimer(void* vm) {
  setCommandName("getTimer");
  g_scriptHost.returnInt(vm, 1, static_cast<int32_t>(timeGetTime() - g_sessionStart));
}

void cmd_getTotalTime(void* vm) {
  setCommandName("getTotalTime");
  // Whole seconds of this run, with the part below a second dropped, plus g_totalTime from earlier
  // runs. For example, 125400 ms elapsed and g_totalTime 600 give 725.
  const uint32_t seconds = (timeGetTime() - g_sessionStart) / 1000u + g_totalTime;
  g_scriptHost.returnInt(vm, 1, static_cast<int32_t>(seconds));
}

void cmd_sleep(void* vm) {
  setCommandName("sleep");
  const int32_t ms = g_scriptHost.getArgInt(vm, 1);
  // One message is pumped first. If that reports the program should end, the sleep is skipped and
  // a quit is requested; a zero or negative ms does not sleep at all.
  if (!pumpMessage()) {
    g_quitRequest = 1;
    return;
  }
  if (ms > 0) platformSleepUnlessQuit(static_cast<uint32_t>(ms));
}

void cmd_setClipboard(void* vm) {
  setCommandName("setClipboard");
  size_t length = 0;
  // A null argument, or text that does not convert, leaves the clipboard as it was. An empty text
  // converts to "" and is set.
  const char* bytes = g_scriptHost.getArgBytes(vm, 1, &length);
  std::string text;
  // The clipboard holds the text up to its first zero byte, as a C string would.
  if (bytes && toUtf8(std::string(bytes, strnlen(bytes, length)), &text)) platformSetClipboardText(text);
}

void cmd_shellExecute(void* vm) {
  setCommandName("shellExecute");
  // All four checks run before anything starts, and each failure reports through errorc and
  // returns with the result variable untouched.
  if (g_scriptHost.countArgsWith1(vm) != 3) return errorc(kErrorArgumentCount, 1);
  if (g_scriptHost.getArgType(vm, 1) != g_scriptHost.stringTypeId) return errorc(kFirstArgNotText, 1);
  if (g_scriptHost.getArgType(vm, 2) != g_scriptHost.stringTypeId) return errorc(kSecondArgNotText, 1);
  if (!g_scriptHost.isIntVariableArg(vm, 3)) return errorc(kThirdArgNotIntVariable, 1);
  // The third argument receives 42 when started, 2 when not found or not convertible, and 5 when
  // access is denied.
  g_scriptHost.returnInt(vm, 3, shellExecuteFile(argText(vm, 1), argText(vm, 2)));
}

void cmd_existFile2(void* vm) {
  setCommandName("existFile2");
  std::string name = argText(vm, 1);
  // Backslashes become forward slashes before the lookup, so either separator finds the same
  // archive entry.
  toForwardSlashes(name.data());
  g_scriptHost.returnInt(vm, 2, existArchiveFile(name));
}
