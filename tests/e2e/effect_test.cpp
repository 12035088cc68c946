// Screen transitions run by the engine binary: after each effect the screenshot is the
// new stage, also when a test clock jumps or stalls between the effect loop's reads, and
// on every present path while the renderer draws with threads; an unknown pattern name is
// reported once; Enter cuts a long effect short while EffectCancel is on, and with it off
// the effect lasts its whole duration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.h"

namespace {

class EffectGame : public testing::Test {
 protected:
  void SetUp() override {
    work_ = game_.root() + "/work/";
    shell("mkdir -p '" + work_ + "'");
    shell("convert -size 800x600 gradient:'#C02040'-'#2040C0' PNG24:'" + work("a.png") + "'");
    shell("convert -size 600x800 gradient:'#20A060'-'#F0E020' -rotate 90 PNG24:'" + work("b.png") + "'");
    // The rule image has another size than the canvas: it is resized.
    shell("convert -size 400x300 gradient:black-white PNG24:'" + work("rule.png") + "'");
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* n : {"a.png", "b.png", "rule.png"}) files.emplace_back(std::string("img/") + n, readWholeFile(work(n)));
    ASSERT_TRUE(game_.packData(files));
  }
  std::string work(const std::string& name) const { return work_ + name; }
  std::string out(const std::string& name) const { return game_.gameFolder() + "/" + name; }
  GameRun run(const std::string& body, const std::string& settings = "VSyncWait=0") {
    game_.addScript("script/0.txt", "screen 800, 600, 800, 10\n" + body + "end\n");
    EXPECT_TRUE(game_.pack());
    return runWithSettings(game_, settings);
  }
  // Runs the effects under the settings; each shot must be its new stage.
  void expectEffectsEndOnTheNewStage(std::span<const char* const> effects, const std::string& settings);
  TestGame game_;
  std::string work_;
};

// Kind, duration, easing, text, softness, read-ahead: every kind, the pattern families,
// easing, read-ahead, a kind without handlers and a negative duration.
constexpr const char* kEveryEffect[] = {
    "0, 100, 0, \"\", 0, 0",
    "1, 150, 0, \"\", 0, 0",
    "1, 150, 3, \"\", 0, 1",
    "2, 150, 0, \"DirectionDown\", 0, 0",
    "2, 150, 0, \"DirectionRightDown\", 0, 0",
    "2, 150, -2, \"ShutterRight\", 0, 0",
    "2, 150, 0, \"CurtainUp\", 0, 0",
    "2, 150, 0, \"ScrollLeft\", 0, 0",
    "2, 150, 0, \"SlideOutLeftRight\", 0, 0",
    "2, 150, 0, \"FadeSlideInUp\", 0, 0",
    "2, 150, 0, \"FadeScrollRight\", 0, 0",
    "3, 150, 0, \"img\\\\rule.png\", 32, 0",
    "4, 150, 0, \"\", 17, 0",
    "4, 150, 0, \"\", 1, 0",
    "7, 150, 0, \"\", 0, 0",
    "1, -50, 0, \"\", 0, 0",
};

// One effect of each kind and pattern family.
constexpr const char* kEachKind[] = {
    "0, 100, 0, \"\", 0, 0",
    "1, 150, 0, \"\", 0, 0",
    "2, 150, 0, \"ShutterRight\", 0, 0",
    "2, 150, 0, \"FadeScrollRight\", 0, 0",
    "3, 150, 0, \"img\\\\rule.png\", 32, 0",
    "4, 150, 0, \"\", 17, 0",
};

// Each effect in turn between a.png and b.png, each followed by a shot "o<i>.png" that must
// be the new stage.
std::string effectsBody(std::span<const char* const> effects) {
  std::string body = "sp 0, \"img/a.png\", 0, 0\ndraw\n";
  for (size_t i = 0; i < effects.size(); ++i) {
    const char* next = i % 2 == 0 ? "b" : "a";
    body += std::string("sp 0, \"img/") + next + ".png\", 0, 0\neffect " + effects[i] +
            "\nsetScreenShot 800, 600\nsaveScreenShot \"o" + std::to_string(i) + ".png\", 1, 24, 9, 0\n";
  }
  return body;
}

void EffectGame::expectEffectsEndOnTheNewStage(std::span<const char* const> effects, const std::string& settings) {
  GameRun run = this->run(effectsBody(effects), settings);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fromCp932(run.log).find("Error"), std::string::npos) << fromCp932(run.log);
  for (size_t i = 0; i < effects.size(); ++i)
    EXPECT_EQ(pixelDifference(work(i % 2 == 0 ? "b.png" : "a.png"), out("o" + std::to_string(i) + ".png")), 0)
        << "effect " << effects[i] << " under " << settings;
}

TEST_F(EffectGame, EveryKindAndPatternEndsOnTheNewStage) { expectEffectsEndOnTheNewStage(kEveryEffect, "VSyncWait=0"); }

// The last frame of every kind is the new stage whatever the clock does between the loop's
// reads: a test clock that moves 61 ms at each read (a frame or two, the last one far from
// the end) or 5000 ms (past the end at the first read: no frame at all).
TEST_F(EffectGame, EveryKindEndsOnTheNewStageWhenTheClockJumpsOrStalls) {
  for (const char* step : {"61", "5000"})
    expectEffectsEndOnTheNewStage(kEachKind, std::string("VSyncWait=0;TestClock=1000;TestClockStep=") + step);
}

TEST_F(EffectGame, AnUnknownPatternIsReportedOnceAndCuts) {
  GameRun run = this->run(
      "sp 0, \"img/a.png\", 0, 0\ndraw\nsp 0, \"img/b.png\", 0, 0\neffect 2, 300, 0, \"directionleft\", 0, 0\n"
      "setScreenShot 800, 600\nsaveScreenShot \"o.png\", 1, 24, 9, 0\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(occurrences(fromCp932(run.log), "directionleft 存在しないエフェクトです"), 1u) << fromCp932(run.log);
  EXPECT_EQ(pixelDifference(work("b.png"), out("o.png")), 0);
}

TEST_F(EffectGame, EnterEndsALongEffectAndWithoutCancelTheEffectRunsItsDuration) {
  setenv("ENGINE_TEST_EVENTS", "key 13", 1);
  GameRun cut = this->run(
      "sp 0, \"img/a.png\", 0, 0\ndraw\nsp 0, \"img/b.png\", 0, 0\ngetTimer %1\neffect 1, 600000, 0, \"\", 0, 0\n"
      "getTimer %2\nprint %2 - %1 < 60000\n");
  unsetenv("ENGINE_TEST_EVENTS");
  ASSERT_EQ(cut.exitCode, 0) << cut.err;
  EXPECT_EQ(cut.out, "1") << cut.err;

  GameRun full = this->run(
      "setEffectCancel 0\nsp 0, \"img/a.png\", 0, 0\ndraw\nsp 0, \"img/b.png\", 0, 0\ngetTimer %1\n"
      "effect 1, 1500, 0, \"\", 0, 0\ngetTimer %2\nprint %2 - %1 >= 1500\n");
  ASSERT_EQ(full.exitCode, 0) << full.err;
  EXPECT_EQ(full.out, "1") << full.err;
}

// Pixels of a 24-bit BMP of width x height other than the colour 0xRRGGBB; -1 when the
// file is not such a BMP.
long pixelsOtherThan(const std::string& bmp, int width, int height, uint32_t colour) {
  const std::string bytes = readWholeFile(bmp);
  const size_t row = static_cast<size_t>(width) * 3;  // a multiple of 4 for the widths used
  if (bytes.size() != 54 + row * height || bytes.compare(0, 2, "BM") != 0) return -1;
  long other = 0;
  for (size_t at = 54; at < bytes.size(); at += 3) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    other += (static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0]) != colour;
  }
  return other;
}

// The software GL driver of the engines run meanwhile draws on threads of its own, as it
// does by default (the test environment turns them off).
class ThreadedRenderer {
 public:
  ThreadedRenderer() {
    const char* threads = std::getenv("LP_NUM_THREADS");
    if (threads) kept_ = threads;
    had_ = threads != nullptr;
    setenv("LP_NUM_THREADS", "4", 1);
  }
  ~ThreadedRenderer() {
    if (had_) setenv("LP_NUM_THREADS", kept_.c_str(), 1);
    else unsetenv("LP_NUM_THREADS");
  }
  ThreadedRenderer(const ThreadedRenderer&) = delete;
  ThreadedRenderer& operator=(const ThreadedRenderer&) = delete;

 private:
  std::string kept_;
  bool had_ = false;
};

// A shot right after an effect is the frame the effect ended on, as is a second one after
// the next draw: each kind and pattern family, on the back buffer path (Interpolation 0)
// and the canvas paths (1 and 2). The renderer draws with threads as it does by default,
// over a stage it takes a while over (640 x 480, two full-screen sprites of transparent
// pixels in front): a read-back that does not wait for the drawing sees an older frame
// or part of one. The stages are one colour each, so a shot is right when it is all of it.
TEST(EffectShots, AShotAfterAnEffectIsItsLastFrameOnEveryPresentPath) {
  constexpr const char* kEffects[] = {
      "0, 50, 0, \"\", 0, 0",
      "1, 50, 0, \"\", 0, 0",
      "2, 50, 0, \"DirectionRight\", 0, 0",
      "2, 50, 0, \"FadeSlideInUp\", 0, 0",
      "3, 50, 0, \"img\\\\rule.png\", 33, 0",
      "3, 50, 0, \"img\\\\rule.png\", 0, 0",
      "4, 50, 0, \"\", 17, 0",
  };
  constexpr uint32_t kColours[2] = {0x20A060, 0xC02040};  // the stage after even, odd effects
  TestGame game;
  const std::string work = game.root() + "/work/";
  shell("mkdir -p '" + work + "'");
  shell("convert -size 640x480 xc:'#C02040' PNG24:'" + work + "a.png'");
  shell("convert -size 640x480 xc:'#20A060' PNG24:'" + work + "b.png'");
  shell("convert -size 640x480 xc:none PNG32:'" + work + "clear.png'");
  shell("convert -size 320x240 gradient:black-white PNG24:'" + work + "rule.png'");
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* n : {"a.png", "b.png", "clear.png", "rule.png"})
    files.emplace_back(std::string("img/") + n, readWholeFile(work + n));
  ASSERT_TRUE(game.packData(files));
  std::string script =
      "screen 640, 480, 640, 10\nsp 0, \"img/clear.png\", 0, 0\nsp 1, \"img/clear.png\", 0, 0\n"
      "sp 999, \"img/a.png\", 0, 0\ndraw\n";
  for (size_t i = 0; i < std::size(kEffects); ++i) {
    const std::string n = std::to_string(i);
    script += std::string("sp 999, \"img/") + (i % 2 == 0 ? "b" : "a") + ".png\", 0, 0\neffect " + kEffects[i] +
              "\nsetScreenShot 640, 480\nsaveScreenShot \"x" + n + ".bmp\", 0, 24, 0, 0\n"
              "draw\nsetScreenShot 640, 480\nsaveScreenShot \"y" + n + ".bmp\", 0, 24, 0, 0\n";
  }
  game.addScript("script/0.txt", script + "end\n");
  ASSERT_TRUE(game.pack());
  const ThreadedRenderer threaded;
  auto shotFile = [&](const char* shot, size_t i) {
    return game.gameFolder() + "/" + shot + std::to_string(i) + ".bmp";
  };
  for (const char* interpolation : {"0", "1", "2"}) {
    for (size_t i = 0; i < std::size(kEffects); ++i)
      for (const char* shot : {"x", "y"}) std::filesystem::remove(shotFile(shot, i));
    const GameRun run = runWithSettings(game, std::string("VSyncWait=0;Interpolation=") + interpolation);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(fromCp932(run.log).find("Error"), std::string::npos) << fromCp932(run.log);
    for (size_t i = 0; i < std::size(kEffects); ++i)
      for (const char* shot : {"x", "y"})
        EXPECT_EQ(pixelsOtherThan(shotFile(shot, i), 640, 480, kColours[i % 2]), 0)
            << shot << " after effect " << kEffects[i] << ", Interpolation " << interpolation;
  }
}

}  // namespace
