// Start-up: the engine binary, headless, on a one-line game (a 1280 x 720 `screen`, then
// `end`) against the bare SDL2 + OpenGL program (bare_gl_program), both as whole
// processes from exec to exit, alternating. "times_bare" is the engine's time as a
// multiple of the bare program's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_paired.h"

extern char** environ;

namespace {

const std::string kBuild = ENGINE_BUILD_DIR_PATH;

// Runs program in folder with its output thrown away; its exit status, -1 when it died.
int runProcess(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::string here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  std::filesystem::current_path(here);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The game: scripC.dat packed from one script, in a fresh folder.
std::string makeGame() {
  char pattern[] = "/tmp/engine_startup_XXXXXX";
  std::string root = mkdtemp(pattern) ? pattern : "";
  if (root.empty()) return root;
  std::filesystem::create_directories(root + "/src/script");
  std::filesystem::create_directories(root + "/game");
  std::ofstream(root + "/src/script/0.txt") << "screen 1280, 720, 1280, 2\nend\n";
  if (runProcess(kBuild + "/tools/pack/pack", {"scripts", root + "/game", root + "/src", "--lang", "C"}, root) != 0)
    return {};
  return root;
}

void BM_StartUp(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  const std::string root = makeGame();
  if (root.empty()) return state.SkipWithError("the test game could not be packed");
  const std::string game = root + "/game", engine = kBuild + "/engine", bare = kBuild + "/tests/bare_gl_program";
  bool failed = false;
  PairedTimes t = runPaired(
      state, nullptr, [&] { failed |= runProcess(bare, {}, game) != 0; },
      [&] { failed |= runProcess(engine, {}, game) != 0; });
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  if (failed) return state.SkipWithError("a run failed");
  state.counters["times_bare"] = t.measured / t.anchor;
  state.counters["bare_ms"] = t.anchor * 1e3 / double(state.iterations());
}
BENCHMARK(BM_StartUp)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
