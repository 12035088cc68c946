// Hostile or careless game data in the engine binary: each case runs to a clear report (or
// a sound result) without losing a file, crashing, hanging or growing without bound.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "e2e/game_fixture.h"

namespace {

namespace fs = std::filesystem;

// Half-width katakana are single characters in a path; a byte with no character fails the
// command instead of acting on the name cut before it.
TEST(HostileInputGame, PathsKeepEveryCharacterOrFail) {
  TestGame game;
  for (const char* name : {"keep", "save", "bad", "keepｱ.txt"}) game.addFile(name, name);
  game.addRawScript("script/0.txt", toCp932("existFile 'keepｱ.txt', %1:print %1\n"
                                            "deleteFile 'keepｱ.txt', %1:print %1\n"
                                            "existFile 'keepｱ.txt', %1:print %1\n"
                                            "addText 'line', 0, 1\n"
                                            "saveText 'saveｱｲ.dat'\n"
                                            "print '|'\n") +
                                        "existFile 'bad\xFD.x', %1:print %1\n"
                                        "deleteFile 'bad\xFD.x', %1:print %1\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "110|00");
  for (const char* name : {"keep", "save", "bad"}) EXPECT_EQ(game.readFile(name), name);
  EXPECT_FALSE(fs::exists(game.gameFolder() + "/keepｱ.txt"));
  EXPECT_EQ(game.readFile("saveｱｲ.dat"), "line\r\n");
  EXPECT_NE(run.log.find("bad\xFD.x" + toCp932(" は変換できない文字を含むパスです")), std::string::npos) << run.log;
}

// A data archive that is no regular file (a FIFO with no writer, an endless device) is
// reported and skipped at start-up instead of blocking it or reading without end; so is a
// numbered script archive.
TEST(HostileInputGame, ArchivesThatAreNoRegularFilesAreSkipped) {
  for (const char* kind : {"fifo", "device"}) {
    SCOPED_TRACE(kind);
    TestGame game;
    game.addScript("script/0.txt", "existFile 'loose.txt', %1:print %1\nend\n");
    game.addFile("loose.txt", "x");
    ASSERT_TRUE(game.pack());
    for (const char* name : {"arc0.dat", "script1.dat"}) {
      const std::string path = game.gameFolder() + "/" + name;
      if (std::string(kind) == "fifo")
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      else
        fs::create_symlink("/dev/zero", path);
    }
    GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1");
    for (const char* name : {"arc0.dat", "script1.dat"})
      EXPECT_NE(run.log.find(name + toCp932(" は通常のファイルではありません")), std::string::npos) << run.log;
  }
}

// Under a file-size limit a saveFile that cannot be written whole is a reported failure:
// the run goes on, the old file stays and no temporary file is left.
TEST(HostileInputGame, SaveFilePastTheFileSizeLimitKeepsTheOldFile) {
  TestGame game;
  game.addFile("keep.dat", "old");
  game.addScript("script/0.txt", "saveFile 'keep.dat', 0, '" + std::string(4000, 'x') + "'\nprint 'on'\nend\n");
  ASSERT_TRUE(game.pack());
  // The shell sets the limit (512-byte blocks) for the engine alone; SIGXFSZ keeps its
  // default action, so only the engine's own handling keeps it alive.
  const std::string out = game.root() + "/engine.out", err = game.root() + "/engine.err";
  const int status = runProgram("/bin/sh", {"-c", "ulimit -f 2 && exec \"$0\"", TestGame::engineBinary()},
                                game.gameFolder(), out, err);
  EXPECT_EQ(status, 0) << readWholeFile(err);
  EXPECT_EQ(readWholeFile(out), "on");
  EXPECT_EQ(game.readFile("keep.dat"), "old");
  for (const auto& entry : fs::directory_iterator(game.gameFolder()))
    EXPECT_EQ(entry.path().filename().string().find(".save-"), std::string::npos) << entry.path();
  EXPECT_NE(game.readFile("Information.txt").find("keep.dat " + std::string(std::strerror(EFBIG))), std::string::npos)
      << game.readFile("Information.txt");
}

// The smallest game size, in either aspect and switched to the other, still gets a canvas.
TEST(HostileInputGame, TheSmallestScreenRuns) {
  for (const std::string aspects : {"01", "10"}) {
    SCOPED_TRACE(aspects);
    TestGame game;
    game.addScript("script/0.txt", "setScreenAspect " + aspects.substr(0, 1) + "\nscreen 1, 1, 1, 2\nsetScreenAspect " +
                                       aspects.substr(1) + "\nprint 'on'\nend\n");
    ASSERT_TRUE(game.pack());
    GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "on") << run.err;
  }
}

// A script that calls itself without end reports at every call past the deepest one; the
// log stops at its limit with one closing line, and a later run adds nothing to it.
TEST(HostileInputGame, RunawayRecursionFillsTheLogOnlyToItsLimit) {
  TestGame game;
  game.addScript("script/0.txt",
                 "*r\n"
                 "cal %1 = %1 + 1\n"
                 "if (%1 > 66000) end\n"
                 "gosub *r\n"
                 "goto *r\n");
  ASSERT_TRUE(game.pack());
  const std::string closing = toCp932("Information.txt が大きくなりすぎたため、以降の記録を省略します") + "\r\n";
  constexpr size_t kLimit = 65536;
  GameRun run = runWithSettings(game, "LogLimit=" + std::to_string(kLimit));
  EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
  EXPECT_GT(occurrences(run.err, "Error: "), 400u);  // every refused call was reported
  ASSERT_GT(run.log.size(), kLimit / 2);
  EXPECT_LE(run.log.size(), kLimit + closing.size());
  EXPECT_EQ(run.log.substr(run.log.size() - closing.size()), closing);
  EXPECT_EQ(occurrences(run.log, closing), 1u);
  GameRun again = runWithSettings(game, "LogLimit=" + std::to_string(kLimit));
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.log, run.log);
}

}  // namespace
