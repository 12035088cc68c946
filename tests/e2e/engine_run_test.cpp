// The engine binary on small packed games: start-up, the line loop and its reports.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_fixture.h"
#include "runtime/game_info.h"
#include "script/archive/archive_writer.h"

namespace {

// The third print follows `end`, so output holding only "hello" shows that `end` stops the line
// loop; the empty log shows that a clean run reports nothing.
TEST(EngineRun, PrintsAndEnds) {
  GameRun run = runScript("print \"hello\"\nend\nprint \"not reached\"\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "hello");
  EXPECT_EQ(run.log, "");
}

TEST(EngineRun, RunsToTheLastLineWithoutEnd) {
  // The blank line, the label and the bracketed message line print nothing, and ':' splits one
  // line into two statements, so "b" and "c" both print; running past the last line still ends
  // with status 0.
  GameRun run = runScript("print \"a\"\n\n*label\n「message text is not shown yet」\nprint \"b\":print \"c\"\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "abc");
}

TEST(EngineRun, LanguageArgumentChoosesTheEnglishScripts) {
  TestGame game;
  // Both archives hold the same script path and differ only in the letter passed here, so the
  // printed word tells which archive the engine loaded.
  game.addScript("script/0.txt", "print \"local\"\nend\n", 'C');
  game.addScript("script/0.txt", "print \"english\"\nend\n", 'E');
  ASSERT_TRUE(game.pack());
  const struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{}, "local"},          {{"LC=0"}, "english"},        {{"x", "LC=0", "y"}, "english"},
      {{"lc=0"}, "local"},    {{"LC=00"}, "local"},         {{"LC=0 "}, "local"},
  };
  for (const auto& c : cases) {
    GameRun run = game.run(c.args);
    EXPECT_EQ(run.exitCode, 0);
    // The first argument labels a failing case; the case with no arguments is labelled "".
    EXPECT_EQ(run.out, c.out) << (c.args.empty() ? "" : c.args[0]);
  }
}

TEST(EngineRun, GameOptionChangesIntoTheFolder) {
  TestGame game;
  game.addScript("script/0.txt", "print \"here\"\n");
  ASSERT_TRUE(game.pack());
  // The engine is started in the root above the game folder, so printing "here" shows that
  // `--game` moved it into the folder before the scripts were looked for.
  GameRun run = game.run({"--game", game.gameFolder()}, game.root());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "here");
  // `rfind(prefix, 0) == 0` checks that the version text begins with the name.
  EXPECT_EQ(game.run({"--version"}).out.rfind("Amberlight Corvina Chapter", 0), 0u);
}

TEST(EngineRun, HelpPrintsTheUsage) {
  TestGame game;
  for (const char* option : {"--help", "-h"}) {
    GameRun run = game.run({option});
    EXPECT_EQ(run.exitCode, 0) << option;
    // Every listed part must appear in the usage text for both spellings of the option.
    for (const char* part : {"usage: engine", "--game FOLDER", "LC=0", "scripC.dat", "SDL_VIDEODRIVER",
                             "SDL_DISKAUDIOFILE", "ENGINE_TEST_EVENTS", "ENGINE_MESSAGEBOX_ANSWER", "Information.txt",
                             "ENGINE_TEST_EVENTS_AT_WAIT=1", "click X Y", "1024x576 window", "Exit status"})
      EXPECT_TRUE(contains(run.out, part)) << option << " lacks " << part;
  }
  // Printing the usage writes no Information.txt into the game folder.
  EXPECT_FALSE(std::filesystem::exists(game.gameFolder() + "/Information.txt"));
}

// Words starting with "--" are the engine's options: an unknown one is named and nothing
// runs. Other words, and every word after "--", reach the scripts.
TEST(EngineRun, UnknownOptionsAreNamed) {
  TestGame game;
  // The script prints argument 1, a '|' and then argument 2, so the output shows which words
  // reached it.
  game.addScript("script/0.txt", "getArg 1, $1:print $1:print '|'\ngetArg 2, $1:print $1\n");
  ASSERT_TRUE(game.pack());
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* err;
    const char* out;
  } cases[] = {
      {{"--bogus"}, 2, "engine: unknown option --bogus\n", ""},
      {{"LC=0", "x", "--bogus"}, 2, "engine: unknown option --bogus\n", ""},
      {{"--game"}, 2, "engine: option --game needs a folder\n", ""},
      {{"plain", "-x"}, 0, "", "plain|-x"},
      {{"--", "--bogus", "--help"}, 0, "", "--bogus|--help"},
  };
  for (const auto& c : cases) {
    GameRun run = game.run(c.args);
    // The last argument labels a failing case, since it is the word under test in most rows.
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, c.out);
  }
  // None of these runs leaves an Information.txt in the game folder.
  EXPECT_FALSE(std::filesystem::exists(game.gameFolder() + "/Information.txt"));
}

// Started where there is no game, the engine names the folder and what a game folder holds,
// fails, and leaves nothing behind.
TEST(EngineRun, NoGameFolder) {
  TestGame game;
  game.addScript("script/0.txt", "print \"never\"\n", 'E');
  ASSERT_TRUE(game.pack());  // the game folder holds scriptE.dat only
  const std::string root = game.root(), gameFolder = game.gameFolder();
  const struct {
    std::vector<std::string> args;
    // `startIn` is where the engine starts and `lookedIn` the folder that the report names. With
    // no arguments it looks for the local archive in the game folder. With LC=0 it looks for the
    // English one in the root. With `--game root` it looks in the root even though it started in
    // the game folder.
    std::string startIn, lookedIn, names;
  } cases[] = {
      {{}, gameFolder, gameFolder, "no scripC.dat (nor script1.dat .. script8.dat)"},
      {{"LC=0"}, root, root, "no scriptE.dat (nor scriptE1.dat .. scriptE8.dat)"},
      {{"--game", root}, gameFolder, root, "no scripC.dat"},
  };
  for (const auto& c : cases) {
    GameRun run = game.run(c.args, c.startIn);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    for (const std::string& part : {"engine: no game in " + c.lookedIn + ":", c.names, std::string("arc0.dat"),
                                    std::string("save.dat and plugin/"), std::string("--game FOLDER")})
      EXPECT_TRUE(contains(run.err, part)) << run.err;
  }
  // Neither folder gains an Information.txt from the failed starts.
  for (const std::string& folder : {root, gameFolder})
    EXPECT_FALSE(std::filesystem::exists(folder + "/Information.txt")) << folder;
}

TEST(EngineRun, UnknownCommandIsReportedAndTheNextStatementRuns) {
  // The statement after the unknown command on the same line still runs, so "b" is printed between
  // "a" and "c".
  GameRun run = runScript("print \"a\"\nnoSuchCommand 1:print \"b\"\nprint \"c\"\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "abc");
  const std::string log = fromCp932(run.log);
  // The log is CP932 text: the report line, then the script name with its line number in brackets
  // and the command, each ended by CRLF.
  EXPECT_TRUE(contains(log, "1：未対応の命令です\r\nscript/0.txt[2] noSuchCommand\r\n")) << log;
}

TEST(EngineRun, MissingStartScriptIsReported) {
  TestGame game;
  // The packing tool refuses such a folder: the archive is written here.
  writeWholeFile(game.gameFolder() + "/" + kScriptArchiveLocal,
                 buildScriptArchive({ArchiveItem{"script/1.txt", "print \"never\"\n"}}));
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(contains(fromCp932(run.log), "開始スクリプトが読み込めませんでした")) << fromCp932(run.log);

  // A folder with no script archive at all is no game: the engine says so on the console
  // and writes no log there (NoGameFolder).
}

TEST(EngineRun, BadLabelStopsTheStart) {
  GameRun run = runScript("print \"x\"\n*bad!label\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(contains(fromCp932(run.log), "[2] *bad!label ※ラベル名が不正です")) << fromCp932(run.log);
}

TEST(EngineRun, ErrorCommand) {
  TestGame game;
  game.addScript("script/0.txt",
                 "error \"plain\", 0\n"
                 "print \"|\"\n"
                 "error \"fatal\"\n"
                 "error \"a\", 1, 2\n"
                 "print 1, 2.5\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  // With 0 as its second argument, `error` writes its report to stdout, ending it with "\n" rather
  // than CRLF, and the run goes on to print "|".
  EXPECT_TRUE(contains(fromCp932(run.out), "1：plain\r\nscript/0.txt[1] error\n|")) << fromCp932(run.out);
  // After the reports, the run still reaches the last line; `print 1, 2.5` joins its arguments
  // with no separator, giving "12.5".
  EXPECT_TRUE(run.out.ends_with("12.5")) << run.out;
  const std::string log = fromCp932(run.log);
  EXPECT_TRUE(contains(log, "1：fatal\r\nscript/0.txt[3] error\r\n")) << log;
  // Three arguments produce an argument-count report in the log instead of the message.
  EXPECT_TRUE(contains(log, "1：引数の数が不正です\r\nscript/0.txt[4] error\r\n")) << log;
  EXPECT_FALSE(contains(log, "plain"));
}

TEST(EngineRun, PrintTurnsBackslashNIntoALineBreakOnceRegexpIsLoaded) {
  TestGame game;
  game.addScript("script/0.txt", "print \"a\\nb|\"\nregexp_create\nprint \"c\\nd\"\n");
  ASSERT_TRUE(game.pack());
  ASSERT_TRUE(game.addPlugin("bregexp.so"));
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  // Before `regexp_create`, "\n" prints as a backslash and an 'n'; after it, with the plugin
  // present in the game folder, it prints as a line break.
  EXPECT_EQ(run.out, "a\\nb|c\nd");
  EXPECT_EQ(run.log, "");
}

// A damaged script archive is reported; the engine neither crashes nor runs the script.
TEST(EngineRun, CorruptScriptArchiveIsReported) {
  TestGame packed;
  packed.addScript("script/0.txt", "print \"hello\"\nprint \"more text to make the entry longer\"\nend\n");
  ASSERT_TRUE(packed.pack());
  const std::string archive = packed.readFile("scripC.dat");
  ASSERT_GT(archive.size(), 40u);
  std::string flipped = archive;
  // Inverting the last 12 bytes damages the entry data while leaving the index intact.
  for (size_t i = archive.size() - 12; i < archive.size(); ++i) flipped[i] = static_cast<char>(~flipped[i]);
  std::string badSize = archive;
  // The index starts after an 8-byte header when the archive begins with "ACV1", otherwise after 4
  // bytes, so the byte changed below is byte 21 or byte 17.
  const size_t index = archive.compare(0, 4, "ACV1") == 0 ? 8 : 4;
  // XOR with 0x40 flips a single bit of that byte, which the existing comment names as part of the
  // first entry's stored size.
  badSize[index + 13] = static_cast<char>(badSize[index + 13] ^ 0x40);  // stored size of the first entry
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"data bytes flipped", flipped},
      {"cut in the data", archive.substr(0, archive.size() - 5)},
      {"cut in the index", archive.substr(0, 10)},
      {"wrong stored size", badSize},
      {"garbage", std::string(64, '\xA5')},
      {"empty", std::string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh game that holds only these bytes as its script archive, with no
    // packing step.
    TestGame game;
    game.addFile("scripC.dat", c.bytes);
    GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 1);  // the report ends the run
    EXPECT_EQ(run.out, "");
    // Every damaged archive leaves something in the log, ends the run with status 1 and prints
    // nothing.
    EXPECT_NE(run.log, "");
  }
}

}  // namespace
