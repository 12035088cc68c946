// Signals while pack writes; see pack_signals.h.
#include "tools/pack/pack_signals.h"

#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

// Every signal that ends a process by default and comes from outside it: a terminal, a
// time or CPU limit, a closed pipe, a user's kill. (A fault's signal is pack's own error,
// which the sanitizers report.)
constexpr int kStopSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                SIGXCPU, SIGPIPE, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};

struct Begun {
  std::string path;
  bool folder;
};
// Changed only while the stop signals are held: the handler reads it whole or not at all.
std::vector<Begun> g_begun;

void removeNoted() {
  for (size_t i = g_begun.size(); i-- > 0;) {
    if (g_begun[i].folder) rmdir(g_begun[i].path.c_str());  // only an empty one goes
    else unlink(g_begun[i].path.c_str());
  }
}

// Only unlink, rmdir, sigaction and raise: all of them safe in a handler.
void onStopSignal(int signal) {
  removeNoted();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);  // delivered, by default, once the handler returns
}

// The stop signals with the real-time ones, which end a process by default too.
std::vector<int> stopSignals() {
  std::vector<int> signals(std::begin(kStopSignals), std::end(kStopSignals));
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

sigset_t stopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kStopSignals) sigaddset(&set, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
  return set;
}

}  // namespace

void catchPackSignals() {
  // A handler rather than SIG_IGN, as in the engine: the write past the limit fails with
  // EFBIG, and nothing pack starts would inherit an ignored signal.
  struct sigaction sizeLimit {};
  sizeLimit.sa_handler = [](int) {};
  sigemptyset(&sizeLimit.sa_mask);
  sigaction(SIGXFSZ, &sizeLimit, nullptr);
  struct sigaction stop {};
  stop.sa_handler = onStopSignal;
  stop.sa_mask = stopSignalSet();
  for (const int s : stopSignals()) {
    struct sigaction inherited {};
    if (sigaction(s, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    sigaction(s, &stop, nullptr);
  }
}

void holdStopSignals() {
  const sigset_t set = stopSignalSet();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void releaseStopSignals() {
  const sigset_t set = stopSignalSet();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void noteBegun(const std::filesystem::path& path, bool folder) { g_begun.push_back({path.string(), folder}); }

void forgetBegun() { g_begun.clear(); }

void removeBegun() {
  holdStopSignals();
  removeNoted();
  g_begun.clear();
  releaseStopSignals();
}
