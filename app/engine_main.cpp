// Process entry: command-line options, the language flag and the engine run.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "runtime/game_info.h"
#include "runtime/log.h"
#include "runtime/messages.h"
#include "script/script.h"
#include "shell/shell.h"
#include "app/startup.h"
#include "platform/startup_timeline.h"

namespace {

constexpr char kVersionLine[] = "Amberlight Corvina Chapter engine 0.1\n";

constexpr char kUsage[] =
    "usage: engine [--game FOLDER] [LC=0]\n"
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
    "\n"
    "Reports go to Information.txt in the game folder (below the Documents folder when the\n"
    "game's save.dat holds \"1\").\n"
    "\n"
    "Environment:\n"
    "  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1\n"
    "                 run without a display or sound card\n"
    "  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=FILE\n"
    "                 write the mix to FILE (44,100 Hz, signed 16-bit, stereo)\n"
    "  ENGINE_TEST_EVENTS       scripted input for runs without a person\n"
    "  ENGINE_MESSAGEBOX_ANSWER button id (6 Yes, 7 No, 2 Cancel, 1 OK) for every message\n"
    "                 box, or a list such as 7,7,6 answering them in turn\n"
    "  XDG_DOCUMENTS_DIR, HOME  the Documents folder, for games whose save.dat holds \"1\"\n";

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
    return 0;
  }
}

int engineMain(int argc, char** argv) {
  startupMark("main");
  // A write past the file-size limit then fails with EFBIG like any other failed write,
  // is reported and keeps the old file, instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  g_commandLine.clear();
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--version") == 0) {
      std::fputs(kVersionLine, stdout);
      return 0;
    }
    if (i > 0 && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // The game folder is the current folder: --game changes into it before anything else.
    if (i > 0 && std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
      if (chdir(argv[i + 1]) != 0) {
        std::fprintf(stderr, "--game %s: %s\n", argv[i + 1], std::strerror(errno));
        return 1;
      }
      ++i;
      continue;
    }
    if (std::strcmp(argv[i], "LC=0") == 0) g_useLocalLanguage = 0;
    g_commandLine.emplace_back(argv[i]);
  }
  if (!hasScriptArchive(g_useLocalLanguage)) {
    reportNoGame();
    return 1;
  }
  const int finished = runReportingOutOfMemory(runScriptEngine);
  releaseCustomCursor();
  destroyWindows();
  std::fflush(stdout);
  startupMark("exit");
  return finished ? 0 : 1;
}
