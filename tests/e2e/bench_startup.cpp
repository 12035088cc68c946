// Start-up: the engine binary, headless, against the bare SDL2 + OpenGL program
// (bare_gl_program), both as whole processes from exec to exit, alternating. "times_bare"
// is the engine's time as a multiple of the bare program's (the median of the iterations;
// see runAgainstBare for the other figures). Two games: a one-line game (a
// 1280 x 720 `screen`, then `end`), and the demo game, timed up to its first frame (it
// ends right after it, ENGINE_EXIT_AFTER_FRAMES=1) and up to its first wait for the player
// (window shown, sprites loaded, music started; then asked to quit).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_paired.h"

extern char** environ;

namespace {

const std::string kBuild = ENGINE_BUILD_DIR_PATH;

// Runs program in folder with its output thrown away; its exit status, -1 when it died.
// cpuSeconds (when not null) receives the processor time it used, user and system.
int runProcess(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
               double* cpuSeconds = nullptr) {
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
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  if (cpuSeconds) *cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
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

// The machine's load average over the last minute (/proc/loadavg), -1 when unknown.
double loadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = -1;
  in >> load;
  return load;
}

// Runs the engine in game (with the variable `setting` set to `value` when not null)
// against the bare program, alternating which goes first. Each iteration's engine time is
// divided by the bare program's time of the same iteration: "times_bare" is the median of
// these ratios, "times_bare_min" and "times_bare_max" the extremes. "load_before" and
// "load_after" are the load averages around the runs: a figure taken at a high load is
// not a result. "cpu_times_bare" is the median ratio of the processor times the two used
// (every thread, user and system), which waiting for a busy machine inflates less.
void runAgainstBare(benchmark::State& state, const std::string& game, const char* setting = nullptr,
                    const char* value = nullptr) {
  const std::string engine = kBuild + "/engine", bare = kBuild + "/tests/bare_gl_program";
  if (setting) setenv(setting, value, 1);
  const double loadBefore = loadAverage();
  bool failed = false;
  std::vector<double> ratios, cpuRatios;
  double bareSeconds = 0;
  bool bareFirst = true;
  auto timed = [&](const std::string& program, double* cpu) {
    const double t0 = wallSeconds();
    failed |= runProcess(program, {}, game, cpu) != 0;
    return wallSeconds() - t0;
  };
  for (auto _ : state) {
    double a = 0, m = 0, aCpu = 0, mCpu = 0;
    if (bareFirst) {
      a = timed(bare, &aCpu);
      m = timed(engine, &mCpu);
    } else {
      m = timed(engine, &mCpu);
      a = timed(bare, &aCpu);
    }
    bareFirst = !bareFirst;
    state.SetIterationTime(m);
    bareSeconds += a;
    if (a > 0) ratios.push_back(m / a);
    if (aCpu > 0) cpuRatios.push_back(mCpu / aCpu);
  }
  if (setting) unsetenv(setting);
  if (failed || ratios.empty()) return state.SkipWithError("a run failed");
  std::sort(ratios.begin(), ratios.end());
  std::sort(cpuRatios.begin(), cpuRatios.end());
  if (!cpuRatios.empty()) state.counters["cpu_times_bare"] = cpuRatios[cpuRatios.size() / 2];
  state.counters["times_bare"] = ratios[ratios.size() / 2];
  state.counters["times_bare_min"] = ratios.front();
  state.counters["times_bare_max"] = ratios.back();
  state.counters["bare_ms"] = bareSeconds * 1e3 / double(ratios.size());
  state.counters["load_before"] = loadBefore;
  state.counters["load_after"] = loadAverage();
}

void setHeadless() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
}

void BM_StartUp(benchmark::State& state) {
  setHeadless();
  const std::string root = makeGame();
  if (root.empty()) return state.SkipWithError("the test game could not be packed");
  runAgainstBare(state, root + "/game");
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_StartUp)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The demo game as built, copied to a fresh folder so that its settings start anew.
void runDemo(benchmark::State& state, const char* setting, const char* value) {
  setHeadless();
  char pattern[] = "/tmp/engine_demo_XXXXXX";
  const std::string root = mkdtemp(pattern) ? pattern : "";
  std::error_code ec;
  if (root.empty()) return state.SkipWithError("no temporary folder");
  std::filesystem::copy(kBuild + "/demo-game", root, std::filesystem::copy_options::recursive, ec);
  std::filesystem::remove_all(root + "/save", ec);
  if (!std::filesystem::exists(root + "/scripC.dat")) {
    std::filesystem::remove_all(root, ec);
    return state.SkipWithError("the demo game is not built");
  }
  runAgainstBare(state, root, setting, value);
  std::filesystem::remove_all(root, ec);
}

void BM_DemoFirstFrame(benchmark::State& state) { runDemo(state, "ENGINE_EXIT_AFTER_FRAMES", "1"); }
void BM_DemoReadyForInput(benchmark::State& state) { runDemo(state, "ENGINE_TEST_EVENTS", "quit"); }
BENCHMARK(BM_DemoFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoReadyForInput)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
