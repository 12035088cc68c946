// Test games for end-to-end runs of the engine binary.
//
//   TestGame game;                                  // fresh folder under /tmp, removed at the end
//   game.addScript("script/0.txt", "print \"hello\"\nend\n");   // UTF-8, stored as Shift-JIS
//   ASSERT_TRUE(game.pack());                       // scripC.dat (and scriptE.dat) via tools/pack
//   GameRun run = game.run();                       // ENGINE_BIN headless in the game folder
//   EXPECT_EQ(run.out, "hello");  EXPECT_EQ(run.exitCode, 0);
//   fromCp932(run.log)                              // "Information.txt" as UTF-8
//   GameRun run = runScript("print 1\n");          // the same in one call, for one-script games
//
// Scripts go into a source folder per language ('C' local, 'E' English) outside the game
// folder; pack() turns each into its archive. addFile() puts a loose file into the game
// folder itself; addRawScript() stores bytes as given (for broken or double-byte texts).
// The environment of ctest (ENGINE_BIN, ENGINE_BUILD_DIR, SDL_VIDEODRIVER ...) is used;
// missing SDL settings default to the headless drivers. Each run is killed after
// kRunHangGuardSeconds.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "runtime/dbcs.h"

struct GameRun {
  int exitCode = -1;  // exit status, or 128 + signal number when the engine died
  std::string out;    // standard output, bytes as written (Shift-JIS)
  std::string err;    // standard error (message boxes land here headless)
  std::string log;    // "Information.txt" of the game folder after the run ("" when none)
};

inline std::string toCp932(const std::string& utf8) {
  if (utf8.empty()) return {};
  unsigned int length = static_cast<unsigned int>(utf8.size());
  char* bytes = utf8_to_sjis(utf8.c_str(), &length);
  std::string out = bytes ? std::string(bytes, length) : std::string();
  freeMemory(bytes);
  return out;
}

inline std::string fromCp932(const std::string& sjis) {
  if (sjis.empty()) return {};
  unsigned int length = static_cast<unsigned int>(sjis.size());
  char* text = sjis_to_utf8(sjis.c_str(), &length);
  std::string out = text ? std::string(text, length) : std::string();
  freeMemory(text);
  return out;
}

// Everything a shell command writes to its standard output.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  pclose(pipe);
  return out;
}

// How many pixels of two images differ (ImageMagick compare -metric AE, with a fuzz such
// as "1%" when given); -1 when compare gives no count.
inline long pixelDifference(const std::string& a, const std::string& b, const std::string& fuzz = "") {
  const std::string out = commandOutput("compare -metric AE " + (fuzz.empty() ? "" : "-fuzz " + fuzz + " ") + "'" +
                                        a + "' '" + b + "' null: 2>&1");
  char* end = nullptr;
  const long n = std::strtol(out.c_str(), &end, 10);
  return end == out.c_str() ? -1 : n;
}

// The text of a compressed data file (length word + zlib stream), or "" when it is none.
inline std::string unpack(const std::string& file) {
  if (file.size() < 4) return {};
  const auto* b = reinterpret_cast<const unsigned char*>(file.data());
  uLongf length = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uLongf>(b[3]) << 24;
  std::string text(length, '\0');
  if (uncompress(reinterpret_cast<Bytef*>(text.data()), &length, b + 4, file.size() - 4) != Z_OK) return {};
  text.resize(length);
  return text;
}

// A compressed data file holding text, as the engine writes one (unpack's inverse).
inline std::string packText(const std::string& text) {
  uLongf room = compressBound(text.size());
  std::string out(4 + room, '\0');
  const uint32_t n = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(n >> (8 * i));
  compress2(reinterpret_cast<Bytef*>(out.data() + 4), &room, reinterpret_cast<const Bytef*>(text.data()), n, 9);
  out.resize(4 + room);
  return out;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Standard output and error of a shell command.
inline std::string shell(const std::string& command) { return commandOutput(command + " 2>&1"); }

// How many times part occurs in text (overlapping ones counted).
inline size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Pixels of two images that differ by more than 1%.
inline long differingPixels(const std::string& a, const std::string& b) { return pixelDifference(a, b, "1%"); }

// The share of bright pixels (grey above 75%) in a rectangle of an image: where white text
// lies over a darker picture. -1 when the image cannot be read.
inline double brightShare(const std::string& image, int x, int y, int w, int h) {
  const std::string out =
      commandOutput("convert '" + image + "' -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                    std::to_string(x) + "+" + std::to_string(y) + " +repage -colorspace Gray -threshold 75% " +
                    "-format '%[fx:mean]' info: 2>/dev/null");
  return out.empty() ? -1 : std::atof(out.c_str());
}

// An image's size as "WxH" (ImageMagick identify).
inline std::string imageSize(const std::string& image) { return shell("identify -format '%wx%h' '" + image + "'"); }

inline std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// How long a run may take before it counts as hung and is killed: only a guard. A heavy
// run (80 full-screen sprites saved and loaded) takes some 15 s on a busy eight-core
// machine under the sanitizers, several times that on a loaded two-core one.
constexpr unsigned kRunHangGuardSeconds = 180;

// How many passes a script loop that sleeps sleepMs a pass may make while it waits for what
// the engine's own threads do (a sound played, a movie over, a glide arrived): more than a
// run lasts, so the loop ends with what it waits for, however slow a loaded machine makes
// it, or the run ends at its guard.
inline std::string passesUntilGuard(unsigned sleepMs) { return std::to_string(kRunHangGuardSeconds * 1000 / sleepMs); }

// Runs program with args in folder; standard output and error go to the two files.
// Returns the exit status, 128 + signal when killed, -1 when it could not start.
// peakKilobytes (when not null) receives the largest resident size the program reached.
inline int runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                      const std::string& outPath, const std::string& errPath, unsigned timeoutSeconds = kRunHangGuardSeconds,
                      long* peakKilobytes = nullptr) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    alarm(timeoutSeconds);  // survives exec: a hanging run is killed by SIGALRM
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  if (peakKilobytes) *peakKilobytes = usage.ru_maxrss;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

class TestGame {
 public:
  TestGame() {
    char pattern[] = "/tmp/engine_game_XXXXXX";
    root_ = mkdtemp(pattern) ? pattern : "";
    std::filesystem::create_directories(gameFolder());
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  }
  ~TestGame() {
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  TestGame(const TestGame&) = delete;
  TestGame& operator=(const TestGame&) = delete;

  std::string root() const { return root_; }
  std::string gameFolder() const { return root_ + "/game"; }
  std::string sourceFolder(char language) const { return root_ + "/src-" + language; }

  // A script of the archive of language 'C' or 'E', given in UTF-8.
  void addScript(const std::string& path, const std::string& utf8, char language = 'C') {
    addRawScript(path, toCp932(utf8), language);
  }
  void addRawScript(const std::string& path, const std::string& bytes, char language = 'C') {
    writeWholeFile(sourceFolder(language) + "/" + path, bytes);
  }
  // A loose file in the game folder.
  void addFile(const std::string& path, const std::string& bytes) { writeWholeFile(gameFolder() + "/" + path, bytes); }
  std::string readFile(const std::string& path) const { return readWholeFile(gameFolder() + "/" + path); }
  // Packs files (path, bytes) into the data archive "arc0.dat" of the game folder.
  bool packData(const std::vector<std::pair<std::string, std::string>>& files) const {
    const std::string source = root_ + "/data-src";
    for (const auto& [path, bytes] : files) writeWholeFile(source + "/" + path, bytes);
    return runProgram(packTool(), {"data", gameFolder() + "/arc0.dat", source}, root_, root_ + "/pack-data.out",
                      root_ + "/pack-data.err") == 0;
  }

  // A 160x120 picture of random noise packed as "img/noise.png": noise does not compress, so
  // whatever format it is written in outgrows a small file-size limit.
  bool packNoisePicture() const {
    const std::string work = root_ + "/work/";
    shell("mkdir -p '" + work + "' && convert -size 160x120 xc: +noise Random PNG24:'" + work + "noise.png'");
    return packData({{"img/noise.png", readWholeFile(work + "noise.png")}});
  }

  // Packs each language's scripts into its archive in the game folder with tools/pack.
  bool pack() {
    for (char language : {'C', 'E'}) {
      if (!std::filesystem::exists(sourceFolder(language))) continue;
      const std::string lang(1, language);
      int status = runProgram(packTool(), {"scripts", gameFolder(), sourceFolder(language), "--lang", lang}, root_,
                              root_ + "/pack.out", root_ + "/pack.err");
      if (status != 0) return false;
    }
    return true;
  }

  // Runs the engine in the game folder, or in `folder` when one is given.
  GameRun run(const std::vector<std::string>& args = {}, const std::string& folder = {}) const {
    GameRun result;
    const std::string outPath = root_ + "/engine.out", errPath = root_ + "/engine.err";
    const std::string where = folder.empty() ? gameFolder() : folder;
    result.exitCode = runProgram(engineBinary(), args, where, outPath, errPath);
    result.err = readWholeFile(errPath);
    // Under heavy load the leak checker itself can crash while it stops the threads at exit;
    // that says nothing about the engine, so such a run is made once more.
    if (contains(result.err, "LeakSanitizer has encountered a fatal error")) {
      result.exitCode = runProgram(engineBinary(), args, where, outPath, errPath);
      result.err = readWholeFile(errPath);
    }
    result.out = readWholeFile(outPath);
    result.log = readFile("Information.txt");
    return result;
  }

  static std::string engineBinary() {
    const char* bin = getenv("ENGINE_BIN");
    return bin ? bin : "./engine";
  }
  // A plug-in the build made (e.g. "bregexp.so"), copied into the game's "plugin/" folder.
  bool addPlugin(const std::string& name) {
    const char* build = getenv("ENGINE_BUILD_DIR");
    std::error_code ec;
    std::filesystem::create_directories(gameFolder() + "/plugin", ec);
    return std::filesystem::copy_file(std::string(build ? build : ".") + "/plugin/" + name,
                                      gameFolder() + "/plugin/" + name,
                                      std::filesystem::copy_options::overwrite_existing, ec);
  }
  static std::string packTool() {
    const char* build = getenv("ENGINE_BUILD_DIR");
    return std::string(build ? build : ".") + "/tools/pack/pack";
  }

 private:
  std::string root_;
};

// Each run is given its own environment for the variables the test sets.
struct Env {
  explicit Env(std::vector<std::pair<const char*, std::string>> vars) : vars_(std::move(vars)) {
    for (const auto& [name, value] : vars_) setenv(name, value.c_str(), 1);
  }
  ~Env() {
    for (const auto& [name, value] : vars_) unsetenv(name);
  }
  std::vector<std::pair<const char*, std::string>> vars_;
};

// Packs `script` as "script/0.txt" (and `other`, when given, as "script/other.txt") and runs it.
// Runs the game with scripted input (the ENGINE_TEST_EVENTS hook), for this run only.
inline GameRun runWithEvents(const TestGame& game, const std::string& events) {
  setenv("ENGINE_TEST_EVENTS", events.c_str(), 1);
  GameRun run = game.run();
  unsetenv("ENGINE_TEST_EVENTS");
  return run;
}

// Runs the game (with args) under the test settings `settings` (ENGINE_TEST_SETTINGS, such as
// "VSyncWait=0;TestClock=1000") and, when events are given, with scripted input: for this run only.
inline GameRun runWithSettings(const TestGame& game, const std::string& settings, const std::string& events = {},
                               const std::vector<std::string>& args = {}) {
  setenv("ENGINE_TEST_SETTINGS", settings.c_str(), 1);
  if (!events.empty()) setenv("ENGINE_TEST_EVENTS", events.c_str(), 1);
  GameRun run = game.run(args);
  unsetenv("ENGINE_TEST_EVENTS");
  unsetenv("ENGINE_TEST_SETTINGS");
  return run;
}

// Runs the engine in the game folder under an address-space limit of `kilobytes` (0: none;
// none either in the address checker's build, whose start-up reservation fails under one)
// with the test settings `settings`; its output and errors go to engine.out and engine.err
// in the game's root. The exit status; the largest resident size it reached out.
inline int runUnderAddressLimit(const TestGame& game, long kilobytes, const std::string& settings,
                                long* peakKilobytes = nullptr) {
  std::string limit = kilobytes > 0 ? "ulimit -v " + std::to_string(kilobytes) + " && " : "";
#if defined(__SANITIZE_ADDRESS__)
  limit.clear();
#endif
  if (!settings.empty()) setenv("ENGINE_TEST_SETTINGS", settings.c_str(), 1);
  const int status = runProgram("/bin/sh", {"-c", limit + "exec \"$0\"", TestGame::engineBinary()}, game.gameFolder(),
                                game.root() + "/engine.out", game.root() + "/engine.err", kRunHangGuardSeconds,
                                peakKilobytes);
  unsetenv("ENGINE_TEST_SETTINGS");
  return status;
}

// Runs the game under the time zone `zone` (TZ, inherited by the engine process), for this
// run only.
inline GameRun runInTimeZone(const TestGame& game, const char* zone) {
  const char* tz = getenv("TZ");
  const std::string oldTz = tz ? tz : "";
  setenv("TZ", zone, 1);
  GameRun run = game.run();
  if (tz) setenv("TZ", oldTz.c_str(), 1);
  else unsetenv("TZ");
  return run;
}

// The "|"-separated items a script printed, without the input-wait passes where nothing
// happened ("256 256 256": window-system messages come and go in numbers a test does not
// control).
inline std::vector<std::string> printedItems(const std::string& out) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= out.size()) {
    size_t end = out.find('|', start);
    if (end == std::string::npos) end = out.size();
    std::string item = out.substr(start, end - start);
    if (!item.empty() && item != "256 256 256") items.push_back(item);
    start = end + 1;
  }
  return items;
}

inline GameRun runScript(const std::string& script, const std::string& other = {}) {
  TestGame game;
  game.addScript("script/0.txt", script);
  if (!other.empty()) game.addScript("script/other.txt", other);
  EXPECT_TRUE(game.pack());
  return game.run();
}
