// The first games of docs/writing-a-game.md, packed and run as the guide says, so that the
// guide stays true: the files are taken from the guide itself. F6 at the page's wait keeps
// the screen, which shows the message (and the speaker's name) over the background. The
// examples of its rules for first mistakes run as well, and so do its backlog script, its
// skipping game (also on an X server, Ctrl held down) and what it says of a machine without
// a sound device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/game_fixture.h"
#include "e2e/x_server.h"

namespace {

std::string guide() {
  const char* source = std::getenv("ENGINE_SOURCE_DIR");
  return source ? readWholeFile(std::string(source) + "/docs/writing-a-game.md") : std::string();
}

// The code block that starts at or after `from` in the guide (its fence may name a
// language), and where the search goes on after it; empty when there is none.
std::pair<std::string, size_t> codeBlock(const std::string& text, size_t from) {
  const size_t fence = text.find("```", from);
  const size_t open = fence == std::string::npos ? fence : text.find('\n', fence);
  const size_t close = open == std::string::npos ? open : text.find("\n```", open);
  if (close == std::string::npos) return {std::string(), std::string::npos};
  return {text.substr(open + 1, close - open), close + 4};
}

// The code block that follows the line naming this test in the guide.
std::string firstGameScript() {
  const std::string text = guide();
  const size_t marker = text.find("tests/e2e/first_game_test.cpp packs and runs exactly this script");
  return marker == std::string::npos ? std::string() : codeBlock(text, marker).first;
}

// The files of the Lua game: each code block after the marker line, under the path named
// in backquotes above it ("`luagame/...`:").
std::vector<std::pair<std::string, std::string>> luaGameFiles() {
  const std::string text = guide();
  std::vector<std::pair<std::string, std::string>> files;
  size_t at = text.find("tests/e2e/first_game_test.cpp packs and runs exactly these three files");
  while (at != std::string::npos && files.size() < 3) {
    const size_t name = text.find("\n`luagame/", at);
    const size_t nameEnd = name == std::string::npos ? name : text.find('`', name + 2);
    if (nameEnd == std::string::npos) break;
    auto [block, next] = codeBlock(text, nameEnd);
    files.emplace_back(text.substr(name + 2, nameEnd - name - 2), block);
    at = next;
  }
  return files;
}

// The guide's commands for a background and (withBell) a sound.
void addGuideMedia(const std::string& src, bool withBell) {
  std::filesystem::create_directories(src + "/data/image");
  ASSERT_EQ(std::system(("convert -size 1280x720 gradient:navy-orange '" + src + "/data/image/bg.png'").c_str()), 0);
  if (!withBell) return;
  std::filesystem::create_directories(src + "/data/sound");
  ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 -b 8 '" + src + "/data/sound/bell.wav' synth 0.2 sine 880").c_str()), 0);
}

// Packs the source folder src into the game's folder as the guide does; false (the test has
// failed) when pack refused it.
bool packGuideGame(const TestGame& game, const std::string& src) {
  const int status = runProgram(TestGame::packTool(), {"game", src, game.gameFolder(), "--utf8"}, game.root(),
                                game.root() + "/pack.out", game.root() + "/pack.err");
  EXPECT_EQ(status, 0) << readWholeFile(game.root() + "/pack.err");
  return status == 0;
}

// The one picture F6 kept, or empty.
std::string onlyScreenshot(const TestGame& game) {
  std::vector<std::string> shots;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(game.gameFolder() + "/image", ec))
    shots.push_back(entry.path().string());
  return shots.size() == 1 ? shots[0] : std::string();
}

// White text in the area of the screenshot, which the guide's background alone lacks.
void expectTextIn(const std::string& shot, const std::string& background, const char* what, int x, int y, int w,
                  int h) {
  EXPECT_GT(brightShare(shot, x, y, w, h), 0.005) << "no " << what;
  EXPECT_EQ(brightShare(background, x, y, w, h), 0) << what;
}

TEST(FirstGame, RunsAsTheGuideSays) {
  const std::string script = firstGameScript();
  ASSERT_FALSE(script.empty()) << "no first game in docs/writing-a-game.md (ENGINE_SOURCE_DIR)";
  TestGame game;
  const std::string src = game.root() + "/mygame";
  writeWholeFile(src + "/scripts/script/0.txt", script);
  addGuideMedia(src, true);
  ASSERT_TRUE(packGuideGame(game, src));

  // A click cuts the typing short; at the page's wait F6 keeps the screen, and its key's
  // release turns the page.
  setenv("ENGINE_TEST_EVENTS_AT_WAIT", "1", 1);
  GameRun run = runWithEvents(game, "click 10 10;key 117");
  unsetenv("ENGINE_TEST_EVENTS_AT_WAIT");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string log = fromCp932(run.log);
  EXPECT_FALSE(contains(log, "script/0.txt[")) << log;  // no script error
  const std::string save = fromCp932(unpack(game.readFile("save/save001.dat")));
  EXPECT_TRUE(contains(save, "Image10=image/bg.png,")) << save;
  EXPECT_TRUE(contains(save, "tagBuffer0=Guide\n")) << save;
  EXPECT_TRUE(contains(save, "msgBuffer0=\"Hello. This line is typed out, then waits for a click.\"\n")) << save;

  // White text where the message and the name lie.
  const std::string shot = onlyScreenshot(game);
  ASSERT_NE(shot, "") << run.err;
  expectTextIn(shot, src + "/data/image/bg.png", "message", 160, 555, 860, 100);
  expectTextIn(shot, src + "/data/image/bg.png", "speaker's name", 150, 510, 260, 40);
}

// The Lua game with its Squirrel ending, written in UTF-8 as the guide shows it and packed
// with --utf8: the Lua message with its variable is typed out (F6 keeps it), a click turns
// to the Squirrel page, the next ends the run there, after its print.
TEST(FirstGame, TheLuaGameRunsAsTheGuideSays) {
  const auto files = luaGameFiles();
  ASSERT_EQ(files.size(), 3u) << "no Lua game in docs/writing-a-game.md (ENGINE_SOURCE_DIR)";
  TestGame game;
  for (const auto& [path, text] : files) writeWholeFile(game.root() + "/" + path, text);
  const std::string src = game.root() + "/luagame";
  addGuideMedia(src, false);
  ASSERT_TRUE(packGuideGame(game, src));

  setenv("ENGINE_TEST_EVENTS_AT_WAIT", "1", 1);
  GameRun run = runWithEvents(game, "click 10 10;key 117;click 10 10");
  unsetenv("ENGINE_TEST_EVENTS_AT_WAIT");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fromCp932(run.out), "おしまい\n");
  const std::string log = fromCp932(run.log);
  for (const char* report : {"script/0.txt[", ".lua", ".nut"}) EXPECT_FALSE(contains(log, report)) << log;
  const std::string shot = onlyScreenshot(game);
  ASSERT_NE(shot, "") << run.err;
  expectTextIn(shot, src + "/data/image/bg.png", "message", 160, 555, 600, 40);
}

// The text after `heading` in the guide: its next code block, or its next line that begins
// with `start` (without the indent of a command line), or "" when there is none.
std::string blockAfter(const std::string& text, const std::string& heading) {
  const size_t at = text.find(heading);
  return at == std::string::npos ? std::string() : codeBlock(text, at).first;
}
std::string lineAfter(const std::string& text, const std::string& heading, const std::string& start) {
  const size_t at = text.find(heading);
  const size_t line = at == std::string::npos ? at : text.find(start, at);
  return line == std::string::npos ? std::string() : text.substr(line, text.find_first_of("`\n", line) - line);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The guide's rules as it writes them: a goto to a missing label goes on at the next line; a
// y left out of sp_xy reads as 0 and an argument too many is dropped; its sox line makes a
// WAV that plays, while sox's own form is reported, and so are the plain PCM WAVs of 24 bits
// and of three channels that Python's wave module writes, until its other sox line rewrites
// one; its shipped settings leave the launch dialog out; a relative disk audio file lands in
// the game folder.
TEST(FirstGame, TheRulesForFirstMistakesHoldAsWritten) {
  const std::string text = guide();
  const std::string jump = blockAfter(text, "**A `goto` or `gosub` to a label that is not there");
  const std::string leftOut = blockAfter(text, "**An argument left out reads as 0**");
  const std::string tooMany = lineAfter(text, "An argument too many", "sp_xy ");
  const std::string sox = lineAfter(text, "## Sound", "sox -n ");
  const std::string rewrite = lineAfter(text, "## Sound", "sox old.wav -b 16 -c 2 ");
  const std::string settings = lineAfter(text, "ships its first settings", "build/release/tools/pack/pack settings");
  ASSERT_TRUE(contains(jump, "goto *") && contains(leftOut, "sp_xy 100, 380 ") && contains(tooMany, ", 7") &&
              contains(sox, "-b 16") && contains(rewrite, "new.wav") && contains(settings, "StartingSetUp=0"))
      << "the rules are not in docs/writing-a-game.md (ENGINE_SOURCE_DIR)";

  TestGame game;
  const std::string src = game.root() + "/mygame";
  std::string script = "loadSetting \"Example\", \"Rules\", 0\nscreen 1280, 720, 1280, 0\nsd_create\n" + jump +
                       "sp 100, \"image/bg.png\", 0, 0\n";
  // The sprite's centre after each line of the example.
  for (size_t line = 0, end; (end = leftOut.find('\n', line)) != std::string::npos; line = end + 1)
    script += leftOut.substr(line, end + 1 - line) + "sp_gxy 100, 1, 1, %1, %2\nprint \"|\", %1, \" \", %2\n";
  script += tooMany + "\nsp_gxy 100, 1, 1, %1, %2\nprint \"|\", %1, \" \", %2\n";
  script += "sd_load 3, \"sound/chime.wav\"\nsd_totalTime 3, %3\nsd 4, \"sound/sox32.wav\", 0, 0, 100, 0, 1, 0\n"
            "print \"|\", %3\n"
            "sd 5, \"sound/pcm24.wav\", 0, 0, 100, 0, 1, 0\nsd 6, \"sound/pcm3ch.wav\", 0, 0, 100, 0, 1, 0\n"
            "sd 7, \"sound/fixed.wav\", 0, 0, 100, 0, 1, 0\nstring f\nsd_getFile 7, $f\nprint \"|\", $f\nend\n";
  writeWholeFile(src + "/scripts/script/0.txt", script);
  addGuideMedia(src, false);
  std::filesystem::create_directories(src + "/data/sound");
  ASSERT_EQ(std::system(("cd '" + game.root() + "' && " + sox + " && " +
                         replaced(replaced(sox, "-b 16 ", ""), "chime.wav", "sox32.wav"))
                            .c_str()),
            0)
      << sox;
  const std::string sounds = src + "/data/sound/";
  ASSERT_EQ(std::system(("python3 -c \"import wave\n"
                         "for name, channels, width in (('pcm24.wav', 1, 3), ('pcm3ch.wav', 3, 2)):\n"
                         "  f = wave.open('" + sounds + "' + name, 'wb')\n"
                         "  f.setnchannels(channels); f.setsampwidth(width); f.setframerate(22050)\n"
                         "  f.writeframes(bytes(channels * width * 2205)); f.close()\" && cd '" + sounds + "' && " +
                         replaced(replaced(rewrite, "old.wav", "pcm3ch.wav"), "new.wav", "fixed.wav"))
                            .c_str()),
            0)
      << rewrite;
  ASSERT_TRUE(packGuideGame(game, src));
  ASSERT_EQ(std::system(("cd '" + game.root() + "' && " +
                         replaced(settings, "build/release/tools/pack/pack", TestGame::packTool()) + " >/dev/null")
                            .c_str()),
            0)
      << settings;

  // A launch dialog would take the click on its End button and end the run there. Started
  // from above the game folder, as the guide runs a game.
  setenv("ENGINE_TEST_DIALOG", "1", 1);
  setenv("ENGINE_TEST_EVENTS", "clickitem 終了", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "mix.raw", 1);
  const GameRun run = game.run({"--game", "game"}, game.root());
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("ENGINE_TEST_EVENTS");
  unsetenv("ENGINE_TEST_DIALOG");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "not skipped|380 0|380 500|380 500|200|sound/fixed.wav") << run.err;
  const std::string log = fromCp932(run.log);
  EXPECT_TRUE(contains(log, "1：*endingラベルが存在しません\r\nscript/0.txt[4] goto\r\n")) << log;
  EXPECT_TRUE(contains(log, "1：sound/sox32.wav 未対応の形式です\r\n")) << log;
  for (const char* wave : {"pcm24.wav", "pcm3ch.wav"})
    EXPECT_TRUE(contains(log, std::string("1：sound/") + wave + " CreateSoundBuffer SoftWare DSERR_BADFORMAT\r\n")) << log;
  EXPECT_FALSE(contains(log, "chime.wav") || contains(log, "fixed.wav")) << log;
  EXPECT_TRUE(std::filesystem::exists(game.gameFolder() + "/mix.raw"));
  EXPECT_FALSE(std::filesystem::exists(game.root() + "/mix.raw"));
}

// The rows of the guide's table of reports: (report, what it means). A part of a report in
// backquotes stands for any text.
std::vector<std::pair<std::regex, std::string>> reportTable(const std::string& text) {
  std::vector<std::pair<std::regex, std::string>> rows;
  const size_t table = text.find("| report | what it means |\n|---|---|");
  for (size_t at = text.find('\n', text.find('\n', table) + 1);
       table != std::string::npos && text.compare(at, 3, "\n| ") == 0;) {
    const size_t end = text.find('\n', at + 1);
    const std::string row = text.substr(at + 3, end - at - 3);
    at = end;
    const size_t cut = row.find(" | ");
    if (cut == std::string::npos) continue;
    std::string pattern;
    bool quoted = false;
    for (char c : row.substr(0, cut)) {
      if (c == '`') {
        if (!quoted) pattern += ".+";
        quoted = !quoted;
      } else if (!quoted) {
        if (std::strchr("\\^$.|?*+()[]{}", c)) pattern += '\\';
        pattern += c;
      }
    }
    rows.emplace_back(std::regex(pattern), row.substr(cut + 3));
  }
  return rows;
}

// A missing label's report, whichever command names the label, is one the guide's table of
// reports explains for that command.
TEST(FirstGame, TheReportTableExplainsEachMissingLabel) {
  const auto rows = reportTable(guide());
  ASSERT_FALSE(rows.empty()) << "no table of reports in docs/writing-a-game.md (ENGINE_SOURCE_DIR)";
  const char* commands[] = {"goto", "gosub", "sufMessGosub", "preMessGosub"};
  std::string script;
  for (const char* command : commands) script += std::string(command) + " \"*nowhere\"\n";
  const GameRun run = runScript(script + "print \"on\"\n");
  EXPECT_EQ(run.out, "on");
  const std::string log = fromCp932(run.log);
  for (size_t line = 0; line < std::size(commands); ++line) {
    SCOPED_TRACE(commands[line]);
    // The report's message, above the line that names the script, line and command.
    const std::string place = "\r\nscript/0.txt[" + std::to_string(line + 1) + "] " + commands[line] + "\r\n";
    const size_t end = log.find(place);
    ASSERT_NE(end, std::string::npos) << log;
    const size_t start = log.rfind("1：", end);
    ASSERT_NE(start, std::string::npos) << log;
    const std::string message = log.substr(start + std::strlen("1："), end - start - std::strlen("1："));
    bool explained = false;
    for (const auto& [report, meaning] : rows)
      explained = explained || (std::regex_match(message, report) && contains(meaning, std::string("`") + commands[line] + "`"));
    EXPECT_TRUE(explained) << message;
  }
}

// The guide's backlog script: the first message comes back with its speaker and a form feed
// where the window wrapped it, as the guide says it prints, and the second with the name its
// routine gave it; logsp draws the first in two lines, taller than a picture of one.
TEST(FirstGame, TheBacklogScriptPrintsWhatTheGuideSays) {
  const std::string text = guide();
  const std::string script = blockAfter(text, "tests/e2e/first_game_test.cpp runs this script.");
  const size_t says = text.find("It prints \""), feed = text.find("\", a form feed, \"", says),
               end = text.find("\".", feed);
  ASSERT_TRUE(contains(script, "logsp 20, $text") && contains(script, "draw\nend\n") && end != std::string::npos)
      << "no backlog script in docs/writing-a-game.md (ENGINE_SOURCE_DIR)";
  const std::string printed = text.substr(says + 11, feed - says - 11) + "\f" + text.substr(feed + 17, end - feed - 17);

  const GameRun run = runScript(replaced(script, "draw\nend\n",
                                         "sp_giwh 20, %5, %6\nlogsp 21, \"x\", 0, 0\nsp_giwh 21, %7, %8\n"
                                         "print \"|\", %6, \" \", %8\ndraw\nend\n"));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(contains(fromCp932(run.log), "1：")) << fromCp932(run.log);
  const size_t bar = run.out.find('|');
  ASSERT_NE(bar, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(0, bar), printed);
  int twoLines = 0, oneLine = 0;
  ASSERT_EQ(std::sscanf(run.out.c_str() + bar, "|%d %d", &twoLines, &oneLine), 2) << run.out;
  EXPECT_GT(oneLine, 0);
  EXPECT_GT(twoLines, oneLine + oneLine / 2) << run.out;
}

// The guide's skipping game, with a print of each page's read mark and of how the page was
// turned (the code, and the skip bits: 1 skip mode, 2 skipping); "" when the guide has none.
std::string tracedSkippingGame() {
  const std::string script = blockAfter(guide(), "tests/e2e/first_game_test.cpp runs this script, twice");
  const size_t mark = script.find("getAlreadyRead %9"), markEnd = script.find('\n', mark);
  if (markEnd == std::string::npos || !contains(script, "\nsaveAlready ") || !contains(script, "\nclearMess2\nreturn\n"))
    return std::string();
  return replaced(script.substr(0, markEnd + 1) + "print \"page \", %9, \"|\"\n" + script.substr(markEnd + 1),
                  "\nclearMess2\nreturn\n", "\ngetSkip %8\nprint \"turn \", %2, \" \", %8, \"|\"\nclearMess2\nreturn\n");
}

// Packs the game of `script` and runs it once, a click at every wait that finds no input.
bool packAndClickThrough(const TestGame& game, const std::string& script, std::string* printed) {
  writeWholeFile(game.root() + "/mygame/scripts/script/0.txt", script);
  if (!packGuideGame(game, game.root() + "/mygame")) return false;
  setenv("ENGINE_TEST_EVENTS_AT_WAIT", "1", 1);
  *printed = runWithEvents(game, "click 10 10;click 10 10;click 10 10;click 10 10;click 10 10;click 10 10").out;
  unsetenv("ENGINE_TEST_EVENTS_AT_WAIT");
  return true;
}

// The guide's skipping game. The first run clicks through. In the second, Ctrl pressed on the
// two pages read before skips each of them, while on the new page Ctrl is an ordinary key and
// only a click turns it; in the third, Tab starts skip mode, which passes the two pages and
// stops at the new one. Without its saveAlready, nothing of the first run is kept: no record
// is written, and in the second run no page is read.
TEST(FirstGame, TheSkippingGamePassesOnlyThePagesReadBefore) {
  const std::string traced = tracedSkippingGame();
  ASSERT_NE(traced, "") << "no skipping game in docs/writing-a-game.md (ENGINE_SOURCE_DIR)";
  const size_t save = traced.find("\nsaveAlready ");
  const std::string unsaved = traced.substr(0, save) + traced.substr(traced.find('\n', save + 1));
  std::string ctrlThenClicks, clicks;
  for (int i = 0; i < 12; ++i) ctrlThenClicks += "key 17;";
  for (int i = 0; i < 6; ++i) clicks += "click 10 10;";
  ctrlThenClicks += clicks;

  struct Case {
    bool saved;
    const char* afterCtrl;
    const char* afterTab;  // or null: no third run
  } cases[] = {
      {true, "page 1|turn 1 2|page 1|turn 1 2|page 0|turn 1 0|", "page 1|turn 1 3|page 1|turn 1 3|page 0|turn 1 0|"},
      {false, "page 0|turn 1 0|page 0|turn 1 0|page 0|turn 1 0|", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved ? "with saveAlready" : "without saveAlready");
    TestGame game;
    std::string first;
    if (!packAndClickThrough(game, c.saved ? traced : unsaved, &first)) continue;
    EXPECT_EQ(first, "page 0|turn 1 0|page 0|turn 1 0|page 0|turn 1 0|");
    EXPECT_EQ(std::filesystem::exists(game.gameFolder() + "/save/already.dat"), c.saved);
    setenv("ENGINE_TEST_EVENTS_AT_WAIT", "1", 1);
    const GameRun second = runWithEvents(game, ctrlThenClicks);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, c.afterCtrl) << second.err;
    EXPECT_FALSE(contains(fromCp932(second.log), "1：")) << fromCp932(second.log);
    if (c.afterTab) {
      EXPECT_EQ(runWithEvents(game, "key 9;" + clicks).out, c.afterTab);
    }
    unsetenv("ENGINE_TEST_EVENTS_AT_WAIT");
  }
}

// The guide's skipping game on an X server, where Ctrl is held down as a player holds it: the
// two pages read before pass while it is held, the new page stays when it is let go (its
// release is a phase 3 too), and a click turns that page.
TEST(FirstGame, AHeldCtrlPassesThePagesReadBeforeOnADisplay) {
  if (commandOutput("command -v Xvfb").empty() || commandOutput("command -v xdotool").empty())
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  const std::string traced = tracedSkippingGame();
  ASSERT_NE(traced, "") << "no skipping game in docs/writing-a-game.md (ENGINE_SOURCE_DIR)";
  TestGame game;
  std::string first;
  ASSERT_TRUE(packAndClickThrough(game, traced, &first));
  EXPECT_EQ(first, "page 0|turn 1 0|page 0|turn 1 0|page 0|turn 1 0|");
  std::string display;
  const pid_t server = startXServer(game.root() + "/", &display);
  ASSERT_GT(server, 0);
  const std::string log = game.root() + "/on-x.log";
  const pid_t engine = startEngineOnX(TestGame::engineBinary(), display,
                                      "ResolutionWindow=0;WindowWidth=320;WindowHeight=240;VSyncWait=0;PowerSaver=0",
                                      game.gameFolder(), log);
  const auto xdotool = [&](const std::string& args) {
    commandOutput("DISPLAY=" + display + " timeout 60 xdotool " + args + " 2>&1");
  };
  // Waits up to `seconds` for the engine to print `part`.
  const auto printed = [&](const std::string& part, int seconds = 60) {
    for (int i = 0; i < seconds * 20 && !contains(readWholeFile(log), part); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return contains(readWholeFile(log), part);
  };
  // The window takes the keyboard first. SDL makes a window active a moment after it got the
  // focus, and a Ctrl pressed before that is an ordinary key for as long as it stays down:
  // until the first page passes, Ctrl is let go and pressed again (its release and an
  // ordinary press turn no page of the guide's game).
  const std::string window = visibleWindowOf(display, engine);
  const std::string id = window.substr(0, window.find('\n'));
  EXPECT_FALSE(id.empty());
  bool skipping = false;
  for (int attempt = 0; attempt < 20 && !skipping; ++attempt) {
    if (attempt > 0) xdotool("keyup ctrl");
    xdotool("windowfocus --sync " + id + " mousemove --window " + id + " 100 100 keydown ctrl");
    skipping = printed("page 1|turn 1 2|", 3);
  }
  EXPECT_TRUE(printed("page 1|turn 1 2|page 1|turn 1 2|page 0|")) << readWholeFile(log);
  xdotool("keyup ctrl");
  xdotool("click 1");
  EXPECT_TRUE(printed("page 0|turn 1 0|")) << readWholeFile(log);
  int status = -1;
  for (int i = 0; i < 1200 && waitpid(engine, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!WIFEXITED(status)) stopProgram(engine);
  stopProgram(server);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readWholeFile(log);
}

// The guide's for rule: its loop runs three times; without its next the body runs once and
// the lines below it go on; a for whose start is past its end, without a next, passes over
// every line to the script's end. None of it is reported.
TEST(FirstGame, AForWithoutItsNextIsNoLoop) {
  const std::string loop = blockAfter(guide(), "**A `for` without its `next` is no loop**");
  const size_t next = loop.find("\nnext");
  ASSERT_TRUE(contains(loop, "for %i, 1, 3") && next != std::string::npos)
      << "no for rule in docs/writing-a-game.md (ENGINE_SOURCE_DIR)";
  const std::string once = loop.substr(0, next + 1);
  const GameRun run = runScript("int i\n" + loop + "print \"|\"\n" + once + "print \"|\"\n" +
                                replaced(once, "1, 3", "3, 1") + "print \"never\"\nend\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "body 1body 2body 3|body 1|");
  EXPECT_FALSE(contains(fromCp932(run.log), "1：")) << fromCp932(run.log);
}

// A machine without a sound device, as the guide tells it: sd_create reports "GetDeviceID
// DSERR_NODRIVER", and the sounds after it neither play nor are reported, not even a missing
// file. With the dummy driver the same script plays, and only the missing file is reported.
// SDL is named a driver it does not have, which opens no device, as on a machine without one.
TEST(FirstGame, WithoutASoundDeviceTheGameRunsSilent) {
  TestGame game;
  ASSERT_TRUE(game.addPlugin("wuvorbis.so"));
  ASSERT_EQ(std::system(("cd '" + game.gameFolder() + "' && sox -n -r 22050 -c 1 -b 8 bell.wav synth 0.2 sine 880").c_str()),
            0);
  game.addScript("script/0.txt",
                 "screen 320, 240, 320, 2\nsd_create\nsd 3, \"bell.wav\", 0, 0, 100, 0, 1, 0\nsd_load 4, \"gone.wav\"\n"
                 "string f\nsd_getFile 3, $f\nsd_status 3, %1\nprint \"[\", $f, \"]\", %1\nend\n");
  ASSERT_TRUE(game.pack());
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const GameRun silent = game.run();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(silent.exitCode, 0) << silent.err;
  EXPECT_EQ(silent.out, "[]2");
  const std::string log = fromCp932(silent.log);
  EXPECT_TRUE(contains(log, "1：GetDeviceID DSERR_NODRIVER\r\nscript/0.txt[2] sd_create\r\n")) << log;
  EXPECT_EQ(occurrences(log, "1："), 1u) << log;

  std::filesystem::remove(game.gameFolder() + "/Information.txt");
  const GameRun dummy = game.run();
  EXPECT_EQ(dummy.out, "[bell.wav]0");
  const std::string dummyLog = fromCp932(dummy.log);
  EXPECT_TRUE(contains(dummyLog, "1：gone.wav No such file or directory\r\n")) << dummyLog;
  EXPECT_EQ(occurrences(dummyLog, "1："), 1u) << dummyLog;
}

}  // namespace
