// Process entry: command-line options, the language flag and the engine run.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/game_info.h"
#include "runtime/log.h"
#include "runtime/messages.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "app/startup.h"
#include "platform/quit_signal.h"
#include "platform/startup_timeline.h"

namespace {

// Exit statuses besides 0 (the script ended the run) and 128 + N (signal N ended it).
constexpr int kExitFailed = 1;     // an error ended the run, or there was no game to run
constexpr int kExitBadOption = 2;  // the command line was wrong

constexpr char kVersionLine[] = "Amberlight Corvina Chapter engine 0.1\n";

constexpr char kUsage[] =
    "usage: engine [--game FOLDER] [LC=0] [WORD...]\n"
    "       engine --help | --version\n"
    "\n"
    "Runs the game in the current folder, or in FOLDER with --game. A game folder holds\n"
    "scripC.dat (the scripts; scriptE.dat with LC=0) and may hold arc0.dat .. arc8.dat\n"
    "(images, sounds, data), save.dat and plugin/; `pack game SRC OUT` makes one.\n"
    "\n"
    "  --game FOLDER  change into FOLDER before anything else\n"
    "  LC=0           English: scriptE.dat and the saveE/ folder instead of scripC.dat and save/\n"
    "  --help         this text\n"
    "  --version      the engine's name and version\n"
    "  --             the words after it go to the scripts, also those starting with \"--\"\n"
    "Other words go to the scripts (getArg); other words starting with \"--\" are refused.\n"
    "\n"
    "Exit status: 0 when the script ended the run, 1 when an error ended it (reported) or\n"
    "there is no game, 2 for a wrong command line, 128 + N when signal N (SIGINT, SIGTERM,\n"
    "SIGHUP) ended it (the run still ends as usual: settings written, windows closed).\n"
    "\n"
    "Reports go to Information.txt in the game folder (below the Documents folder when the\n"
    "game's save.dat holds \"1\").\n"
    "\n"
    "Environment:\n"
    "  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1\n"
    "                 run without a display or sound card\n"
    "  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=FILE\n"
    "                 write the mix to FILE (44,100 Hz, signed 16-bit, stereo)\n"
    "  ENGINE_TEST_EVENTS       scripted input for runs without a person (below)\n"
    "  ENGINE_TEST_EVENTS_AT_WAIT=1\n"
    "                 hand those events out only at the script's input waits (eventWait\n"
    "                 and its kin), one at each wait that finds no input\n"
    "  ENGINE_MESSAGEBOX_ANSWER button id (6 Yes, 7 No, 2 Cancel, 1 OK) for every message\n"
    "                 box, or a list such as 7,7,6 answering them in turn\n"
    "  XDG_DOCUMENTS_DIR, HOME  the Documents folder, for games whose save.dat holds \"1\"\n"
    "\n"
    "Scripted input: ENGINE_TEST_EVENTS names a file of events, one a line, or holds the\n"
    "lines itself, separated by \";\". Each time the engine finds no input waiting it takes\n"
    "the next line (blank lines and lines starting with \"#\" are skipped):\n"
    "  click X Y, rclick X Y  left or right click at X, Y\n"
    "  move X Y               the cursor to X, Y\n"
    "  key VK, altkey VK      a key pressed and released (a Windows key code in decimal:\n"
    "                         13 Enter, 27 Escape, 32 Space), altkey with Alt held\n"
    "  wheel N                N notches away from the player (N < 0: towards)\n"
    "  type TEXT              typed text (UTF-8, up to 31 bytes)\n"
    "  clickitem LABEL, moveitem LABEL\n"
    "                         the same on the dialog control or menu entry shown as LABEL\n"
    "  wclick X Y             a click at X, Y of the whole window, its menu bar included\n"
    "  close, quit            the window's close button; a request to quit\n"
    "  drop PATH              a file dropped on the window\n"
    "X and Y are pixels of the window's client area, not of the game: headless the screen\n"
    "is 1024x768 and the window, as large as the game, shrinks to fit it, so a 1280x720\n"
    "game gets a 1024x576 window and its point (640, 360) is \"click 512 288\".\n";

// Started outside a game folder: say so on the console only, so that no log is left in a
// folder that is not a game's.
void reportNoGame() {
  char folder[4096];
  if (!getcwd(folder, sizeof folder)) std::snprintf(folder, sizeof folder, ".");
  const char* archive = g_useLocalLanguage ? kScriptArchiveLocal : kScriptArchiveEnglish;
  const char* numbered = g_useLocalLanguage ? "script" : "scriptE";
  std::fprintf(stderr,
               "engine: no game in %s: it holds no %s (nor %s1.dat .. %s8.dat).\n"
               "A game folder holds the script archive %s and may hold arc0.dat .. arc8.dat,\n"
               "save.dat and plugin/. Start the engine in one, or with --game FOLDER; engine --help\n"
               "says more.\n",
               folder, archive, numbered, numbered, archive);
}

}  // namespace

int runReportingOutOfMemory(int (*run)()) {
  try {
    run();
    return 1;
  } catch (const std::bad_alloc&) {
    reportError(kOutOfMemory);
    // The teardown is skipped: the movie workers end here, before the exit destroys what
    // they write into.
    try {
      endSpriteMovies();
    } catch (const std::bad_alloc&) {
    }
    return 0;
  }
}

namespace {

// What follows the run on every way out of it; the exit status.
int finishEngine(int finished) {
  releaseCustomCursor();
  destroyWindows();
  std::fflush(stdout);
  startupMark("exit");
  if (const int signal = platformQuitSignal()) return 128 + signal;
  return finished && !g_runFailed ? 0 : kExitFailed;
}

}  // namespace

void endEngineNow() {
  const int finished = runReportingOutOfMemory([] {
    teardownScriptEngine();
    return 1;
  });
  std::exit(finishEngine(finished));
}

int engineMain(int argc, char** argv) {
  startupMark("main");
  // A write past the file-size limit then fails with EFBIG like any other failed write,
  // is reported and keeps the old file, instead of killing the process. A handler rather
  // than SIG_IGN: a handled signal goes back to its default in the programs a game starts.
  struct sigaction sizeLimit {};
  sizeLimit.sa_handler = [](int) {};
  sigemptyset(&sizeLimit.sa_mask);
  sigaction(SIGXFSZ, &sizeLimit, nullptr);
  platformCatchQuitSignals();
  g_commandLine.clear();
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const char* arg = argv[i];
    // Words starting with "--" are the engine's options; any other word (such as LC=0),
    // and every word after "--", goes to the scripts.
    if (i > 0 && !optionsEnded) {
      if (std::strcmp(arg, "--version") == 0) {
        std::fputs(kVersionLine, stdout);
        return 0;
      }
      if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
      }
      if (std::strcmp(arg, "--") == 0) {
        optionsEnded = true;
        continue;
      }
      // The game folder is the current folder: --game changes into it before anything else.
      if (std::strcmp(arg, "--game") == 0) {
        if (i + 1 >= argc) {
          std::fputs("engine: option --game needs a folder\n", stderr);
          return kExitBadOption;
        }
        if (chdir(argv[i + 1]) != 0) {
          std::fprintf(stderr, "--game %s: %s\n", argv[i + 1], std::strerror(errno));
          return kExitFailed;
        }
        ++i;
        continue;
      }
      if (std::strncmp(arg, "--", 2) == 0) {
        std::fprintf(stderr, "engine: unknown option %s\n", arg);
        return kExitBadOption;
      }
    }
    if (std::strcmp(arg, "LC=0") == 0) g_useLocalLanguage = 0;
    g_commandLine.emplace_back(arg);
  }
  if (!hasScriptArchive(g_useLocalLanguage)) {
    reportNoGame();
    return kExitFailed;
  }
  return finishEngine(runReportingOutOfMemory(runScriptEngine));
}
