// Waiting on what another process does (a server that takes connections, a window that
// shows, a file a program writes): the wait ends when it is done, when the process watched
// has ended without doing it, or when the hang guard of the runs has passed. No fixed time
// shorter than the guard: a loaded machine may take minutes where an idle one takes a second.
#pragma once

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

// Whether child pid has ended (or is no child of ours); an ended child is left for waitpid.
inline bool childEnded(pid_t pid) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
  return info.si_pid == pid;
}

// Checks `ready` every `step` until it holds (true). False once the child `watched` (when
// one is given) has ended without it, or guardSeconds have passed: the hang guard of the
// runs, never a measure of how long the thing should take.
template <class Ready>
bool awaitReady(Ready ready, unsigned guardSeconds, pid_t watched = -1,
                std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
  for (;;) {
    if (ready()) return true;
    if ((watched > 0 && childEnded(watched)) || std::chrono::steady_clock::now() >= end) return ready();
    std::this_thread::sleep_for(step);
  }
}
