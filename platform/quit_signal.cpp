// SIGINT and SIGTERM as a quit request.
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

void onQuitSignal(int signal) {
  const int savedErrno = errno;  // the interrupted code may be about to read it
  if (g_quitSignal == 0) g_quitSignal = signal;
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
  action.sa_flags = SA_RESETHAND;  // the second signal is not caught
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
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
