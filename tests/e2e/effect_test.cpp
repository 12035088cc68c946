// Screen transitions run by the engine binary: after each effect the screenshot is the
// new stage, also when a test clock jumps or stalls between the effect loop's reads; an
// unknown pattern name is reported once; Enter cuts a long effect short
// while EffectCancel is on, and with it off the effect lasts its whole duration.
#include <gtest/gtest.h>

#include <cstdlib>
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

}  // namespace
