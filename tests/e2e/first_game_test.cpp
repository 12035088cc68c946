// The first games of docs/writing-a-game.md, packed and run as the guide says, so that the
// guide stays true: the files are taken from the guide itself. F6 at the page's wait keeps
// the screen, which shows the message (and the speaker's name) over the background.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

}  // namespace
