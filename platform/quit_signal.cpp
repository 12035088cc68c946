// SIGINT, SIGTERM and SIGHUP as a quit request.
#include "platform/quit_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <SDL.h>

#include <cerrno>
#include <csignal>

#include "platform/clock.h"

volatile std::sig_atomic_t g_quitSignal = 0;

namespace {

// A pipe the handler writes one byte into: a sleep on another thread's signal wakes too.
int g_wakePipe[2] = {-1, -1};

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Programs of ours that the teardown ends (SIGTERM): a second signal, which skips the
// teardown, ends them from the handler. Slots hold a pid or 0.
constexpr int kEndedSlots = 8;
volatile std::sig_atomic_t g_endedAtExit[kEndedSlots];

void onQuitSignal(int signal) {
  const int savedErrno = errno;  // the interrupted code may be about to read it
  if (g_quitSignal != 0) {
    // The second quit signal, of whichever kind, ends a run stuck where no one looks at
    // the request: at once, by that signal, once what the teardown would end is told to end.
    for (const auto& pid : g_endedAtExit)
      if (pid > 0) kill(pid, SIGTERM);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);  // blocked while the handler runs: it ends the process as the handler returns
    errno = savedErrno;
    return;
  }
  g_quitSignal = signal;
  if (g_wakePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_wakePipe[1], &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

void platformCatchQuitSignals() {
  if (g_wakePipe[0] < 0 && pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) g_wakePipe[0] = g_wakePipe[1] = -1;
  // SDL would otherwise turn the signals into its own quit event, seen only where
  // messages are pumped.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  for (const int s : kQuitSignals) sigaddset(&action.sa_mask, s);
  for (const int s : kQuitSignals) {
    // A hangup ignored by whoever started the run (nohup) stays ignored.
    struct sigaction inherited {};
    if (s == SIGHUP && sigaction(s, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

void platformEndAtQuickExit(int pid, bool end) {
  if (pid <= 0) return;
  for (auto& slot : g_endedAtExit) {
    if (end && slot == 0) {
      slot = pid;
      return;
    }
    if (!end && slot == pid) slot = 0;
  }
}

void platformSleepUnlessQuit(uint32_t ms) {
  if (g_quitSignal) return;
  if (g_wakePipe[0] < 0 || clockTestTimeOn()) {
    platformSleep(ms);
    return;
  }
  const uint32_t start = timeGetTime();
  for (uint32_t spent = 0; spent < ms && !g_quitSignal; spent = timeGetTime() - start) {
    pollfd wake{g_wakePipe[0], POLLIN, 0};
    poll(&wake, 1, static_cast<int>(ms - spent));  // the signal's byte stays: later sleeps end at once
  }
}
