// The external player: started with its size and the main window's id, polled, ended.
#include "shell/external_player.h"

#include <signal.h>

#include "settings/settings.h"
#include "platform/process.h"
#include "platform/quit_signal.h"
#include "runtime/convert.h"
#include "runtime/dbcs.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "script/script.h"
#include "shell/display_modes.h"
#include "shell/main_window.h"

int g_playerProcess = 0;

namespace {

// The parameter text is kept to the size of its buffer.
constexpr size_t kMaxParameterText = 255;

// The exit code of a player that liveUnity saw end (its process is reaped then), -1 while
// it runs: releaseUnity still gives it.
int g_playerExitCode = -1;

void playerSize(int* width, int* height) {
  if (!g_fullScreen) {
    *width = g_windowWidth;
    *height = g_windowHeight;
  } else if (fullModeInEffect() == kFullModeFull1) {
    const int narrow = g_screenAspect == 1 ? 1 : 0;
    *width = g_full1Sizes[narrow][0];
    *height = g_full1Sizes[narrow][1];
  } else {
    *width = g_monitorWidth;
    *height = g_monitorHeight;
  }
}

}  // namespace

std::string playerParameters(int width, int height, unsigned long long windowId, const std::string& args) {
  std::string text = " -screen-width " + itos10(width) + " -screen-height " + itos10(height) + " -parentHWND " +
                     ulltos10(windowId) + " " + args;
  if (text.size() > kMaxParameterText) text.resize(kMaxParameterText);
  return text;
}

int executeUnity(const std::string& program, const std::string& args) {
  int width = 0, height = 0;
  playerSize(&width, &height);
  const std::string parameters = playerParameters(width, height, platformWindowId(g_hWnd), args);
  std::string host = toHostPath(program.c_str());
  if (host.find('/') == std::string::npos && getPathKind(program.c_str()) == 0) host = "./" + host;
  const int pid = platformStartProgram(host, splitParameters(cp932ToUtf8(parameters)));
  // A second player replaces the first one's handle, as the first is not released.
  if (pid > 0) {
    platformEndAtQuickExit(g_playerProcess, false);
    platformEndAtQuickExit(pid, true);
    g_playerProcess = pid;
    g_playerExitCode = -1;
  }
  // The player's window cannot become a child of the game window here: it is never found.
  reportError("Unity HANDLE");
  return 0;
}

int liveUnity() {
  if (g_playerProcess <= 0 || g_playerExitCode >= 0) return 0;
  int exitCode = 0;
  const int ended = platformWaitProgram(g_playerProcess, 10, &exitCode);
  if (ended == 1) {
    g_playerExitCode = exitCode;
    platformEndAtQuickExit(g_playerProcess, false);
  }
  return ended == 0 ? 1 : 0;
}

int releaseUnity() {
  if (g_playerProcess <= 0) return 1;
  platformEndAtQuickExit(g_playerProcess, false);
  int exitCode = g_playerExitCode;
  if (exitCode >= 0) {
    g_playerProcess = 0;
    g_playerExitCode = -1;
    return exitCode;
  }
  exitCode = 0;
  if (platformWaitProgram(g_playerProcess, 1000, &exitCode) == 0) {
    platformSignalProgram(g_playerProcess, SIGKILL);
    platformWaitProgram(g_playerProcess, 1000, &exitCode);
    exitCode = 0;  // ended from here: the exit code it was given
  }
  g_playerProcess = 0;
  return exitCode;
}

void endExternalPlayer() {
  int exitCode = 0;
  if (g_playerProcess > 0 && g_playerExitCode < 0 && platformWaitProgram(g_playerProcess, 0, &exitCode) == 0)
    platformSignalProgram(g_playerProcess, SIGTERM);
  platformEndAtQuickExit(g_playerProcess, false);
  g_playerProcess = 0;
  g_playerExitCode = -1;
  platformReapPrograms();
}

void cmd_executeUnity(void* vm) {
  setCommandName("executeUnity");
  g_scriptHost.returnInt(vm, 3, executeUnity(argText(vm, 1), argText(vm, 2)));
}

void cmd_liveUnity(void* vm) {
  setCommandName("liveUnity");
  g_scriptHost.returnInt(vm, 1, liveUnity());
}

void cmd_releaseUnity(void* vm) {
  setCommandName("releaseUnity");
  g_scriptHost.returnInt(vm, 1, releaseUnity());
}
