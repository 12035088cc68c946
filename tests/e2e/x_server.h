// Child processes for the tests that run the engine on a real X server (Xvfb).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "await.h"

// How long a child of these tests may run before it is killed: a guard against a hang only
// (a desktop test on a loaded machine can take minutes). A test waits for a child to get
// somewhere (a server to take connections, a window to show) up to this guard.
constexpr unsigned kChildGuardSeconds = 300;

// Starts program with args and the environment changes (an empty value unsets) in
// folder, its output to logPath; the child's id, or -1. A child left running is killed
// after kChildGuardSeconds.
inline pid_t startProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& env, const std::string& folder,
                          const std::string& logPath) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (log < 0 || chdir(folder.c_str()) != 0) _exit(127);
  dup2(log, 1);
  dup2(log, 2);
  for (const auto& [name, value] : env) {
    if (value.empty()) unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  alarm(kChildGuardSeconds);
  execvp(program.c_str(), argv.data());
  _exit(127);
}

inline void stopProgram(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

inline bool xSocketExists(int display) {
  struct stat st;
  return stat(("/tmp/.X11-unix/X" + std::to_string(display)).c_str(), &st) == 0;
}

// Starts Xvfb (640 x 480, or a screen of `size` pixels) on a free display, logging to work +
// "xvfb.log", and waits for it to take connections; the server's id (or -1) and the display
// name in *name. The server picks the display itself and names it once it is ready
// (-displayfd): test processes that run side by side never share a server. The wait ends
// with that signal, the server's end, or the children's guard: a loaded machine can take
// far longer than an idle one to start a server.
// An X server resets when its last client leaves, and a connection made during the reset
// fails: the server here stays as it is (-noreset), as a desktop's does while clients such
// as the tests' own screen readers come and go. With endsWithLastClient it ends instead
// (-terminate), so that a program that closes its only connection before it opens the next
// one cannot go on.
inline pid_t startXServer(const std::string& work, std::string* name, const std::string& size = "640x480",
                          bool endsWithLastClient = false) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t server = startProgram("Xvfb",
                                    {"-displayfd", std::to_string(ready[1]), "-screen", "0", size + "x24", "-nolisten",
                                     "tcp", endsWithLastClient ? "-terminate" : "-noreset"},
                                    {{"LD_PRELOAD", ""}}, work, work + "xvfb.log");
  close(ready[1]);
  // The server writes its display number and a line break; the pipe closes when it ends.
  std::string number;
  bool named = false, closed = false;
  const auto readName = [&] {
    pollfd p{ready[0], POLLIN, 0};
    char c = 0;
    while (!named && !closed && poll(&p, 1, 0) == 1) {
      if (read(ready[0], &c, 1) != 1) closed = true;
      else if (c == '\n') named = true;
      else number += c;
    }
    return named || closed;
  };
  if (server > 0) awaitReady(readName, kChildGuardSeconds, server, std::chrono::milliseconds(10));
  close(ready[0]);
  *name = ":" + number;
  if (!named || number.empty()) {
    stopProgram(server);
    return -1;
  }
  return server;
}

// Starts the openbox window manager on the display, logging to work + "openbox.log", with
// its own settings or those of the file `config`; its id, or -1. It manages windows once it
// has named itself on the root window (_NET_SUPPORTING_WM_CHECK).
inline pid_t startWindowManager(const std::string& display, const std::string& work, const std::string& config = {}) {
  std::vector<std::string> args{"--sm-disable"};
  if (!config.empty()) args.insert(args.end(), {"--config-file", config});
  return startProgram("openbox", args, {{"DISPLAY", display}, {"LD_PRELOAD", ""}}, work, work + "openbox.log");
}

// Starts the engine binary in `folder` on the X display with the test settings (the
// ENGINE_TEST_SETTINGS hook), message boxes answered with OK unless answerBoxes is false, its
// output to logPath, and the environment changes of `more`; the child's id, or -1. SDL's X11
// driver leaves a D-Bus buffer behind at exit: the leak check is the headless runs' business here.
inline pid_t startEngineOnX(const std::string& engine, const std::string& display, const std::string& settings,
                            const std::string& folder, const std::string& logPath, bool answerBoxes = true,
                            const std::vector<std::pair<std::string, std::string>>& more = {}) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::pair<std::string, std::string>> env{
      {"DISPLAY", display},
      {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"},
      {"SDL_VIDEODRIVER", "x11"},
      {"ENGINE_MESSAGEBOX_ANSWER", answerBoxes ? "1" : ""},
      {"ENGINE_TEST_SETTINGS", settings}};
  env.insert(env.end(), more.begin(), more.end());
  return startProgram(engine, {}, env, folder, logPath);
}

// xdotool's answer for the first window that `xdotool search <criteria>` finds (its id and
// a line break), once there is one, or "" (or xdotool's error text) when the process
// `watched` (when one is given) ends without one or the children's guard passes. A window
// that goes away while xdotool walks the window tree (a frame the window manager replaces,
// a window a program makes and drops) fails that walk with an X error: the search then runs
// again.
inline std::string windowFound(const std::string& display, const std::string& criteria, pid_t watched = -1) {
  const std::string command = "DISPLAY=" + display + " timeout " + std::to_string(kChildGuardSeconds) +
                              " xdotool search " + criteria + " 2>&1";
  std::string answer;
  awaitReady(
      [&] {
        answer.clear();
        if (FILE* out = popen(command.c_str(), "r")) {
          char buffer[256];
          size_t n;
          while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) answer.append(buffer, n);
          pclose(out);
        }
        return answer.find_first_of("0123456789") == 0 && answer.find("X Error") == std::string::npos;
      },
      kChildGuardSeconds, watched, std::chrono::milliseconds(100));
  return answer;
}

// The same for the first visible window of process pid, while it runs.
inline std::string visibleWindowOf(const std::string& display, pid_t pid) {
  return windowFound(display, "--onlyvisible --pid " + std::to_string(pid), pid);
}
