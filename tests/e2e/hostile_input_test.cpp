// Hostile or careless game data in the engine binary: each case runs to a clear report (or
// a sound result) without losing a file, crashing, hanging or growing without bound.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

// What stands in a game's folder in place of a file, and the error the engine names it by.
struct NotAFile {
  const char* kind;
  int error;
};
const NotAFile kNotAFile[] = {{"fifo", EINVAL}, {"link to /dev/zero", EINVAL}, {"folder", EISDIR}, {"socket", EINVAL}};

bool makeNotAFile(const NotAFile& thing, const std::string& path) {
  const std::string kind = thing.kind;
  if (kind == "fifo") return mkfifo(path.c_str(), 0644) == 0;
  if (kind == "folder") return mkdir(path.c_str(), 0755) == 0;
  if (kind == "socket") {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (s >= 0) close(s);
    return made;
  }
  return symlink("/dev/zero", path.c_str()) == 0;
}

// Runs the game with a guard far shorter than the fixture's: a run that waits on a FIFO
// would wait for good. A file-size limit (1 MiB, set by the shell for the engine alone)
// ends a copy from a device that never ends.
GameRun runWithShortGuard(const TestGame& game) {
  constexpr unsigned kGuardSeconds = 60;
  GameRun run;
  const std::string out = game.root() + "/engine.out", err = game.root() + "/engine.err";
  run.exitCode = runProgram("/bin/sh", {"-c", "ulimit -f 2048 && exec \"$0\"", TestGame::engineBinary()},
                            game.gameFolder(), out, err, kGuardSeconds);
  run.out = readWholeFile(out);
  run.err = readWholeFile(err);
  // A log that is no file is not read here either.
  if (fs::is_regular_file(game.gameFolder() + "/Information.txt")) run.log = game.readFile("Information.txt");
  return run;
}

// Every file the engine opens in the game's folder by a name the script gives is refused at
// once when something else stands there (never waited on, read without end, written or
// replaced), said with the file's name and the reason at the script's line, and the run
// goes on: the location file, a text appended to, both sides of a copy, a file saved over,
// files Lua and Squirrel load, a font file.
TEST(HostileInputGame, WhatIsNoRegularFileIsRefusedAtOnce) {
  for (const NotAFile& thing : kNotAFile) {
    SCOPED_TRACE(thing.kind);
    TestGame game;
    game.addScript("script/0.txt",
                   "loadSetting 'Maker', 'Game', 0\n"
                   "int r\n"
                   "addText 'line', 0, 0\n"
                   "saveText 'log.txt', 0, 1, 'a'\n"
                   "copyFile 'source.dat', 'copy.dat', %r\nprint %r\n"
                   "copyFile 'good.dat', 'target.dat', %r\nprint %r\n"
                   "saveFile 'saved.dat', 0, 'x'\n"
                   "loadLua 't.lua'\n"
                   "loadSqu 't.nut'\n"
                   "screen 160, 120, 160, 10\nsetMessCreate 64, 32\n"
                   "ssp_set 'face.ttf', 16, 16, 0xFFFFFF, 0xFFFFFF, 0\n"
                   "print '|on'\nend\n");
    ASSERT_TRUE(game.pack());
    game.addFile("good.dat", "good");
    game.addFile("t.lua", "dofile('special.lua')\n");
    game.addFile("t.nut", "dofile(\"special.nut\");\n");
    // A folder named save.dat is no location file at all (the player is asked where to save),
    // nor is one named face.ttf a font file (a face of that name is looked for).
    std::vector<std::string> names = {"log.txt", "source.dat", "target.dat", "saved.dat", "special.lua", "special.nut"};
    if (thing.error == EISDIR) game.addFile("save.dat", "");
    else names.insert(names.end(), {"save.dat", "face.ttf"});
    for (const std::string& name : names) ASSERT_TRUE(makeNotAFile(thing, game.gameFolder() + "/" + name)) << name;
    const GameRun run = runWithShortGuard(game);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("00") && run.out.ends_with("|on")) << run.out;
    const std::string reason = std::strerror(thing.error);
    const std::string log = fromCp932(run.log);
    for (const auto& [name, line] : {std::pair{"save.dat", "[1] loadSetting"}, {"log.txt", "[4] saveText"},
                                     {"source.dat", "[5] copyFile"}, {"target.dat", "[7] copyFile"},
                                     {"saved.dat", "[9] saveFile"}, {"face.ttf", "[14] ssp_set"}}) {
      if (std::find(names.begin(), names.end(), name) == names.end()) continue;
      EXPECT_TRUE(contains(log, std::string(name) + " " + reason + "\r\nscript/0.txt" + line)) << name << "\n" << log;
    }
    EXPECT_TRUE(contains(log, "cannot open special.lua: " + reason)) << log;
    EXPECT_TRUE(contains(log, "t.nut を実行出来ませんでした") && contains(log, "cannot open the file")) << log;
    // Nothing took the place of what stood there, and nothing was made from it.
    for (const std::string& name : names) {
      const fs::file_status status = fs::symlink_status(game.gameFolder() + "/" + name);
      EXPECT_NE(status.type(), fs::file_type::regular) << name;
    }
    EXPECT_FALSE(fs::exists(game.gameFolder() + "/copy.dat"));
    for (const auto& entry : fs::directory_iterator(game.gameFolder()))
      EXPECT_EQ(entry.path().filename().string().find(".save-"), std::string::npos) << entry.path();
  }
}

// Lua's own functions that open a file by a name the script gives refuse at once what is no
// regular file, with the results and messages the stock functions give a file that cannot be
// opened: io.open, io.lines, io.input, io.output, package.loadlib, and require's searches
// for a Lua module, a C module and a C module's root library.
TEST(HostileInputGame, LuaFileFunctionsRefuseWhatIsNoRegularFile) {
  for (const NotAFile& thing : kNotAFile) {
    SCOPED_TRACE(thing.kind);
    TestGame game;
    game.addScript("script/0.txt", "loadLua 't.lua'\nprint '|on'\nend\n");
    ASSERT_TRUE(game.pack());
    game.addFile("t.lua",
                 "package.path = './?.lua' package.cpath = './?.so'\n"
                 "local out = {}\n"
                 "local function try(f, ...)\n"
                 "  local r = table.pack(pcall(f, ...))\n"
                 "  for i = 1, r.n do r[i] = tostring(r[i]) end\n"
                 "  out[#out + 1] = table.concat(r, ',', 1, r.n)\n"
                 "end\n"
                 "try(io.open, 'x') try(io.open, 'x', 'w') try(io.lines, 'x') try(io.input, 'x') try(io.output, 'x')\n"
                 "try(package.loadlib, './x', 'f') try(require, 'x') try(require, 'y') try(require, 'y.z')\n"
                 "print(table.concat(out, '\\n'))\n");
    for (const char* name : {"x", "x.lua", "y.so"}) ASSERT_TRUE(makeNotAFile(thing, game.gameFolder() + "/" + name));
    const GameRun run = runWithShortGuard(game);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string reason = std::strerror(thing.error), number = std::to_string(thing.error);
    const std::string cannot = "false,cannot open file 'x' (" + reason + ")";
    EXPECT_EQ(run.out, "true,nil,x: " + reason + "," + number + "\n" +              // io.open
                           "true,nil,x: " + reason + "," + number + "\n" +          // for writing
                           cannot + "\n" + cannot + "\n" + cannot + "\n" +          // lines, input, output
                           "true,nil,./x: " + reason + ",open\n" +                  // loadlib
                           "false,error loading module 'x' from file './x.lua':\n\tcannot open ./x.lua: " + reason +
                           "\nfalse,error loading module 'y' from file './y.so':\n\t./y.so: " + reason +
                           "\nfalse,error loading module 'y.z' from file './y.so':\n\t./y.so: " + reason + "|on");
  }
}

// A log that is no regular file takes nothing: the first report says so on standard error,
// with the reason, and the log goes on there; the run goes on.
TEST(HostileInputGame, ALogThatIsNoRegularFileGoesToStandardError) {
  for (const NotAFile& thing : kNotAFile) {
    SCOPED_TRACE(thing.kind);
    TestGame game;
    game.addScript("script/0.txt", "loadText 'missing.txt', %1\nprint 'on'\nend\n");
    ASSERT_TRUE(game.pack());
    ASSERT_TRUE(makeNotAFile(thing, game.gameFolder() + "/Information.txt"));
    const GameRun run = runWithShortGuard(game);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "on");
    const std::string said = "Information.txt " + std::string(std::strerror(thing.error)) +
                             "\n以降の記録は標準エラー出力に書きます\n1：missing.txt " + std::strerror(ENOENT) +
                             "\nscript/0.txt[1] loadText\n";
    EXPECT_EQ(occurrences(run.err, said), 1u) << run.err;
    EXPECT_NE(fs::symlink_status(game.gameFolder() + "/Information.txt").type(), fs::file_type::regular);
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
