// Hostile or careless game data in the engine binary: each case runs to a clear report (or
// a sound result) without losing a file, crashing, hanging or growing without bound.
#include <gtest/gtest.h>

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

}  // namespace
