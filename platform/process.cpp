// Programs over posix_spawn, documents over SDL_OpenURL, the clipboard over SDL.
#include "platform/process.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace {

// Detached programs still to reap; a fixed table, as nothing waits for them.
constexpr int kMaxDetached = 64;
// Pids of detached programs still running; platformReapPrograms keeps it compact, and a start made
// while all 64 slots are taken is not recorded here.
int g_detached[kMaxDetached];
int g_detachedCount = 0;

int spawn(const std::string& program, const std::vector<std::string>& args) {
  // The pointers borrow from program and args, which outlive the spawn call; the list ends with a
  // null pointer as exec requires.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The engine ignores SIGXFSZ for its own writes; a program it starts gets the
  // default dispositions and an empty signal mask, as it would from a shell.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  // Only the signals listed here are reset in the child. Ignored dispositions survive exec, so the
  // engine's ignored SIGXFSZ and SIGPIPE must be reset explicitly, while caught signals revert to
  // default by themselves.
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  // A bare name such as "xdg-open" is searched on PATH through posix_spawnp; "./tool" or
  // "/usr/bin/tool" is used as given.
  const int error = program.find('/') == std::string::npos
                        ? posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns an error number instead of setting errno; negating it keeps it apart from
  // a real pid, so a missing program gives -ENOENT.
  return error != 0 ? -error : static_cast<int>(pid);
}

int exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Shell convention: a child killed by SIGTERM (15) reports 143; any other status reports 0.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
}

}  // namespace

// Quotes only toggle splitting. For example, `a "b c"d` gives "a" and "b cd". A lone `""` gives
// one empty argument, and runs of blanks add nothing.
std::vector<std::string> splitParameters(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) out.push_back(current);
  return out;
}

int platformStartProgram(const std::string& program, const std::vector<std::string>& args) {
  return spawn(program, args);
}

// Ending programs are reaped first so that their slots free up; on success this returns 0, not the
// pid.
int platformStartDetached(const std::string& program, const std::vector<std::string>& args) {
  platformReapPrograms();
  const int pid = spawn(program, args);
  if (pid < 0) return pid;
  if (g_detachedCount < kMaxDetached) g_detached[g_detachedCount++] = pid;
  return 0;
}

void platformReapPrograms() {
  int kept = 0;
  for (int k = 0; k < g_detachedCount; ++k) {
    int status = 0;
    // waitpid gives 0 while the child runs, so it is kept; a reaped child or an error drops the
    // entry.
    if (waitpid(g_detached[k], &status, WNOHANG) == 0) g_detached[kept++] = g_detached[k];
  }
  g_detachedCount = kept;
}

int platformWaitProgram(int pid, int timeoutMs, int* exitCode) {
  if (pid <= 0) return -1;
  // Polls once per millisecond sleep, so a timeout of 0 checks once; elapsed time can exceed
  // timeoutMs when sleeps overrun.
  for (int waited = 0;; ++waited) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      *exitCode = exitCodeOf(status);
      return 1;
    }
    if (r < 0) return -1;
    if (waited >= timeoutMs) return 0;
    const timespec oneMs{0, 1000000};
    nanosleep(&oneMs, nullptr);
  }
}

void platformSignalProgram(int pid, int signal) {
  // kill with 0 or a negative pid would reach a whole process group, so only positive pids are
  // signalled.
  if (pid > 0) kill(pid, signal);
}

int platformOpenUrl(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0 ? 1 : 0; }

std::string fileUrlOf(const std::string& hostPath) {
  std::string path = hostPath;
  if (path.empty() || path[0] != '/') {
    char* cwd = getcwd(nullptr, 0);
    // "notes.txt" under /home/x becomes /home/x/notes.txt; if getcwd fails, it becomes
    // "/notes.txt".
    path = std::string(cwd ? cwd : "") + "/" + path;
    free(cwd);
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      // Each byte is encoded on its own, so a space gives %20 and a UTF-8 lead byte 0xC3 gives
      // %C3.
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

int platformIsProgram(const std::string& hostPath) {
  struct stat info {};
  // stat follows symbolic links, so a link to an executable file counts.
  return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(hostPath.c_str(), X_OK) == 0;
}

unsigned long long platformWindowId(void* window) {
  if (!window) return 0;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the caller's SDL version filled in first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<unsigned long long>(info.info.x11.window);
#endif
  return 0;
}

int platformSetClipboardText(const std::string& utf8) {
  // The clipboard needs SDL's video subsystem; without it nothing is attempted.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  return SDL_SetClipboardText(utf8.c_str()) == 0 ? 1 : 0;
}

std::string platformGetClipboardText() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return {};
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  // SDL returns an allocated string that must be released with SDL_free.
  SDL_free(text);
  return out;
}
