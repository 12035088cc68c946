// The first games of docs/writing-a-game.md, packed and run as the guide says, so that the
// guide stays true: the files are taken from the guide itself. F6 at the page's wait keeps
// the screen, which shows the message (and the speaker's name) over the background. The
// examples of its rules for first mistakes run as well.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "e2e/game_fixture.h"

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
  ASSERT_EQ(runProgram(TestGame::packTool(), {"game", src, game.gameFolder(), "--utf8"}, game.root(),
                       game.root() + "/pack.out", game.root() + "/pack.err"),
            0)
      << readWholeFile(game.root() + "/pack.err");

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
  ASSERT_EQ(runProgram(TestGame::packTool(), {"game", src, game.gameFolder(), "--utf8"}, game.root(),
                       game.root() + "/pack.out", game.root() + "/pack.err"),
            0)
      << readWholeFile(game.root() + "/pack.err");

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
// y left out of sp_xy reads as 0; its sox line makes a WAV that plays, while sox's own form
// is reported; its shipped settings leave the launch dialog out; a relative disk audio file
// lands in the game folder.
TEST(FirstGame, TheRulesForFirstMistakesHoldAsWritten) {
  const std::string text = guide();
  const std::string jump = blockAfter(text, "**A `goto` or `gosub` to a label that is not there");
  const std::string leftOut = blockAfter(text, "**An argument left out reads as 0**");
  const std::string sox = lineAfter(text, "## Sound", "sox -n ");
  const std::string settings = lineAfter(text, "ships its first settings", "build/release/tools/pack/pack settings");
  ASSERT_TRUE(contains(jump, "goto *") && contains(leftOut, "sp_xy 100, 380 ") && contains(sox, "-b 16") &&
              contains(settings, "StartingSetUp=0"))
      << "the rules are not in docs/writing-a-game.md (ENGINE_SOURCE_DIR)";

  TestGame game;
  const std::string src = game.root() + "/mygame";
  std::string script = "loadSetting \"Example\", \"Rules\", 0\nscreen 1280, 720, 1280, 0\nsd_create\n" + jump +
                       "sp 100, \"image/bg.png\", 0, 0\n";
  // The sprite's centre after each line of the example.
  for (size_t line = 0, end; (end = leftOut.find('\n', line)) != std::string::npos; line = end + 1)
    script += leftOut.substr(line, end + 1 - line) + "sp_gxy 100, 1, 1, %1, %2\nprint \"|\", %1, \" \", %2\n";
  script += "sd_load 3, \"sound/chime.wav\"\nsd_totalTime 3, %3\nsd 4, \"sound/sox32.wav\", 0, 0, 100, 0, 1, 0\n"
            "print \"|\", %3\nend\n";
  writeWholeFile(src + "/scripts/script/0.txt", script);
  addGuideMedia(src, false);
  std::filesystem::create_directories(src + "/data/sound");
  ASSERT_EQ(std::system(("cd '" + game.root() + "' && " + sox + " && " +
                         replaced(replaced(sox, "-b 16 ", ""), "chime.wav", "sox32.wav"))
                            .c_str()),
            0)
      << sox;
  ASSERT_EQ(runProgram(TestGame::packTool(), {"game", src, game.gameFolder(), "--utf8"}, game.root(),
                       game.root() + "/pack.out", game.root() + "/pack.err"),
            0)
      << readWholeFile(game.root() + "/pack.err");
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
  EXPECT_EQ(run.out, "not skipped|380 0|380 500|200") << run.err;
  const std::string log = fromCp932(run.log);
  EXPECT_TRUE(contains(log, "1：*endingラベルが存在しません\r\nscript/0.txt[4] goto\r\n")) << log;
  EXPECT_TRUE(contains(log, "1：sound/sox32.wav 未対応の形式です\r\n")) << log;
  EXPECT_FALSE(contains(log, "chime.wav")) << log;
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

}  // namespace
