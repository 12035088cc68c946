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
sigset_t g_caughtSignals;

void onQuitSignal(int signal) {
  const int savedErrno = errno;  // the interrupted code may be about to read it
  if (g_quitSignal == 0) g_quitSignal = signal;
  // The next quit signal, of whichever kind, is not caught: it ends a run stuck where no
  // one looks at the request. The others are blocked until the handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (const int s : kQuitSignals)
    if (sigismember(&g_caughtSignals, s)) sigaction(s, &fallback, nullptr);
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
  sigemptyset(&g_caughtSignals);
  for (const int s : kQuitSignals) {
    // A hangup ignored by whoever started the run (nohup) stays ignored.
    struct sigaction inherited {};
    if (s == SIGHUP && sigaction(s, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    sigaddset(&g_caughtSignals, s);
    sigaction(s, &action, nullptr);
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
