// Saves from the engine binary: a slot saved and loaded back continues in "load_lb" with
// the saved variables and the same screen; slot queries; failed writes keep the old file;
// broken files are refused and change nothing; the save stack's pushes and pops.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "game_fixture.h"
#include "movie/movie_fixture.h"

namespace {

// The depth in the "Massage" line of the last state of a container.
int depthOf(const std::string& container) {
  const size_t at = container.rfind("Massage=");
  if (at == std::string::npos) return -1;
  const std::string line = container.substr(at, container.find('\n', at) - at);
  return std::atoi(line.substr(line.rfind(',') + 1).c_str());
}

constexpr char kHead[] =
    "loadSetting \"Maker\", \"Game\", 0\n"
    "screen 320, 240, 320, 2\n";

class SaveGame : public testing::Test {
 protected:
  void SetUp() override {
    game_.addFile("save.dat", "");
    shell("mkdir -p '" + game_.root() + "/work'");
  }
  GameRun run(const std::string& body, const std::string& labels = "") {
    game_.addScript("script/0.txt", std::string(kHead) + body + "end\n" + labels);
    EXPECT_TRUE(game_.pack());
    return game_.run();
  }
  std::string save(const std::string& name) const { return game_.gameFolder() + "/save/" + name; }
  TestGame game_;
};

TEST_F(SaveGame, LoadContinuesInLoadLabelWithTheSavedStateAndScreen) {
  const std::string png = game_.root() + "/work/a.png";
  shell("convert -size 64x48 gradient:red-blue PNG32:'" + png + "'");
  ASSERT_TRUE(game_.packData({{"img/a.png", readWholeFile(png)}}));
  const std::string labels =
      "*load_lb\n"
      "print \"load_lb \", %g_score, \" \", $g_name, \" \", %other\n"
      "draw\nsetScreenShot 320, 240\nsaveScreenShot \"after.png\", 1, 24, 9, 0\n"
      "end\n";
  GameRun first = run(
      "int g_score = 7\nstring g_name = 'アリス'\nint other = 1\n"
      "sp 5, \"img/a.png\", 0, 0\nsp_xy 5, 40, 30\n"
      "draw\nsetScreenShot 320, 240\nsaveScreenShot \"before.png\", 1, 24, 9, 0\n"
      "makeSave\nsetSaveText \"Chapter 1, the start\"\nsaveSave 1, 1\nsaveSave 2, 0\n"
      "cal %g_score = 9\ncal $g_name = 'ボブ'\ncal %other = 2\nsp_xy 5, 100, 100\nsp 6, \"img/a.png\", 0, 0\n"
      "loadSave 1, 1\nprint \"not reached\"\n",
      labels);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(fromCp932(first.out), "load_lb 7 アリス 2") << first.err << fromCp932(first.log);
  EXPECT_EQ(pixelDifference(game_.gameFolder() + "/before.png", game_.gameFolder() + "/after.png"), 0);

  // The slot queries of the next run: existence, comment, time, newest slot.
  const std::string txt = readWholeFile(save("save002.txt"));
  EXPECT_NE(txt.find("\nImage5=img/a.png,,,0,"), std::string::npos) << txt;
  EXPECT_EQ(unpack(readWholeFile(save("save001.dat"))), txt);
  EXPECT_NE(txt.find("\nString=g_name='" + toCp932("アリス") + "',\n"), std::string::npos);
  EXPECT_TRUE(txt.ends_with("\nComment=Chapter 1%2C the start\n")) << txt;
  shell("touch -d '2026-03-04 05:06:07 UTC' '" + save("save001.dat") + "'");
  setenv("TZ", "JST-9", 1);
  GameRun query = run(
      "int e\nint n\nstring c\nstring t\n"
      "existSave 1, 1, %e\nprint %e\nexistSave 3, 1, %e\nprint %e\n"
      "loadSaveText 1, 1, $c\nprint \" \", $c\n"
      "getSaveTime 1, 1, $t\nprint \" \", $t\n"
      "getSaveNew 0, 9, 1, %n\nprint \" \", %n\ngetSaveNew 5, 4, 1, %n\nprint \" \", %n\n"
      "getSaveNew 0, 9, 0, %n\nprint \" \", %n\n"
      "deleteSave 2, 0, %e\nprint \" \", %e\ndeleteSave 2, 0, %e\nprint \" \", %e\n");
  unsetenv("TZ");
  EXPECT_EQ(query.out, "10 Chapter 1, the start 2026/03/04 14:06:07 1 -1 2 1 0") << query.err;
}

TEST_F(SaveGame, FailedWritesKeepThePreviousSlot) {
  GameRun first = run("int g_a = 1\nmakeSave\nsaveSave 1, 1\nsaveSave 1, 0\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string dat = readWholeFile(save("save001.dat")), txt = readWholeFile(save("save001.txt"));
  ASSERT_FALSE(dat.empty());
  ASSERT_FALSE(txt.empty());
  // A state too large to load again (a 1.2 MB variable) is refused before anything is written.
  GameRun large = run(
      "int g_a = 2\nstring g_big = 'x'\nint i\n"
      "for %i, 1, 20\ncal $g_big = $g_big + $g_big\nnext\n"
      "makeSave\nsaveSave 1, 0\n");
  EXPECT_NE(fromCp932(large.log).find("save001.txt は大きすぎて保存できません"), std::string::npos) << large.log;
  EXPECT_EQ(readWholeFile(save("save001.txt")), txt);
  // Under a file-size limit the write fails part-way, is reported, and the old files stay.
  game_.addScript("script/0.txt", std::string(kHead) + "int g_a = 3\nmakeSave\nsaveSave 1, 1\nsaveSave 1, 0\nend\n");
  ASSERT_TRUE(game_.pack());
  GameRun limited;
  withFileSizeLimit(100, [&] { limited = game_.run(); });
  EXPECT_EQ(limited.exitCode, 0) << limited.err;  // the report itself may be cut by the limit
  EXPECT_EQ(readWholeFile(save("save001.dat")), dat);
  EXPECT_EQ(readWholeFile(save("save001.txt")), txt);
  // A read-only folder (which does not hold a superuser back).
  if (getuid() == 0) return;
  chmod((game_.gameFolder() + "/save").c_str(), 0555);
  GameRun readOnly = game_.run();
  chmod((game_.gameFolder() + "/save").c_str(), 0755);
  EXPECT_NE(readOnly.log.find("saveDataZlib"), std::string::npos) << readOnly.log;
  EXPECT_EQ(readWholeFile(save("save001.dat")), dat);
  EXPECT_EQ(readWholeFile(save("save001.txt")), txt);
}

TEST_F(SaveGame, BrokenFilesAreRefusedAndChangeNothing) {
  GameRun first = run("int g_a = 1\nstring g_s = 'saved'\nmakeSave\nsaveSave 1, 1\nsaveSave 1, 0\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string dat = readWholeFile(save("save001.dat")), txt = readWholeFile(save("save001.txt"));
  std::string flipped = dat;
  flipped[flipped.size() / 2] ^= 0x10;
  struct Case {
    const char* name;
    std::string bytes;
    int kind;
  };
  const Case cases[] = {
      {"save002.dat", dat.substr(0, dat.size() / 2), 1},
      {"save002.txt", txt.substr(0, txt.size() / 2), 0},
      {"save003.txt", txt.substr(0, txt.rfind("Comment=")), 0},
      {"save002.dat", flipped, 1},
  };
  for (const Case& c : cases) {
    game_.addFile(std::string("save/") + c.name, c.bytes);
    const std::string slot = std::string(c.name).substr(4, 3);
    GameRun run = this->run("int g_a = 5\nstring g_s = 'now'\nsp 1, \"none\", 0, 0\nloadSave " + slot + ", " +
                                std::to_string(c.kind) + "\nprint %g_a, $g_s\n",
                            "*load_lb\nprint \"loaded\"\nreturn\n");
    EXPECT_TRUE(run.out.ends_with("5now")) << c.name << run.out;
    EXPECT_EQ(run.exitCode, 0) << c.name;
    EXPECT_NE(fromCp932(run.log).find(std::string(c.name)), std::string::npos) << c.name << fromCp932(run.log);
  }
}

TEST_F(SaveGame, SaveStackPushesAndPops) {
  // Depths as the "Massage" line of the current state records them.
  GameRun pushes = run(
      "pushSave 0\npushSave 0\nmakeSave\nsaveSave 1, 0\nclearSave\n"
      "pushSave 1\nmakeSave\nsaveSave 2, 0\nclearSave\n"
      "pushSave 1\nmakeSave\nsaveSave 3, 0\n");
  ASSERT_EQ(pushes.exitCode, 0) << pushes.err;
  const std::string one = readWholeFile(save("save001.txt")), two = readWholeFile(save("save002.txt")),
                    three = readWholeFile(save("save003.txt"));
  EXPECT_EQ(depthOf(one), 0);
  EXPECT_EQ(std::count(one.begin(), one.end(), '`'), 1);  // one stacked state, then the current one
  EXPECT_EQ(depthOf(two), 1);
  EXPECT_EQ(depthOf(three), 2);
  EXPECT_EQ(std::count(three.begin(), three.end(), '`'), 3);

  // popSave -1 with three states restores the third, keeps two and lowers the depth.
  GameRun pop = run(
      "int g_n = 1\npushSave 0\ncal %g_n = 2\npushSave 1\ncal %g_n = 3\npushSave 1\ncal %g_n = 4\n"
      "popSave -1\nprint \"unreached\"\n",
      "*load_lb\nprint %g_n\nmakeSave\nsaveSave 4, 0\nend\n");
  EXPECT_EQ(pop.out, "3") << pop.err;
  const std::string four = readWholeFile(save("save004.txt"));
  EXPECT_EQ(depthOf(four), 1);
  EXPECT_EQ(std::count(four.begin(), four.end(), '`'), 2);

  // A label push restores the label's position; popSave outside 0-199 changes nothing.
  GameRun label = run(
      "int g_n = 1\npushSave 0, \"*there\"\ncal %g_n = 2\npopSave 200\nprint %g_n\n"
      "popSave 0\nprint \"unreached\"\nend\n"
      "*there\nprint \" there \", %g_n\n");
  EXPECT_TRUE(label.out.ends_with("2 there 1")) << label.out;  // after the refusal's console line

  // A saved stack comes back with a load: the current state is restored and the stack
  // without it rebuilt.
  GameRun load = run("loadSave 3, 0\n", "*load_lb\nmakeSave\nsaveSave 5, 0\nend\n");
  ASSERT_EQ(load.exitCode, 0) << load.err;
  const std::string five = readWholeFile(save("save005.txt"));
  EXPECT_EQ(std::count(five.begin(), five.end(), '`'), 3);
  EXPECT_EQ(depthOf(five), 2);
}

// A state saved outside a message wait and a subroutine goes on, when loaded, two lines
// below makeSave in the script where it ran, not in the start script.
// What a load cannot bring back (a sound or an image whose file has gone since the save) is
// reported at the loadSave or popSave that loads, in the subroutine it runs in, not at the
// line the state was saved from.
TEST_F(SaveGame, ReportsOfALoadNameTheLineThatLoads) {
  shell("cd '" + game_.gameFolder() + "' && sox -n -r 44100 -c 2 -b 16 a.wav synth 0.2 sine 440 && cp a.wav b.wav && "
        "convert -size 8x8 xc:red a.png && cp a.png b.png");
  game_.addScript("script/0.txt", std::string(kHead) +
      "sd_create\n"
      "sd 6, \"a.wav\", 0, 0, 100, 0, 0, 0\n"
      "sp 10, \"a.png\", 0, 0\n"
      "makeSave\n"
      "saveSave 1, 0\n"
      "cal %1 = %1 + 1\n"  // 8: where the load goes on
      "if (%1 == 1) gosub *load\n"
      "sd 7, \"b.wav\", 0, 0, 100, 0, 0, 0\n"
      "sp 11, \"b.png\", 0, 0\n"
      "pushSave 0\n"
      "cal %2 = 10\n"
      "cal %2 = %2 + 1\n"  // 14: where the pop goes on
      "if (%2 == 11) gosub *pop\n"
      "print \"done\"\n"
      "end\n"
      "*load\n"
      "deleteFile \"a.wav\", %9\ndeleteFile \"a.png\", %9\n"
      "loadSave 1, 0\n"  // 21
      "*pop\n"
      "deleteFile \"b.wav\", %9\ndeleteFile \"b.png\", %9\n"
      "popSave -1\n");  // 25
  // Without the image cache, the load reads the image files again.
  game_.addFile("save/settinC.dat", packText("CacheAutoSize = 0\r\nCacheMaxSize = 0\r\n"));
  ASSERT_TRUE(game_.pack());
  const GameRun loaded = game_.run();
  EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
  EXPECT_EQ(loaded.out, "done");
  const std::string log = fromCp932(loaded.log);
  const struct {
    const char* file;
    const char* lines;  // the end of the two lines under the report: the gosub and the command
  } cases[] = {{"a.wav", "[9]\r\nscript/0.txt[21] loadSave"},
               {"a.png", "[9]\r\nscript/0.txt[21] loadSave"},
               {"b.wav", "[15]\r\nscript/0.txt[25] popSave"},
               {"b.png", "[15]\r\nscript/0.txt[25] popSave"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string report = std::string("1：") + c.file + " No such file or directory\r\n";
    const size_t at = log.find(report);
    ASSERT_NE(at, std::string::npos) << log;
    const size_t first = at + report.size();
    const std::string lines = log.substr(first, log.find("\r\n", log.find("\r\n", first) + 2) - first);
    EXPECT_TRUE(lines.ends_with(c.lines)) << lines;
    EXPECT_EQ(occurrences(log, c.file), 1u) << log;
  }
}

TEST_F(SaveGame, ALoadGoesOnInTheScriptWhereTheStateWasMade) {
  game_.addScript("script/scene.txt",
                  "*scene\ncal %g_n = 7\nmakeSave\nsaveSave 1, 0\nprint \"scene \", %g_n, \"|\"\nend\n");
  GameRun save = run("int g_n = 0\ngoto *scene\nprint \"start|\"\nprint \"start|\"\n");
  EXPECT_EQ(save.out, "scene 7|") << save.err;
  GameRun load = run("int g_n = 0\nloadSave 1, 0\nprint \"start|\"\nprint \"start|\"\n");
  EXPECT_EQ(load.exitCode, 0) << load.err;
  EXPECT_EQ(load.out, "scene 7|") << load.err;
}

TEST_F(SaveGame, PopToABacklogMessageReplaysUpToIt) {
  // popSave 0 goes back to the state recorded for the current message and runs forward
  // without drawing (getMode: 32 for popSave's run, 8 for its target) until the message's
  // line, where the run ends and the game's load label takes over; the next wait reports
  // the end of the run (257, code 4, phase 0).
  const std::string loadLabel =
      "*load_lb\n"
      "getMode %0\nprint \"load_lb \", %0, \" \", %g_n, \"|\"\n"
      "eventWait %1, %2, %3\nprint %1, \" \", %2, \" \", %3, \"|\"\n"
      "end\n";
  struct Case {
    const char* what;
    const char* scene;
    const char* out;
    bool startScript = false;  // the scene in the start script instead of its own
  };
  const Case cases[] = {
      {"a state pushed by a routine before the message",
       "*scene\n"
       "int g_n = 1\n"
       "gosub *push\n"
       "cal %g_n = %g_n + 1\n"
       "getMode %0\nprint \"run \", %0, \" \", %g_n, \"|\"\n"
       "最初の文章\\\n"
       "\n"
       "cal %9 = %9 + 1\nif (%9 > 2) end\n"  // a replay that runs past its message stops here
       "popSave 0\n"
       "print \"unreached|\"\n"
       "end\n"
       "*push\n"
       "pushSave 0\n"
       "return\n",
       "run 0 2|run 40 2|load_lb 0 2|257 4 0|"},
      {"a state pushed with a label replays from the label",
       "*scene\n"
       "int g_n = 1\n"
       "pushSave 0, \"*there\"\n"
       "cal %g_n = 5\n"
       "*there\n"
       "getMode %0\nprint \"there \", %0, \" \", %g_n, \"|\"\n"
       "次の文章\\\n"
       "\n"
       "cal %9 = %9 + 1\nif (%9 > 2) end\n"  // a replay that runs past its message stops here
       "popSave 0\n"
       "print \"unreached|\"\n"
       "end\n",
       "there 0 5|there 40 1|load_lb 0 1|257 4 0|"},
      {"a message in the start script",
       "int g_n = 1\n"
       "pushSave 0\n"
       "cal %7 = 0\n"  // the start script's saved position is the line after the next one
       "cal %g_n = %g_n + 1\n"
       "getMode %0\nprint \"run \", %0, \" \", %g_n, \"|\"\n"
       "最初の文章\\\n"
       "\n"
       "cal %9 = %9 + 1\nif (%9 > 2) end\n"
       "popSave 0\n"
       "print \"unreached|\"\n",
       "run 0 2|run 40 2|load_lb 0 2|257 4 0|", true},
  };
  for (const Case& c : cases) {
    game_.addScript("script/scene.txt", c.startScript ? "end\n" : c.scene);
    GameRun pop = run(c.startScript ? c.scene : "goto *scene\n", loadLabel);
    EXPECT_EQ(pop.exitCode, 0) << c.what << pop.err;
    EXPECT_EQ(fromCp932(pop.out), c.out) << c.what << "\n" << fromCp932(pop.log);
  }
}

TEST_F(SaveGame, PopToAMessageStopsThereInEveryScript) {
  // Each message is followed by a push, either from the after-message routine (which runs
  // in the start script while the message's script is the caller) or from the script
  // itself. popSave 1 goes back to the state pushed after the first message and replays up
  // to the second, in the start script, in script/1.txt and in a script of its own.
  const std::string routine =
      "*after\n"
      "clearMess 0\n"
      "pushSave 1\n"
      "return\n";
  const std::string loadLabel =
      "*load_lb\n"
      "getMode %0\nprint \"load_lb \", %0, \" \", %g_n, \"|\"\n"
      "end\n";
  auto scene = [](bool routine) {
    const std::string afterMessage = routine ? "" : "clearMess 0\npushSave 1\ncal %7 = 0\n";
    return std::string("*scene\n") + (routine ? "sufMessGosub \"*after\"\n" : "") +
           "int g_n = 0\n"
           "pushSave 0\n"
           "cal %7 = 0\n"
           "cal %g_n = %g_n + 1\n"
           "print \"a\", %g_n, \"|\"\n"
           "一つ目の文章\\\n"
           "\n" +
           afterMessage +
           "cal %g_n = %g_n + 10\n"
           "getMode %0\nprint \"b \", %0, \" \", %g_n, \"|\"\n"
           "二つ目の文章\\\n"
           "\n" +
           afterMessage +
           "cal %9 = %9 + 1\nif (%9 > 2) end\n"  // a replay that runs past its message stops here
           "popSave 1\n"
           "print \"unreached|\"\n"
           "end\n";
  };
  for (const char* where : {"script/0.txt", "script/1.txt", "script/scene.txt"}) {
    for (const bool withRoutine : {true, false}) {
      SCOPED_TRACE(std::string(where) + (withRoutine ? " with the routine" : " without it"));
      const bool start = std::string(where) == "script/0.txt";
      game_.addScript("script/1.txt", std::string(where) == "script/1.txt" ? scene(withRoutine) : "end\n");
      game_.addScript("script/scene.txt", std::string(where) == "script/scene.txt" ? scene(withRoutine) : "end\n");
      GameRun pop = run(start ? scene(withRoutine) : "goto *scene\n", routine + loadLabel);
      EXPECT_EQ(pop.exitCode, 0) << pop.err;
      EXPECT_EQ(fromCp932(pop.out), "a1|b 0 11|b 40 11|load_lb 0 11|") << fromCp932(pop.log);
    }
  }
}

// The line of `key` in a container's last state ("" when it has none).
std::string lineOf(const std::string& container, const std::string& key) {
  const size_t last = container.rfind("\n`\n");
  const size_t from = last == std::string::npos ? 0 : last + 3;
  const std::string head = "\n" + key + "=";
  const size_t at = ("\n" + container.substr(from)).find(head);
  if (at == std::string::npos) return {};
  const size_t start = from + at;
  return container.substr(start, container.find('\n', start) - start);
}

TEST_F(SaveGame, TextsWithSeparatorsComeBackFromSlotsAndTheStack) {
  // A sprite text, an image name, a sound name, a speaker name, a message, a string
  // variable and the comment, each with commas, quotes and double-byte characters.
  const std::string png = game_.root() + "/work/a.png";
  shell("convert -size 16x16 xc:red PNG32:'" + png + "'");
  shell("sox -n -r 44100 -c 2 -b 16 '" + game_.root() + "/work/se.wav' synth 0.5 sine 440 vol 0.1");
  ASSERT_TRUE(game_.packData({{"img/a, \"b\".png", readWholeFile(png)},
                              {"se/あ, 'a'.wav", readWholeFile(game_.root() + "/work/se.wav")}}));
  const std::string scene =
      "sd_create\n"
      "ssp_set \"ＭＳ ゴシック\", 26, 16, 0xFFFFFF, 0xFFFFFF, 0\n"
      "ssp 8, \"Score: 1,000 'ソ表'\", 0\n"
      "sp 5, 'img/a, \"b\".png', 0, 0\n"
      "sd 3, \"se/あ, 'a'.wav\", 0, 0, 100, 0, 0, 0\n"
      "setTagLog 'Bob, \"the\" ボブ'\nsetLog 'He said \"hi, there\"', 1, 0\nclearMess 0\n"
      "string g_s = \"It's, ok \" + '\"yes\" 表'\n"
      "setSaveText 'Chapter 1, \"the start\"'\n"
      "makeSave\nsaveSave 1, 0\npushSave 0\nmakeSave\nsaveSave 2, 1\n"
      "cal $g_s = 'changed'\nssp 8, \"other\", 0\nsetSaveText 'x'\n"
      "loadSave 2, 1\nprint \"unreached\"\n";
  const std::string labels =
      "*load_lb\n"
      "cal %8 = %8 + 1\n"
      "getTagLog 1, $0\nloadSaveText 1, 0, $1\ngetSaveText $2\n"
      "print %8, \"[\", $g_s, \"][\", $0, \"][\", $1, \"][\", $2, \"]\"\n"
      "if (%8 == 1) clearSave\nif (%8 == 1) makeSave\nif (%8 == 1) saveSave 3, 0\n"
      "if (%8 == 1) popSave -1\n"
      "end\n";
  GameRun first = run(scene, labels);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  // (getTagLog gives the speaker name's first part, up to its comma.)
  const std::string texts = "[It's, ok \"yes\" 表][Bob][Chapter 1, \"the start\"][Chapter 1, \"the start\"]";
  EXPECT_EQ(fromCp932(first.out), "1" + texts + "2" + texts) << first.err << fromCp932(first.log);
  EXPECT_FALSE(contains(fromCp932(first.log), "セーブデータが壊れています")) << fromCp932(first.log);

  // What the restored game writes again is what was saved.
  const std::string one = readWholeFile(save("save001.txt")), two = unpack(readWholeFile(save("save002.dat"))),
                    three = readWholeFile(save("save003.txt"));
  EXPECT_EQ(std::count(two.begin(), two.end(), '`'), 1);
  // The texts of the sprite lines (source, mask, face), and the text lines whole.
  auto textsOf = [](const std::string& line, const std::string& key) {
    if (!key.starts_with("Image")) return line;
    size_t at = 0;
    for (int i = 0; i < 3 && at != std::string::npos; ++i) at = line.find(',', at + 1);
    return line.substr(0, at);
  };
  for (const char* key : {"Image8", "Image5", "tagBuffer0", "msgBuffer0", "String", "Comment"}) {
    EXPECT_NE(lineOf(one, key), "") << key << "\n" << one;
    EXPECT_EQ(textsOf(lineOf(three, key), key), textsOf(lineOf(one, key), key));
    EXPECT_EQ(textsOf(lineOf(two, key), key), textsOf(lineOf(one, key), key));
  }
  EXPECT_EQ(lineOf(three, "tagBuffer0"), "tagBuffer0=Bob%2C %22the%22 " + toCp932("ボブ"));
  for (const std::string* state : {&one, &three})
    EXPECT_TRUE(lineOf(*state, "Sound3").starts_with("Sound3=se/" + toCp932("あ") + "%2C %27a%27.wav,0,100,0,")) << *state;
}

TEST_F(SaveGame, PercentSignsAndCommentsComeBackAsTheyWere) {
  // Each row is a state of its own: a variable's text and the comment saved with it. The
  // first run pushes and pops each row, and saves each into a slot; the second run loads
  // the slots back.
  struct Row {
    const char* text;     // as a script literal
    const char* comment;  // as a script literal
    const char* printed;  // "[text][comment]"
  };
  const Row rows[] = {
      {"\"http://example.com/a%20b%41.png\"", "\"Chapter 1, the start\"",
       "[http://example.com/a%20b%41.png][Chapter 1, the start]"},
      {"\"a%41b\"", "\"one, two\"", "[a%41b][one, two]"},
      {"\"100%\"", "\"%41, 50%\"", "[100%][%41, 50%]"},
      {"\"%2C%2c\"", "\"plain\"", "[%2C%2c][plain]"},
      {"\"x, 'y' %20\" + '\"z\"'", "'say \"hi\", %2C'", "[x, 'y' %20\"z\"][say \"hi\", %2C]"},
      {"\"plain\"", "\"Chapter 2, the end\"", "[plain][Chapter 2, the end]"},
  };
  const int n = static_cast<int>(std::size(rows));
  std::string expected;
  for (const Row& row : rows) expected += std::string(row.printed) + "|";

  std::string push = "cal %8 = 0\ngoto *row0\n", next;
  for (int i = 0; i < n; ++i) {
    push += "*row" + std::to_string(i) + "\nstring g_t = " + rows[i].text + "\nsetSaveText " + rows[i].comment +
            "\nclearSave\nmakeSave\nsaveSave " + std::to_string(10 + i) +
            ", 0\npushSave 0\ncal $g_t = 'changed'\nsetSaveText 'changed'\npopSave -1\n";
    next += "if (%8 == " + std::to_string(i + 1) + ") goto *row" + std::to_string(i + 1) + "\n";
  }
  GameRun stack = run(push + "*row" + std::to_string(n) + "\n",
                      "*load_lb\ngetSaveText $1\nprint \"[\", $g_t, \"][\", $1, \"]|\"\ncal %8 = %8 + 1\n" + next +
                          "end\n");
  EXPECT_EQ(stack.exitCode, 0) << stack.err;
  EXPECT_EQ(stack.out, expected) << fromCp932(stack.log);

  std::string load;
  for (int i = 1; i < n; ++i) load += "if (%8 == " + std::to_string(i) + ") loadSave " + std::to_string(10 + i) + ", 0\n";
  GameRun slots = run("cal %8 = 0\nloadSave 10, 0\n",
                      "*load_lb\nloadSaveText 10 + %8, 0, $1\ngetSaveText $2\n"
                      "if ($1 != $2) print \"loadSaveText \", $1, \" \"\n"
                      "print \"[\", $g_t, \"][\", $2, \"]|\"\ncal %8 = %8 + 1\n" +
                          load + "end\n");
  EXPECT_EQ(slots.exitCode, 0) << slots.err;
  EXPECT_EQ(slots.out, expected) << fromCp932(slots.log);
}

TEST_F(SaveGame, AStateWithEveryKindOfTextComesBackInTheNextRun) {
  // Images named with double-byte characters whose second byte is that of "\" (表, ソ,
  // 能), a string sprite of more than 127 bytes with commas, quotes and "%41", variables
  // with "%XX" and quotes, and a comment with a comma: pushed and saved in one run; loaded
  // from the slot and then popped from the stack the slot brought back in the next.
  const std::string png = game_.root() + "/work/a.png", flat = game_.root() + "/work/b.png";
  shell("convert -size 24x16 xc:red PNG32:'" + png + "' && convert -size 40x8 xc:blue PNG32:'" + flat + "'");
  ASSERT_TRUE(game_.packData({{"img/表示.png", readWholeFile(png)}, {"img/ソ/能.png", readWholeFile(flat)}}));
  const std::string long_ = "Score: 1,000 'ソ表' %41 \" + '\"q\"' + \" " + std::string(130, 'x');
  const std::string shown = "Score: 1,000 'ソ表' %41 \"q\" " + std::string(130, 'x');
  ASSERT_GE(toCp932(shown).size(), 128u);
  const std::string print =
      "sp_gn 8, $1\nsp_gsz 8, %2, %3\nprint \"[\", $1, \"] \", %2, \"x\", %3, \"|\"\n"
      "sp_gn 19, $1\nsp_gsz 19, %2, %3\nprint $1, \" \", %2, \"x\", %3, \"|\"\n"
      "sp_gn 20, $1\nsp_gsz 20, %2, %3\nprint $1, \" \", %2, \"x\", %3, \"|\"\n"
      "getSaveText $1\nprint \"[\", $g_url, \"][\", $g_q, \"][\", $1, \"]|\"\n";
  GameRun first = run(
      "setMessCreate 256, 64\n"
      "ssp_set \"ＭＳ ゴシック\", 26, 16, 0xFFFFFF, 0xFFFFFF, 0\n"
      "ssp 8, \"short\", 0\n"
      "ssp 8, \"" + long_ + "\", 0\n"
      "sp 19, \"img/表示.png\", 0, 0\nsp 20, \"img\\ソ\\能.png\", 0, 0\n"
      "string g_url = \"http://example.com/a%20b%41.png\"\nstring g_q = \"it's \" + '\"q\", ok'\n"
      "setSaveText \"Chapter 1, the start\"\n"
      "draw\n" + print + "pushSave 0\nmakeSave\nsaveSave 1, 0\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string out = fromCp932(first.out);
  EXPECT_TRUE(out.starts_with("[" + shown + "] ")) << out;
  EXPECT_TRUE(out.ends_with("|img/表示.png 24x16|img/ソ/能.png 40x8|[http://example.com/a%20b%41.png][it's \"q\", ok]"
                            "[Chapter 1, the start]|"))
      << out;

  GameRun second = run("setMessCreate 256, 64\nloadSave 1, 0\n",
                       "*load_lb\ndraw\n" + print + "cal %9 = %9 + 1\nif (%9 == 1) popSave -1\nend\n");
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(fromCp932(second.out), fromCp932(first.out + first.out)) << fromCp932(second.log);
}

TEST_F(SaveGame, FormatMessStartsTheSaveStackAnew) {
  GameRun fresh = run(
      "int g_n = 1\npushSave 0\npushSave 1\nformatMess\ncal %g_n = 2\nmakeSave\nsaveSave 5, 0\n");
  EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
  // The slot holds the new game's state alone, at depth 0.
  const std::string five = readWholeFile(save("save005.txt"));
  EXPECT_EQ(std::count(five.begin(), five.end(), '`'), 0) << five;
  EXPECT_EQ(depthOf(five), 0);
  EXPECT_EQ(five.find("Comment="), five.rfind("Comment=")) << "one state";
}

TEST_F(SaveGame, HighResolutionGroupsAreRecordedInGamePixels) {
  // Game 800 wide, assets 1600 wide, shown 1200 wide: a group of 320 x 240 game pixels made
  // in the assets' pixels is recorded at 320 x 240.
  game_.addScript("script/0.txt",
                  "loadSetting \"Maker\", \"Game\", 0\nscreen 800, 600, 1600, 10\n"
                  "spg 5, 320, 240, 4\nmakeSave\nsaveSave 1, 0\nend\n");
  ASSERT_TRUE(game_.pack());
  GameRun hiRes = runWithSettings(game_, "Resolution=1200;ResolutionWindow=0;VSyncWait=0");
  EXPECT_EQ(hiRes.exitCode, 0) << hiRes.err;
  std::vector<std::string> values;
  const std::string line = lineOf(readWholeFile(save("save001.txt")), "Image5");
  for (size_t start = line.find('=') + 1, end = 0; end != std::string::npos; start = end + 1) {
    end = line.find(',', start);
    const std::string v = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    values.push_back(v.substr(std::min(v.size(), v.find_first_not_of(' '))));
  }
  ASSERT_GT(values.size(), 37u) << line;
  EXPECT_EQ(values[36] + "x" + values[37], "320x240") << line;
}

// A save of group sprites of the largest picture size (8192 x 8192: 256 MiB of texture
// each) asks for gigabytes in a few kilobytes. The load makes sprites up to the texture
// budget (here 300 MiB: one of them besides the screen's own textures), leaves the rest
// empty with one report, restores the rest of the state, and the game goes on, in bounded
// memory and time: under a virtual memory limit, except in the address checker's build,
// which reserves terabytes of address space and cannot start under one.
TEST_F(SaveGame, GroupSpritesPastWhatOneLoadMayMakeAreLeftEmpty) {
  for (const int count : {30, 60}) {
    SCOPED_TRACE(count);
    std::string state;
    for (int n = 0; n < count; ++n) {
      std::vector<std::string> v(55, "0");
      v[0] = v[1] = "";
      v[2] = "\x04";  // a group render target
      v[32] = "255", v[35] = "FFFFFF", v[36] = v[37] = "8192", v[40] = v[41] = "1", v[45] = v[46] = "1";
      state += "Image" + std::to_string(n) + "=";
      for (size_t i = 0; i < v.size(); ++i) state += (i ? "," : "") + v[i];
      state += "\n";
    }
    game_.addFile("save/save001.txt", state + "Integer=g_v=7,\nString=g_s='kept',\nFile=0,4\nComment=x\n");
    game_.addScript("script/0.txt", std::string(kHead) +
                                        "int e\nint g_v\nstring g_s\nloadSave 1, 0\nprint \"not reached\"\nend\n"
                                        "*load_lb\nsp_exist 0, %e\nprint %e\nsp_exist " +
                                        std::to_string(count - 1) +
                                        ", %e\nprint %e, \" \", %g_v, \" \", $g_s\ndraw\nprint \" drawn\"\nend\n");
    ASSERT_TRUE(game_.pack());
    long peakKilobytes = 0;
    const int status = runUnderAddressLimit(game_, 8000000, "TextureBudget=300", &peakKilobytes);
    EXPECT_EQ(status, 0) << readWholeFile(game_.root() + "/engine.err");
    EXPECT_EQ(readWholeFile(game_.root() + "/engine.out"), "20 7 kept drawn");  // sprite 0 made, the last one not
    // 30 such sprites would hold 7.5 GiB.
    EXPECT_LT(peakKilobytes, 3L << 20);
    const std::string log = game_.readFile("Information.txt");
    ASSERT_EQ(occurrences(log, "left empty"), 1u) << log;
    EXPECT_EQ(occurrences(log, "D3DERR"), 0u) << log;
    const std::string report = "Sprites left empty from Image";
    const size_t at = log.find(report);
    ASSERT_NE(at, std::string::npos) << log;
    const int first = std::atoi(log.c_str() + at + report.size());
    const int left = std::atoi(log.c_str() + log.find('(', at) + 1);
    EXPECT_EQ(first, 1) << log;
    EXPECT_EQ(left, count - first) << log;
    EXPECT_NE(log.find("past the 300 MiB of textures the game may hold"), std::string::npos) << log;
  }
}

// What the running game held, a load makes again: 80 full-screen 1920 x 1080 sprites
// (ten pictures with flag 0, ten with flag 1, sixty groups: some 630 MiB of textures) with
// multisampling off and at 4 samples, within a 2 GiB texture budget, all come back with
// the rest of the state, and nothing is reported. They are transparent, so that the draws
// cost little; most are groups, which cost little to make, where each picture is decoded
// and uploaded (many seconds on a loaded machine).
TEST_F(SaveGame, EightyFullScreenSpritesComeBackWhole) {
  const std::string png = game_.root() + "/work/full.png";
  shell("convert -size 1920x1080 xc:teal PNG32:'" + png + "'");
  ASSERT_TRUE(game_.packData({{"full.png", readWholeFile(png)}}));
  for (const int samples : {0, 4}) {
    SCOPED_TRACE(samples);
    game_.addScript("script/0.txt",
                    "loadSetting \"Maker\", \"Game\", 0\nscreen 1920, 1080, 1920, 2\nsetMultiSample " +
                        std::to_string(samples) +
                        "\nint g_v = 7\nint n\nint e\nint made\n"
                        "for %n, 0, 9\nsp %n, \"full.png\", 0, 0\nnext\n"
                        "for %n, 10, 19\nsp %n, \"full.png\", 1, 0\nnext\n"
                        "for %n, 20, 79\nspg %n, 1920, 1080, 0\nnext\n"
                        "for %n, 0, 79\nsp_a %n, 0\nnext\n"
                        "draw\nmakeSave\nsaveSave 1, 0\ncal %g_v = 0\nloadSave 1, 0\nprint \"not reached\"\nend\n"
                        "*load_lb\nfor %n, 0, 79\nsp_exist %n, %e\nif (%e > 0) cal %made = %made + 1\nnext\n"
                        "draw\nprint %made, \" \", %g_v\nend\n");
    ASSERT_TRUE(game_.pack());
    const GameRun run = runWithSettings(game_, "TextureBudget=2048");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "80 7") << run.err;
    EXPECT_EQ(run.log.find("left empty"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("D3DERR"), std::string::npos) << run.log;
  }
}

// A save that asks kind 0 (every frame decoded ahead) of an ordinary movie in 20 sprites,
// with a group sprite after them: the load makes every sprite first, then decodes ahead the
// frames of the movies the budget still holds (here one) and has the others decode each
// frame when due, one report each; nothing is left empty.
TEST_F(SaveGame, KindZeroMoviesOfASaveDecodeAheadOnlyWhatTheBudgetHolds) {
  MovieWriteSpec spec;
  spec.width = 320;
  spec.height = 180;
  spec.duration = 3000;
  for (int i = 0; i < 30; ++i) spec.frames.push_back(solidFrame(numberedColour(i % 12), 320, 180, true));
  game_.addFile("m.mjpg", writeMovieFile(spec));
  std::string start;
  for (int n = 1; n <= 20; ++n) start += "sp_ani " + std::to_string(n) + ", \"m.mjpg\", 0, 0, 1, 0, 0\n";
  GameRun first = run(start + "spg 30, 2048, 2048, 0\ndraw\nmakeSave\nsaveSave 1, 0\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  std::string state = readWholeFile(save("save001.txt"));
  for (int n = 1; n <= 20; ++n) {
    const std::string line = "ImageF" + std::to_string(n) + "=0,1,";
    const size_t at = state.find(line);
    ASSERT_NE(at, std::string::npos) << state;
    state.replace(at, line.size(), "ImageF" + std::to_string(n) + "=0,0,");
  }
  game_.addFile("save/save001.txt", state);
  game_.addScript("script/0.txt", std::string(kHead) +
                                      "int n\nint e\nint made\nloadSave 1, 0\nprint \"not reached\"\nend\n"
                                      "*load_lb\nfor %n, 1, 30\nsp_exist %n, %e\nif (%e > 0) cal %made = %made + 1\n"
                                      "next\nfor %n, 1, 3\ndraw\nsleep 10\nnext\nprint %made\nend\n");
  ASSERT_TRUE(game_.pack());
  // Each movie holds some 0.9 MiB while it decodes when due and 6.6 MiB more ahead, the
  // group 16 MiB: 45 MiB holds them all with one movie ahead, not with two; had the movies
  // taken their frames ahead in sprite order, the later sprites would be left empty.
  const GameRun run = runWithSettings(game_, "TextureBudget=45");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "21") << run.err << fromCp932(run.log);
  EXPECT_EQ(occurrences(run.log, "30 frames decoded ahead would take"), 19u) << fromCp932(run.log);
  EXPECT_EQ(run.log.find("left empty"), std::string::npos) << run.log;
}

}  // namespace

namespace {

// Saves taken during an image switch (sprite 1, from a.png to b.png, 100 x 80, on a black
// 320 x 240 screen) loaded on the test clock.
class SwitchSaveGame : public SaveGame {
 protected:
  void SetUp() override {
    SaveGame::SetUp();
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string colours : {"a.png:yellow-red", "b.png:lime-navy"}) {
      const std::string name = colours.substr(0, 5);
      shell("convert -size 100x80 gradient:" + colours.substr(6) + " PNG24:'" + work(name) + "'");
      files.emplace_back("img/" + name, readWholeFile(work(name)));
    }
    // The stage keeps what was drawn before: a moving sprite needs a background.
    shell("convert -size 320x240 xc:black PNG24:'" + work("bg.png") + "'");
    files.emplace_back("img/bg.png", readWholeFile(work("bg.png")));
    ASSERT_TRUE(game_.packData(files));
  }
  std::string work(const std::string& name) const { return game_.root() + "/work/" + name; }
  // The black screen with `image` centred on (x, 120).
  std::string reference(const std::string& image, int x) const {
    const std::string ref = work("ref_" + image + std::to_string(x) + ".png");
    shell("convert -size 320x240 xc:black '" + work(image) + "' -geometry +" + std::to_string(x - 50) +
          "+80 -composite PNG24:'" + ref + "'");
    return ref;
  }
  std::string shot(const std::string& name) const { return game_.gameFolder() + "/" + name; }
  // Shows a.png over a black background (sprite 9), runs `beforeLoad` and loads slot 1;
  // then a shot "loaded.png", draws every 20 ms until nothing moves, and a shot "still.png".
  GameRun runLoad(const std::string& beforeLoad) {
    const auto shotAs = [](const std::string& name) {
      return "setScreenShot 320, 240\nsaveScreenShot \"" + name + "\", 1, 24, 9, 0\n";
    };
    game_.addScript("script/0.txt",
                    "loadSetting \"Maker\", \"Game\", 0\nscreen 320, 240, 320, 10\nsp 9, \"img/bg.png\", 0, 0\n"
                    "sp 1, \"img/a.png\", 0, 0\ndraw\n" +
                        beforeLoad + "loadSave 1, 0\nprint \"not loaded\"\n*load_lb\ndraw\n" + shotAs("loaded.png") +
                        "for %1, 1, 200\ndraw\nsleep 20\nsp_alv 0, 999, %2\nif (%2 == 0) break\nnext\n" +
                        shotAs("still.png") + "end\n");
    EXPECT_TRUE(game_.pack());
    return runWithSettings(game_, "VSyncWait=0;TestClock=1000");
  }
  static bool reportsNothing(const GameRun& run) {
    return !contains(run.err, "Error") && !contains(run.log, "script/0.txt[");
  }
};

// Saved 100 ms into a cross-fade, while a delayed switch waits (at once, with its
// placeholder still queued, and 100 ms into the delay), and during a cross-fade beside a
// motion: the load reports nothing, shows what the game showed (the switch's new image, or
// the old one while the delay lasts), and the switch ends on the new image. Every switch
// line of the save names the image it switches to.
TEST_F(SwitchSaveGame, ASaveDuringAnImageSwitchLoadsAndEndsOnTheNewImage) {
  const std::string fade = "sp_st 1, \"img/b.png\", 0, 100, 80, 500, 0\n";
  const std::string delayed = "sp_st 1, \"img/b.png\", 0, 100, 80, 200, 300\n";
  const std::string later = "draw\nsleep 100\ndraw\n";
  struct Case {
    const char* name;
    std::string beforeSave;
    const char* shownAtLoad;  // nullptr: still moving
    int x;                    // where the image ends
  };
  const Case cases[] = {
      {"cross-fade", fade + later, "b.png", 160},
      {"delayed, at once", delayed, "a.png", 160},
      {"delayed, during the delay", delayed + later, "a.png", 160},
      {"beside a motion", "sp_ax 1, 260, 1000, 0, 0, 256\n" + fade + later, nullptr, 260},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GameRun run = runLoad(c.beforeSave + "makeSave\nsaveSave 1, 0\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(reportsNothing(run)) << run.err << fromCp932(run.log);
    const std::string state = readWholeFile(save("save001.txt"));
    EXPECT_TRUE(contains(state, "\nImageS1_0=")) << state;
    EXPECT_FALSE(contains(state, ",\nImage")) << "a switch line without an image\n" << state;
    if (c.shownAtLoad) {
      EXPECT_EQ(differingPixels(reference(c.shownAtLoad, 160), shot("loaded.png")), 0);
    }
    EXPECT_EQ(differingPixels(reference("b.png", c.x), shot("still.png")), 0);
  }
}

// Saves written before switch lines always named their image: a cross-fade's line without
// one, a delayed switch's placeholder before the switch (due 200 ms after the save). They
// load without a report, the delayed switch waits for the rest of its delay, and both end on
// the new image.
TEST_F(SwitchSaveGame, OldSavesWithNamelessSwitchLinesLoad) {
  const std::string image = ",0,0,0,0,0,0, 0,0,0,0,0,0,0, 0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, "
                            "0,255,1,0,0,100,80,160,120,1,1,0,0,0,1,1,0,0,0,0,0, 0,0,0\n";
  struct Case {
    const char* name;
    std::string state;
    const char* shownAtLoad;
  };
  const Case cases[] = {
      {"cross-fade", "ImageS1_0=100,0,1,1, 0,256,502,0,\nImage1=img/b.png,,\x01" + image, "b.png"},
      {"delayed",
       "ImageS1_0=100,0,1,1, 0,256,1,0,\nImageS1_1=4294967096,0,1,1, 0,256,202,0,img/b.png\n"
       "Image1=img/a.png,," + image,
       "a.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game_.addFile("save/save001.txt", c.state + "File=0,5\nComment=old\n");
    const GameRun run = runLoad("");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(reportsNothing(run)) << run.err << fromCp932(run.log);
    EXPECT_EQ(differingPixels(reference(c.shownAtLoad, 160), shot("loaded.png")), 0);
    EXPECT_EQ(differingPixels(reference("b.png", 160), shot("still.png")), 0);
  }
}

}  // namespace
