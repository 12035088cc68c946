// Commands that write a file the script names, when the write fails: a full disk (a file-size
// limit) or a path through a file. The earlier file of the name stays whole, no cut or
// temporary file is left, and the failure is reported once, by the name as the script wrote
// it, with the system's error and the script's line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/game_fixture.h"

namespace {

namespace fs = std::filesystem;

// One command per row; NAME stands for the file it writes.
struct Writer {
  const char* command;
  const char* line;
};
const Writer kWriters[] = {
    {"saveScreenShot", "saveScreenShot 'NAME.bmp', 0, 24, 0, 0"},
    {"saveScreenShot", "saveScreenShot 'NAME.png', 1, 24, 9, 0"},
    {"saveScreenShot", "saveScreenShot 'NAME.jpg', 2, 24, 100, 0"},
    {"saveScreenShot", "saveScreenShot 'NAME.tlg', 3, 24, 0, 0"},
    {"saveScreenShot", "saveScreenShot 'NAME.tga', 4, 24, 0, 0"},
    {"sp_sv", "sp_sv 1, 'NAME.bmp', 0, 32, 0, 0"},
    {"sp_sv", "sp_sv 1, 'NAME.png', 1, 32, 9, 0"},
    {"sp_sv", "sp_sv 1, 'NAME.jpg', 2, 32, 100, 0"},
    {"sp_sv", "sp_sv 1, 'NAME.tlg', 3, 32, 1, 0"},
    {"sp_sv", "sp_sv 1, 'NAME.tga', 4, 32, 1, 0"},
    {"saveFile", "saveFile 'NAME.dat', 0, $g_big"},
    {"saveText", "saveText 'NAME.txt'"},
};

// Before the writers: a picture of noise (larger than the limit in every format), the canvas
// taken, and 32 KB of text in a variable and in the text buffer.
const char kHead[] =
    "screen 160, 120, 160, 10\n"
    "sp 1, 'img/noise.png', 0, 0\n"
    "draw\n"
    "setScreenShot 160, 120\n"
    "string g_big = 'x'\n"
    "int i\n"
    "for %i, 1, 15\n"
    "cal $g_big = $g_big + $g_big\n"
    "next\n"
    "addText $g_big, 0, 0\n";
constexpr int kHeadLines = 10;

std::string replaced(std::string text, const std::string& name) {
  for (size_t at; (at = text.find("NAME")) != std::string::npos;) text.replace(at, 4, name);
  return text;
}

TEST(WriteFailureGame, AFailedWriteKeepsTheOldFileAndIsReportedOnceAtItsLine) {
  struct Case {
    const char* name;
    const char* prefix;  // before each file's name, as the script writes it
    bool earlierFile;    // a good file of the name is there before the run
    int error;
  } cases[] = {
      {"full disk, an earlier file", "", true, EFBIG},
      {"full disk, a new file", "", false, EFBIG},
      {"a file where the folder goes", "blocker\\", false, ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame game;
    ASSERT_TRUE(game.packNoisePicture());
    game.addFile("blocker", "in the way");
    std::string script = kHead;
    std::vector<std::string> names;
    for (size_t k = 0; k < std::size(kWriters); ++k) {
      const std::string line = replaced(kWriters[k].line, c.prefix + std::string("kept") + std::to_string(k));
      const size_t open = line.find('\'') + 1;
      names.push_back(line.substr(open, line.find('\'', open) - open));
      script += line + "\n";
      if (c.earlierFile) game.addFile(names.back(), "good " + names.back());
    }
    game.addScript("script/0.txt", script + "print 'on'\nend\n");
    ASSERT_TRUE(game.pack());
    const auto before = [&] {
      std::vector<std::string> entries;
      for (const auto& entry : fs::directory_iterator(game.gameFolder())) entries.push_back(entry.path().filename());
      return entries;
    }();

    // The shell sets the limit (512-byte blocks) for the engine alone, and SIGXFSZ keeps its
    // default action: only the engine's own handling keeps it alive.
    const std::string limit = c.error == EFBIG ? "ulimit -f 32 && " : "";
    setenv("ENGINE_TEST_SETTINGS", "VSyncWait=0", 1);
    const int status = runProgram("/bin/sh", {"-c", limit + "exec \"$0\"", TestGame::engineBinary()},
                                  game.gameFolder(), game.root() + "/engine.out", game.root() + "/engine.err");
    unsetenv("ENGINE_TEST_SETTINGS");
    const std::string out = readWholeFile(game.root() + "/engine.out");
    const std::string err = readWholeFile(game.root() + "/engine.err");
    const std::string log = fromCp932(game.readFile("Information.txt"));
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(out, "on") << err;

    for (size_t k = 0; k < std::size(kWriters); ++k) {
      const std::string& name = names[k];
      SCOPED_TRACE(kWriters[k].line);
      if (c.earlierFile) {
        const std::string kept = game.readFile(name);
        EXPECT_TRUE(kept == "good " + name) << "the earlier file is now " << kept.size() << " bytes";
      } else {
        EXPECT_FALSE(fs::exists(game.gameFolder() + "/" + name)) << "a cut file is left";
      }
      const std::string report = name + " " + std::strerror(c.error) + "\r\nscript/0.txt[" +
                                 std::to_string(kHeadLines + 1 + k) + "] " + kWriters[k].command;
      EXPECT_TRUE(contains(log, report)) << log;
      EXPECT_EQ(occurrences(log, name), 1u) << log;
      EXPECT_EQ(occurrences(err, name), 1u) << err;
    }
    EXPECT_EQ(game.readFile("blocker"), "in the way");
    for (const auto& entry : fs::directory_iterator(game.gameFolder())) {
      const std::string file = entry.path().filename();
      if (file == "Information.txt" || file == "save") continue;
      EXPECT_NE(std::find(before.begin(), before.end(), file), before.end()) << file << " was left";
    }
  }
}

// The engine keeps itself alive past a file-size limit; the programs a game starts (through
// Lua's os.execute and io.popen, Squirrel's system) must still be stopped by it as usual.
TEST(WriteFailureGame, ProgramsAGameStartsKeepTheDefaultSizeLimitSignal) {
  TestGame game;
  const std::string dump = "awk '/^SigIgn/ {print $2}' /proc/self/status";
  game.addFile("t.lua", "os.execute(\"" + dump + " > execute.txt\")\n"
                        "local p = io.popen(\"" + dump + "\")\n"
                        "local f = io.open('popen.txt', 'w') f:write(p:read('*a')) f:close() p:close()\n");
  game.addFile("t.nut", "system(\"" + dump + " > system.txt\");\n");
  game.addScript("script/0.txt", "loadLua \"t.lua\"\nloadSqu \"t.nut\"\nprint 'on'\nend\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "on") << fromCp932(run.log);
  for (const char* file : {"execute.txt", "popen.txt", "system.txt"}) {
    const std::string mask = game.readFile(file);
    ASSERT_FALSE(mask.empty()) << file;
    // SIGXFSZ is signal 25: bit 24 of the ignored set.
    EXPECT_EQ(std::stoull(mask, nullptr, 16) & (1ull << (SIGXFSZ - 1)), 0u) << file << ": " << mask;
  }
}

}  // namespace
