// The first game of docs/writing-a-game.md, packed and run as the guide says, so that the
// guide stays true: the script is taken from the guide itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

  // One click cuts the typing short, the second turns the page.
  GameRun run = runWithEvents(game, "click 10 10;click 10 10");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string log = fromCp932(run.log);
  EXPECT_FALSE(contains(log, "script/0.txt[")) << log;  // no script error
  const std::string save = fromCp932(unpack(game.readFile("save/save001.dat")));
  EXPECT_TRUE(contains(save, "Image10=image/bg.png,")) << save;
  EXPECT_TRUE(contains(save, "tagBuffer0=Guide\n")) << save;
  EXPECT_TRUE(contains(save, "msgBuffer0=\"Hello. This line is typed out, then waits for a click.\"\n")) << save;
}

}  // namespace
