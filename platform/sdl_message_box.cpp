// SDL's own message box on a thread of its own (see the header).
#include "platform/sdl_message_box.h"

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/dialog_window.h"
#include "platform/events.h"
#include "platform/keycodes.h"
#include "platform/x11_window.h"

namespace {

// The thread that shows the box bears this name. On X11, SDL draws the box in a process
// forked from that thread, and a forked process starts with its thread's name.
constexpr char kBoxThreadName[] = "sdl box";

// Set once the box's thread has forked the process that draws the box.
std::atomic<bool> g_boxForked{false};
thread_local bool t_showsBox = false;

pid_t g_engineProcess = 0;

void noteFork() {
  if (t_showsBox) g_boxForked = true;
}

// In the box's process: it ends with the engine however the engine ends (a second quit
// signal skips the teardown that closes the box). Ended while we forked: it ends at once.
void tieBoxToEngine() {
  if (!t_showsBox) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != g_engineProcess) _exit(1);
}

// Ends the process of ours that draws the box; false when there is none.
bool endBoxProcess() {
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  const pid_t self = getpid();
  bool ended = false;
  while (const dirent* entry = readdir(proc)) {
    const long pid = std::strtol(entry->d_name, nullptr, 10);
    if (pid <= 0) continue;
    char path[64], stat[512] = {};
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* file = std::fopen(path, "r");
    if (!file) continue;
    const size_t n = std::fread(stat, 1, sizeof stat - 1, file);
    std::fclose(file);
    stat[n] = 0;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses of its own.
    char* open = std::strchr(stat, '(');
    char* close = std::strrchr(stat, ')');
    if (!open || !close || close < open) continue;
    *close = 0;
    char state = 0;
    long parent = 0;
    if (std::sscanf(close + 1, " %c %ld", &state, &parent) != 2 || parent != self) continue;
    if (std::strcmp(open + 1, kBoxThreadName) != 0) continue;
    kill(static_cast<pid_t>(pid), SIGKILL);
    ended = true;
  }
  closedir(proc);
  return ended;
}

// Whether a key that answers SDL's box is held: on the server where it can be asked (SDL's
// own record lets keys go when our window loses the focus), else as SDL has it.
bool boxKeyHeld(void* window) {
  bool held = false;
  if (x11BoxKeyHeld(window, &held)) return held;
  return platformKeyHeld(VK_RETURN) || platformKeyHeld(VK_ESCAPE);
}

// SDL's box acts on the release of a key pressed while it has the focus, and the repeats of
// a key held since before it came up are presses: held Return would answer it on its own.
// It comes once the keys that answer it are up; meanwhile the windows are painted and a quit
// request ends the wait (false).
bool awaitBoxKeysUp(void* window) {
  while (boxKeyHeld(window)) {
    WindowMessage m;
    while (platformPeekMessage(m)) {
      if (m.message == WM_QUIT) return false;
      if (m.message == WM_PAINT) repaintUncovered(m.window);
    }
    SDL_Delay(1);
  }
  return true;
}

}  // namespace

int showSdlMessageBox(const SDL_MessageBoxData& box, int closeAnswer) {
  if (!awaitBoxKeysUp(box.window)) return closeAnswer;
  int pressed = -1;
  int shown = -1;
  std::atomic<bool> answered{false};
  const auto show = [&] {
    shown = SDL_ShowMessageBox(&box, &pressed);
    answered = true;
  };
  g_engineProcess = getpid();
  static const bool forkNoted = pthread_atfork(nullptr, noteFork, tieBoxToEngine) == 0;
  g_boxForked = false;
  std::thread shower;
  try {
    shower = std::thread([&] {
      pthread_setname_np(pthread_self(), kBoxThreadName);
      t_showsBox = true;
      show();
    });
  } catch (const std::system_error&) {
    show();  // no thread to be had: the box blocks, as SDL's box does
  }
  // Until the box's process is forked this thread allocates nothing: a process forked while
  // another thread holds the allocator's lock waits for it forever (the sanitizers'
  // allocator takes no part in fork). A box drawn in this process never forks: a second at
  // most.
  for (int waited = 0; forkNoted && !g_boxForked && !answered && waited < 1000; ++waited) SDL_Delay(1);
  // This thread goes on taking the messages: what the box uncovers of the game's window is
  // painted again. The game gets none of them while the box is up, and a request to close
  // one of our windows brings the box to the front instead.
  bool quit = false;
  int tries = 0;
  uint64_t nextTry = 0;
  while (!answered) {
    WindowMessage m;
    if (platformPeekMessage(m)) {
      if (m.message == WM_QUIT) quit = true;
      else if (m.message == WM_PAINT) repaintUncovered(m.window);
      else if (m.message == WM_CLOSE) x11ActivateTransientWindow(box.window, box.title);
      if (!quit) continue;
    }
    // Asked to quit: the box ends unanswered. Its window is closed as its close box would
    // close it, or else (no window of ours to find it by, or still up a second later) the
    // process that draws it ends. The box may not be up yet: this is tried again until it
    // ends. A box drawn in this process with no window to find it by stays: the run waits
    // for it then (a second signal ends the process).
    if (quit && SDL_GetTicks64() >= nextTry) {
      if (!x11CloseTransientWindow(box.window, box.title) || tries >= 10) endBoxProcess();
      ++tries;
      nextTry = SDL_GetTicks64() + 100;
    }
    SDL_Delay(1);
  }
  if (shower.joinable()) shower.join();
  if (quit) return closeAnswer;
  if (shown != 0) return -1;
  return pressed < 0 ? closeAnswer : pressed;
}
