// The first game of docs/writing-a-game.md, packed and run as the guide says, so that the
// guide stays true: the script is taken from the guide itself. F6 at the page's wait keeps
// the screen, which shows the message and the speaker's name over the background.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/game_fixture.h"

namespace {

// The code block that follows the line naming this test in the guide.
std::string firstGameScript() {
  const char* source = std::getenv("ENGINE_SOURCE_DIR");
  if (!source) return {};
  const std::string guide = readWholeFile(std::string(source) + "/docs/writing-a-game.md");
  const size_t marker = guide.find("tests/e2e/first_game_test.cpp");
  const size_t open = guide.find("```\n", marker);
  if (marker == std::string::npos || open == std::string::npos) return {};
  const size_t close = guide.find("\n```", open + 4);
  return close == std::string::npos ? std::string() : guide.substr(open + 4, close - open - 3);
}

TEST(FirstGame, RunsAsTheGuideSays) {
  const std::string script = firstGameScript();
  ASSERT_FALSE(script.empty()) << "no first game in docs/writing-a-game.md (ENGINE_SOURCE_DIR)";
  TestGame game;
  const std::string src = game.root() + "/mygame";
  writeWholeFile(src + "/scripts/script/0.txt", script);
  std::filesystem::create_directories(src + "/data/image");
  std::filesystem::create_directories(src + "/data/sound");
  // The guide's own commands for a background and a sound.
  ASSERT_EQ(std::system(("convert -size 1280x720 gradient:navy-orange '" + src + "/data/image/bg.png'").c_str()), 0);
  ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 -b 8 '" + src + "/data/sound/bell.wav' synth 0.2 sine 880").c_str()), 0);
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

  // White text where the message and the name lie, which the background alone lacks.
  std::vector<std::string> shots;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(game.gameFolder() + "/image", ec))
    shots.push_back(entry.path().string());
  ASSERT_EQ(shots.size(), 1u) << run.err;
  const std::string background = src + "/data/image/bg.png";
  struct Area {
    const char* what;
    int x, y, w, h;
  };
  for (const Area& a : {Area{"message", 160, 555, 860, 100}, Area{"speaker's name", 150, 510, 260, 40}}) {
    EXPECT_GT(brightShare(shots[0], a.x, a.y, a.w, a.h), 0.005) << "no " << a.what;
    EXPECT_EQ(brightShare(background, a.x, a.y, a.w, a.h), 0) << a.what;
  }
}

}  // namespace
