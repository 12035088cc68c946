// System commands in the engine binary: arguments, folders, title, timers, documents,
// programs and the external player.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/await.h"
#include "e2e/game_fixture.h"

namespace {

void makeExecutable(const std::string& path, const std::string& text) {
  writeWholeFile(path, text);
  chmod(path.c_str(), 0755);
}

// Waits for a file a program the game started writes (whole: the writers rename it into
// place), up to a run's guard; its bytes.
std::string awaitFile(const std::string& path) {
  awaitReady([&] { return std::filesystem::exists(path); }, kRunHangGuardSeconds, -1, std::chrono::milliseconds(10));
  return readWholeFile(path);
}

TEST(SystemCommandsGame, ArgumentsFoldersTitleAndTimers) {
  TestGame game;
  game.addScript("script/0.txt",
                 "getArg 0, $1:print $1:print '|'\n"
                 "getArg 1, $1:print $1:print '|'\n"
                 "$2 = 'kept'\n"
                 "getArg -1, $2:print '[' + $2 + ']|'\n"
                 "getArg 2, $2:print '[' + $2 + ']|'\n"
                 "getGameName $1:print $1:print '|'\n"
                 "getCurrentDirectory $1:print $1:print '|'\n"
                 "getExecutableDirectory $1:print $1:print '|'\n"
                 "getWin64 %1:print %1:print '|'\n"
                 "getTotalTime %1:print %1:print '|'\n"
                 "getStartTime %2:timeGetTime %3:getTimer %4:print %4 >= %3 - %2 && %4 >= 0:print '|'\n"
                 "existFile2 'sub\\a.txt', %1:print %1\n"
                 "existFile2 'none.txt', %1:print %1:print '|'\n"
                 "getEditorName:getEditorPath:systemMessage 1, 'x'\n");
  game.addFile("sub/a.txt", "x");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run({"hello"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // No storage folder is chosen before the screen command: the current directory is "".
  const std::string folder = std::filesystem::canonical(game.gameFolder()).string() + "/";
  EXPECT_EQ(run.out, TestGame::engineBinary() + "|hello|[]|[]|Amberlight Corvina Chapter||" + folder +
                         "|0|0|1|10|")
      << run.out;
}

// The message window's opacity and visibility as the script reads them back, the last
// value kept each time.
TEST(SystemCommandsGame, WindowAlphaAndVisibilityAsTheScriptSeesThem) {
  TestGame game;
  game.addScript("script/0.txt",
                 "getWindowAlpha %1:print %1, '|'\n"
                 "setWindowAlpha 40:setWindowAlpha 25:getWindowAlpha %1:print %1, '|'\n"
                 "setWindowVisible 3:getWindowVisible %1:print %1, '|'\n"
                 "setWindowVisible 0:getWindowVisible %1:print %1, '|'\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "80|25|3|0|");
}

TEST(SystemCommandsGame, ShellExecuteOpensFoldersAndStartsPrograms) {
  TestGame game;
  // A fake desktop handler on PATH records what it was asked to open.
  const std::string bin = game.root() + "/bin";
  makeExecutable(bin + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + game.root() + "/opened.tmp\"\nmv \"" +
                                        game.root() + "/opened.tmp\" \"" + game.root() + "/opened\"\n");
  makeExecutable(game.gameFolder() + "/tool.sh",
                 "#!/bin/sh\nprintf '%s|' \"$@\" > out.tmp\nmv out.tmp out.txt\n");
  game.addFile("docs/readme.txt", "x");
  game.addScript("script/0.txt",
                 "shellExecute 'docs', '', %5:print %5 > 32:print '|'\n"
                 "shellExecute 'tool.sh', 'a \"b c\"  d', %5:print %5:print '|'\n"
                 "shellExecute 'missing/none.exe', '', %5:print %5:print '|'\n"
                 "shellExecute 1, '', %5\n"
                 "shellExecute 'a', 2, %5\n"
                 "shellExecute 'a', 'b', 3\n"
                 "shellExecute 'a', %5\n");
  ASSERT_TRUE(game.pack());
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  GameRun run = game.run();
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "1|42|2|");
  EXPECT_EQ(awaitFile(game.root() + "/opened"),
            "file://" + std::filesystem::canonical(game.gameFolder()).string() + "/docs");
  EXPECT_EQ(awaitFile(game.gameFolder() + "/out.txt"), "a|b c|d|");
  const std::string log = fromCp932(run.log);
  for (const char* text : {"第一引数が文字列ではありません", "第二引数が文字列ではありません",
                           "第三引数の数値変数が不正です", "引数の数が不正です"})
    EXPECT_TRUE(contains(log, text)) << text << "\n" << log;
}

TEST(SystemCommandsGame, ExternalPlayerRunsPollsAndEnds) {
  TestGame game;
  // The player runs until the script, having seen it alive, starts go.sh (up to the run's
  // guard: a player left behind by a killed run ends too).
  makeExecutable(game.gameFolder() + "/player.sh",
                 "#!/bin/sh\nprintf '%s ' \"$@\" > args.tmp\nmv args.tmp args.txt\ni=0\n"
                 "while [ ! -e go ] && [ $i -lt " + std::to_string(kRunHangGuardSeconds * 100) +
                     " ]; do sleep 0.01; i=$((i+1)); done\nexit 7\n");
  makeExecutable(game.gameFolder() + "/go.sh", "#!/bin/sh\ntouch go\n");
  makeExecutable(game.gameFolder() + "/stuck.sh", "#!/bin/sh\nexec sleep 30\n");
  makeExecutable(game.gameFolder() + "/quick.sh", "#!/bin/sh\nexit 5\n");
  // quick.sh: liveUnity sees it end; releaseUnity still gives its exit code, once.
  game.addScript("script/0.txt",
                 "releaseUnity %5:print %5:print '|'\n"
                 "executeUnity 'player.sh', 'extra', %5:print %5:print '|'\n"
                 "liveUnity %5:print %5:print '|'\n"
                 "shellExecute 'go.sh', '', %6\n"
                 "releaseUnity %5:print %5:print '|'\n"
                 "liveUnity %5:print %5:print '|'\n"
                 "executeUnity 'stuck.sh', '', %5:releaseUnity %5:print %5:print '|'\n"
                 "executeUnity 'quick.sh', '', %5\n"
                 "*alive\nliveUnity %5:if (%5 == 1) goto *alive\n"
                 "liveUnity %5:print %5:releaseUnity %5:print %5:releaseUnity %5:print %5:print '|'\n"
                 "executeUnity 'stuck.sh', '', %5\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "1|0|1|7|0|0|051|");
  EXPECT_TRUE(contains(run.log, "Unity HANDLE")) << run.log;
  const std::string args = game.readFile("args.txt");
  EXPECT_EQ(args.rfind("-screen-width ", 0), 0u) << args;
  EXPECT_TRUE(contains(args, " -screen-height ") && contains(args, " -parentHWND ") && contains(args, " extra "))
      << args;
}

}  // namespace
