// The demo game as tools/run-demo.sh runs it headless: demo/tour.txt plays the scene to its
// end (one event at each input wait), the run exits 0 by itself, and the picture kept at
// each page shows that page's sprites. Both the local-language and the English scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace {

struct DemoRgb {
  int r, g, b;
};

// One pixel of a PNG, read with ImageMagick; {-1, -1, -1} when it cannot be read.
DemoRgb rgbAt(const std::string& png, int x, int y) {
  const std::string out = commandOutput("convert '" + png + "' -crop 1x1+" + std::to_string(x) + "+" +
                                        std::to_string(y) + " -depth 8 -format '%[fx:int(255*r+.5)] " +
                                        "%[fx:int(255*g+.5)] %[fx:int(255*b+.5)]' info: 2>/dev/null");
  DemoRgb c{-1, -1, -1};
  if (std::sscanf(out.c_str(), "%d %d %d", &c.r, &c.g, &c.b) != 3) return {-1, -1, -1};
  return c;
}

bool near(DemoRgb a, DemoRgb b, int tolerance = 40) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string show(DemoRgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

// A sprite's colour at a point of a page's picture.
struct SpritePixel {
  const char* scene;  // save/scene-<scene>.png
  const char* what;
  int x, y;
  DemoRgb colour;
};

// Text (title, message, backlog line, button captions) in a rectangle of a page's picture.
struct TextArea {
  const char* scene;
  const char* what;
  int x, y, w, h;
};

const SpritePixel kSprites[] = {
    {"1-guide", "guide's coat", 320, 420, {0x30, 0x50, 0xa0}},
    {"1-guide", "guide's face (mouth)", 320, 300, {0xc0, 0x30, 0x40}},
    {"1-guide", "guide's hair", 320, 150, {0x50, 0x30, 0x20}},
    {"2-backlog", "guide's coat", 320, 420, {0x30, 0x50, 0xa0}},
    {"2-backlog", "navigator's coat", 960, 420, {0x40, 0x80, 0x60}},
    {"2-backlog", "navigator's face (mouth)", 960, 300, {0xa0, 0x20, 0x30}},
    {"3-choice", "button 1", 452, 298, {0xe0, 0x80, 0x30}},
    {"3-choice", "button 2", 772, 298, {0x30, 0x80, 0xc0}},
    {"3-choice", "navigator's coat", 960, 420, {0x40, 0x80, 0x60}},
    {"4a-aboard", "first card", 480, 340, {0xe0, 0xb0, 0x40}},
    {"4a-aboard", "second card", 680, 430, {0x40, 0xa0, 0xe0}},
    {"4a-aboard", "guide's coat", 320, 420, {0x30, 0x50, 0xa0}},
    {"4b-ashore", "guide's face (mouth)", 320, 300, {0xc0, 0x30, 0x40}},
    {"5-movie", "intro movie's first rows", 490, 244, {0x10, 0x20, 0x40}},
    {"5-movie", "guide's face (mouth) beside the movie", 320, 300, {0xc0, 0x30, 0x40}},
};

const TextArea kTexts[] = {
    {"1-guide", "title", 40, 24, 260, 64},
    {"1-guide", "message", 160, 560, 860, 130},
    {"1-guide", "speaker's name", 160, 518, 240, 36},
    {"4b-ashore", "speaker's name", 160, 518, 240, 36},
    {"2-backlog", "backlog line", 300, 30, 700, 60},
    {"2-backlog", "message", 160, 560, 860, 130},
    {"3-choice", "captions", 400, 356, 480, 40},
    {"3-choice", "message", 160, 560, 860, 130},
    {"4a-aboard", "message", 160, 560, 860, 130},
    {"5-movie", "message", 160, 560, 860, 130},
};

class DemoTour : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoTour, EndsByItselfAndShowsEverySceneSprites) {
  const char* build = std::getenv("ENGINE_BUILD_DIR");
  const char* source = std::getenv("ENGINE_SOURCE_DIR");
  ASSERT_TRUE(build && source);
  TestGame game;
  std::error_code ec;
  std::filesystem::copy(std::string(build) + "/demo-game", game.gameFolder(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        ec);
  ASSERT_FALSE(ec) << ec.message();
  std::filesystem::remove(game.gameFolder() + "/save/save001.dat", ec);
  for (const char* folder : {"/save", "/saveE"})
    for (const auto& entry : std::filesystem::directory_iterator(game.gameFolder() + folder, ec))
      if (entry.path().filename().string().rfind("scene-", 0) == 0) std::filesystem::remove(entry.path(), ec);

  setenv("ENGINE_TEST_EVENTS", (std::string(source) + "/demo/tour.txt").c_str(), 1);
  setenv("ENGINE_TEST_EVENTS_AT_WAIT", "1", 1);
  std::vector<std::string> args;
  if (*GetParam()) args.push_back(GetParam());
  const std::string out = game.root() + "/demo.out", err = game.root() + "/demo.err";
  const int status = runProgram(TestGame::engineBinary(), args, game.gameFolder(), out, err, 300);
  unsetenv("ENGINE_TEST_EVENTS");
  unsetenv("ENGINE_TEST_EVENTS_AT_WAIT");
  const std::string printed = readWholeFile(out);
  EXPECT_EQ(status, 0) << readWholeFile(err) << printed;
  EXPECT_TRUE(contains(printed, "Choice 1 ")) << printed;
  EXPECT_TRUE(contains(printed, "load_lb: slot 1 loaded")) << printed;
  EXPECT_TRUE(contains(printed, "Choice 2 ")) << printed;
  EXPECT_TRUE(contains(printed, "The end.")) << printed;

  const auto picture = [&](const char* scene) { return game.gameFolder() + "/save/scene-" + scene + ".png"; };
  for (const SpritePixel& p : kSprites) {
    const DemoRgb seen = rgbAt(picture(p.scene), p.x, p.y);
    EXPECT_TRUE(near(seen, p.colour)) << p.scene << ": " << p.what << " at " << p.x << "," << p.y << " is "
                                      << show(seen) << ", not " << show(p.colour);
  }
  for (const TextArea& t : kTexts)
    EXPECT_GT(brightShare(picture(t.scene), t.x, t.y, t.w, t.h), 0.002) << t.scene << ": no " << t.what;

  // The background lies behind everything: its own colour where no sprite is, the deck's
  // teal after the rule transition, grey when the harbour turns into a memory.
  const DemoRgb dusk = rgbAt(picture("1-guide"), 20, 540), deck = rgbAt(picture("4a-aboard"), 20, 540),
            memory = rgbAt(picture("4b-ashore"), 20, 540);
  EXPECT_GT(dusk.r, dusk.b + 40) << show(dusk);
  EXPECT_GT(deck.g, deck.r + 40) << show(deck);
  EXPECT_TRUE(std::abs(memory.r - memory.g) < 12 && std::abs(memory.g - memory.b) < 12) << show(memory);
  // The Theora clip (sprite 41) covers the background at the top.
  const DemoRgb clip = rgbAt(picture("5-movie"), 640, 110), sky = rgbAt(picture("5-movie"), 20, 110);
  EXPECT_FALSE(near(clip, sky, 24)) << show(clip) << " over " << show(sky);
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoTour, ::testing::Values("", "LC=0"));

}  // namespace
