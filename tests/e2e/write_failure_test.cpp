// Commands that write a file the script names, when the write fails: a full disk (a file-size
// limit) or a path through a file. The earlier file of the name stays whole, no cut or
// temporary file is left, and the failure is reported once, by the name as the script wrote
// it, with the system's error and the script's line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Every writer that replaces a file, and the file it writes (the location file is rewritten
// when it cannot be read: the save-location question is asked and answered "game folder").
const char kProtectedScript[] =
    "loadSetting 'Maker', 'Game', 0\n"
    "screen 160, 120, 160, 10\n"
    "sp 1, 'img/noise.png', 0, 0\n"
    "draw\n"
    "setScreenShot 160, 120\n"
    "addText 'text', 0, 0\n"
    "int r\n"
    "saveFile 'saved.dat', 0, 'data'\n"
    "saveText 'text.txt'\n"
    "saveText 'log.txt', 0, 1, 'a'\n"
    "copyFile 'source.txt', 'copy.txt', %r\nprint %r\n"
    "saveScreenShot 'shot.png', 1, 24, 9, 0\n"
    "sp_sv 1, 'sprite.png', 1, 32, 9, 0\n"
    "makeSave\nsaveSave 1, 1\n"
    "saveSetting\n"
    "saveAlready\n"
    "print '|on'\nend\n";
const char* const kProtectedFiles[] = {"saved.dat", "text.txt", "log.txt", "copy.txt", "shot.png", "sprite.png",
                                       "save/save001.dat", "save/settinC.dat", "save/already.dat", "save.dat"};
constexpr uid_t kPlayer = 65534;  // "nobody"

struct FileFacts {
  ino_t inode = 0;
  time_t modified = 0;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  std::string bytes;
};
FileFacts factsOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_mtim.tv_sec, st.st_mode & 07777, st.st_uid, st.st_gid, readWholeFile(path)};
}

// Runs the engine in the game's folder as a player, under the umask given: as "nobody"
// (the game's files made theirs) when the tests run as the superuser, whom no permission
// holds back, else as the user running the tests; as the superuser itself with asRoot.
GameRun runAsPlayer(const TestGame& game, const char* umask, bool asRoot = false) {
  std::vector<std::string> args = {"-c", std::string("umask ") + umask + " && exec \"$@\"", "sh"};
  if (getuid() == 0 && !asRoot) {
    shell("chown -R " + std::to_string(kPlayer) + ":" + std::to_string(kPlayer) + " '" + game.root() + "'");
    for (const char* arg : {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}) args.push_back(arg);
  }
  args.push_back(TestGame::engineBinary());
  setenv("ENGINE_TEST_SETTINGS", "VSyncWait=0", 1);
  setenv("ENGINE_MESSAGEBOX_ANSWER", "7,6", 1);
  GameRun run;
  const std::string out = game.root() + "/engine.out", err = game.root() + "/engine.err";
  run.exitCode = runProgram("/bin/sh", args, game.gameFolder(), out, err);
  unsetenv("ENGINE_MESSAGEBOX_ANSWER");
  unsetenv("ENGINE_TEST_SETTINGS");
  run.out = readWholeFile(out);
  run.err = readWholeFile(err);
  run.log = game.readFile("Information.txt");
  return run;
}

// A player's files: a write that the file's permissions refuse is refused and reported
// (copyFile gives its 0), the file left as it was; a file that is replaced keeps its mode,
// and its owner and group where the engine may set them (as the superuser); a new file gets
// the mode the umask leaves.
TEST(WriteFailureGame, ProtectedFilesAreRefusedAndReplacedOnesKeepTheirMode) {
  if (getuid() == 0 &&
      runProgram("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh", "-c",
                                      "test -x \"$0\"", TestGame::engineBinary()},
                 "/", "/dev/null", "/dev/null") != 0)
    GTEST_SKIP() << "the engine cannot be run as an unprivileged user here";
  TestGame game;
  ASSERT_TRUE(game.packNoisePicture());
  game.addFile("source.txt", "source");
  game.addScript("script/0.txt", kProtectedScript);
  ASSERT_TRUE(game.pack());
  const auto at = [&](const std::string& name) { return game.gameFolder() + "/" + name; };

  const GameRun made = runAsPlayer(game, "027");
  ASSERT_EQ(made.exitCode, 0) << made.err;
  EXPECT_EQ(made.out, "1|on") << made.err;
  for (const char* name : kProtectedFiles) EXPECT_EQ(factsOf(at(name)).mode, 0640u) << name;

  struct Case {
    const char* name;
    mode_t mode, locationMode;  // of every file, and of the location file
    bool asRoot;                // the superuser replaces files of the player's (and reads any location file)
    bool refused;
  } cases[] = {
      {"read-only files", 0444, 0000, false, true},
      {"files of the owner alone", 0600, 0200, false, false},
      {"a player's files written by the superuser", 0640, 0640, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.asRoot && getuid() != 0) continue;
    std::vector<FileFacts> before;
    for (const char* name : kProtectedFiles) {
      const bool location = std::string(name) == "save.dat";
      ASSERT_EQ(chmod(at(name).c_str(), location ? c.locationMode : c.mode), 0) << name;
      // Dated long ago, so a file written again shows it by its date (its inode number may
      // come back: the file system hands out the one a replaced file freed).
      const struct timespec longAgo[2] = {{978307200, 0}, {978307200, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, at(name).c_str(), longAgo, AT_SYMLINK_NOFOLLOW), 0) << name;
      before.push_back(factsOf(at(name)));
    }
    const GameRun run = runAsPlayer(game, "022", c.asRoot);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.refused ? "0|on" : "1|on") << run.err;
    const std::string log = fromCp932(run.log);
    for (size_t k = 0; k < std::size(kProtectedFiles); ++k) {
      const std::string name = kProtectedFiles[k];
      SCOPED_TRACE(name);
      const FileFacts after = factsOf(at(name));
      EXPECT_EQ(after.mode, before[k].mode);
      EXPECT_EQ(after.owner, before[k].owner);
      EXPECT_EQ(after.group, before[k].group);
      if (c.refused || (c.asRoot && name == "save.dat")) {
        EXPECT_EQ(after.inode, before[k].inode);
        EXPECT_EQ(after.modified, before[k].modified);
        EXPECT_EQ(after.bytes, before[k].bytes);
        if (c.refused && name != "copy.txt") {
          EXPECT_TRUE(contains(log, name + " " + std::strerror(EACCES))) << log;
        }
      } else {
        EXPECT_NE(after.modified, before[k].modified) << "not written";
      }
    }
    if (!c.refused) {
      EXPECT_FALSE(contains(log, std::strerror(EACCES))) << log;
    }
    for (const auto& entry : fs::recursive_directory_iterator(game.gameFolder()))
      EXPECT_EQ(entry.path().filename().string().find(".save-"), std::string::npos) << entry.path();
  }
}

// The log on a full disk (a file-size limit of 2 KiB, met inside the report of the machine
// and the display at `screen`): it holds whole lines only, the first line that does not fit
// is said once on standard error, and the later reports go there.
TEST(WriteFailureGame, TheLogTakesWholeLinesAndSaysOnceWhereItStopped) {
  TestGame game;
  game.addScript("script/0.txt", "screen 160, 120, 160, 10\nloadText 'missing.txt', %1\nprint 'on'\nend\n");
  ASSERT_TRUE(game.pack());
  setenv("ENGINE_TEST_SETTINGS", "VSyncWait=0", 1);
  const int status = runProgram("/bin/sh", {"-c", "ulimit -f 4 && exec \"$0\"", TestGame::engineBinary()},
                                game.gameFolder(), game.root() + "/engine.out", game.root() + "/engine.err");
  unsetenv("ENGINE_TEST_SETTINGS");
  const std::string err = readWholeFile(game.root() + "/engine.err");
  const std::string log = game.readFile("Information.txt");
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(readWholeFile(game.root() + "/engine.out"), "on");
  ASSERT_GT(log.size(), 100u);
  EXPECT_LE(log.size(), 2048u);
  EXPECT_TRUE(log.ends_with("\r\n")) << log.substr(log.size() - 100);
  const std::string said = "Information.txt " + std::string(std::strerror(EFBIG)) + "\n以降の記録は標準エラー出力に書きます\n";
  EXPECT_EQ(occurrences(err, said), 1u) << err;
  // The log's line (the box's text keeps its "\r\n").
  EXPECT_EQ(occurrences(err, "\n1：missing.txt " + std::string(std::strerror(ENOENT)) + "\nscript/0.txt[2] loadText\n"), 1u)
      << err;
  EXPECT_FALSE(contains(log, "missing.txt"));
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
