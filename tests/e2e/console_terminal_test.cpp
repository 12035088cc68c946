// Console text on a terminal: converted from Shift-JIS to UTF-8 only when standard output is
// a terminal whose locale is UTF-8; pipes and files keep the script's bytes, and get each
// print as it is made.
#include <gtest/gtest.h>
#include <pty.h>

#include <filesystem>
#include <string>

#include "e2e/game_fixture.h"
#include "e2e/x_server.h"

namespace {

// Runs the engine in the game folder with standard output and error on a pseudo-terminal
// under the locale `locale` (LC_ALL); everything the terminal received.
std::string runOnTerminal(const TestGame& game, const char* locale) {
  // No echo and no "\n" to "\r\n" mapping: the bytes arrive as the engine wrote them.
  termios raw{};
  cfmakeraw(&raw);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, &raw, nullptr);
  if (pid < 0) return "forkpty failed";
  if (pid == 0) {
    setenv("LC_ALL", locale, 1);
    const std::string engine = TestGame::engineBinary();
    if (chdir(game.gameFolder().c_str()) != 0) _exit(127);
    alarm(kRunHangGuardSeconds);
    execl(engine.c_str(), engine.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  char chunk[4096];
  for (ssize_t n; (n = read(master, chunk, sizeof chunk)) > 0;) out.append(chunk, static_cast<size_t>(n));
  close(master);  // read ends with EIO once the engine has closed its side
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

TEST(ConsoleTerminal, ShiftJisBecomesUtf8OnlyOnAUtf8Terminal) {
  TestGame game;
  game.addScript("script/0.txt", "print \"表示テキスト|\"\nerror \"注意\", 0\n");
  ASSERT_TRUE(game.pack());
  const std::string shown = "表示テキスト|", warned = "注意";
  // The terminal run starts the engine from inside the game folder.
  ASSERT_EQ(TestGame::engineBinary().front(), '/') << "ENGINE_BIN must be absolute";

  const std::string utf8 = runOnTerminal(game, "C.UTF-8");
  EXPECT_TRUE(contains(utf8, shown)) << utf8;
  EXPECT_TRUE(contains(utf8, warned)) << utf8;
  EXPECT_FALSE(contains(utf8, toCp932(shown))) << utf8;

  const std::string plain = runOnTerminal(game, "C");
  EXPECT_TRUE(contains(plain, toCp932(shown)));
  EXPECT_TRUE(contains(plain, toCp932(warned)));
  EXPECT_FALSE(contains(plain, shown));

  // A file keeps the bytes whatever the locale.
  const char* before = getenv("LC_ALL");
  const std::string kept = before ? before : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  GameRun run = game.run();
  if (before) setenv("LC_ALL", kept.c_str(), 1);
  else unsetenv("LC_ALL");
  EXPECT_EQ(run.out.rfind(toCp932(shown), 0), 0u) << run.out;
  EXPECT_TRUE(contains(run.out, toCp932(warned)));
}

// What the own script, Lua's print and Squirrel's print write reaches a file while the run
// goes on: a log read during the game (or left by a killed one) holds it.
TEST(ConsoleTerminal, EachPrintReachesAFileAtOnce) {
  TestGame game;
  game.addFile("p.lua", "print('lua|')\n");
  game.addFile("p.nut", "print(\"squirrel|\");\n");
  game.addScript("script/0.txt",
                 "print \"own|\"\nloadLua \"p.lua\"\nloadSqu \"p.nut\"\nsaveText 'ready.txt'\nsleep 600000\n");
  ASSERT_TRUE(game.pack());
  const std::string out = game.root() + "/engine.out";
  const pid_t engine = startProgram(TestGame::engineBinary(), {}, {}, game.gameFolder(), out);
  ASSERT_GT(engine, 0);
  const std::string ready = game.gameFolder() + "/ready.txt";
  awaitReady([&] { return std::filesystem::exists(ready); }, kChildGuardSeconds, engine);
  const std::string printed = readWholeFile(out);
  stopProgram(engine);
  ASSERT_TRUE(std::filesystem::exists(ready)) << printed;
  EXPECT_TRUE(contains(printed, "own|lua|squirrel|")) << printed;
}

}  // namespace
