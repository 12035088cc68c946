// Motions on the test clock: queueing, stepping, chains and repeats, the finish
// operations, quake waves and screen animations.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/motion/frame_commit.h"
#include "graphics/motion/easing.h"
#include "graphics/motion/motion.h"
#include "graphics/motion/motion_messages.h"
#include "graphics/motion/screen_motion.h"
#include "graphics/sprites/sprite_movie_hooks.h"
#include "settings/settings.h"
#include "platform/clock.h"
#include "shell/main_window.h"
#include "sprite_fixture.h"

namespace {

// The chain of n in map, which must have an entry.
const MotionList& chainOf(MotionChain& map, int n) {
  EXPECT_TRUE(map.contains(n));
  return map[n];
}

class MotionTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    clockUseTestTime(true, 10000);
    g_systemActive = 3;
    g_effectSkip = 0;
  }
  void TearDown() override {
    clockUseTestTime(false);
    g_effectSkip = 0;
    SpriteTest::TearDown();
  }
  // A shown 16 x 16 sprite (committed, with a source name).
  static void show(int n) {
    ASSERT_TRUE(load(n, 16, 16));
    commitSprite(n, g_spriteSlots[n]);
    std::snprintf(g_spriteSlots[n].sourceName, sizeof g_spriteSlots[n].sourceName, "s%d", n);
  }
  // Moves the clock to `at` ms after the start and runs one frame's update.
  static void frameAt(uint32_t at) {
    clockSetTestTime(10000 + at);
    updateMotions();
  }
  static float x(int n) { return frontSprite(n)->x; }
  static int alpha(int n) { return frontSprite(n)->alpha; }
};

int g_alphaSeenByMovieStep = -1;

// The movie step of a frame runs before the motion maps: it sees the state of the frame
// before.
TEST_F(MotionTest, MoviesStepBeforeTheMotions) {
  show(1);
  frontSprite(1)->alpha = backSprite(1)->alpha = 0;
  addIntMotion(g_motionA, kIntA, 1, 255, 0, 1000, 0, 0, 0x0100);
  const SpriteMovieHooks saved = g_spriteMovieHooks;
  g_spriteMovieHooks.advance = [](uint32_t) { g_alphaSeenByMovieStep = frontSprite(1)->alpha; };
  frameAt(500);
  g_spriteMovieHooks = saved;
  EXPECT_EQ(g_alphaSeenByMovieStep, 0);
  EXPECT_EQ(alpha(1), 127);
}

TEST_F(MotionTest, AlphaTweenReachesItsEndAndTheChainEnds) {
  show(1);
  frontSprite(1)->alpha = backSprite(1)->alpha = 0;
  addIntMotion(g_motionA, kIntA, 1, 255, 0, 1000, 0, 0, 0x0100);
  EXPECT_EQ(g_spriteSlots[1].runningMotions, 1u << kMotionA);
  frameAt(500);
  EXPECT_EQ(alpha(1), 127);
  EXPECT_EQ(backSprite(1)->alpha, 127);
  EXPECT_EQ(frontSprite(1)->vertices[0][0].color >> 24, 127u);
  frameAt(1000);
  EXPECT_EQ(alpha(1), 255);
  EXPECT_EQ(g_spriteSlots[1].runningMotions, 0u);
  EXPECT_EQ(currentMotion(kMotionA, 1), nullptr);
  frameAt(1001);  // the empty entry goes
  EXPECT_TRUE(g_motionA.empty());
  EXPECT_FALSE(motionsRunning());
}

// Every property lands in its own field of both objects of the pair, whichever other
// properties move in the same frame; sprites of another word with fewer maps move too.
TEST_F(MotionTest, EachPropertyLandsInItsOwnFieldOfBothObjects) {
  for (int n : {1, 2, 70}) {
    show(n);
    for (Sprite* s : g_sprites[n]) {
      s->x = s->y = s->rotX = s->rotY = s->rotZ = 0.0f;
      s->scaleX = s->scaleY = 1.0f;
      s->alpha = 0;
    }
  }
  addFloatMotion(g_motionX, kMotionX, 1, 1, 100, 1000, 0, 0, 0x0100);
  addFloatMotion(g_motionY, kMotionY, 1, 1, 200, 1000, 0, 0, 0x0100);
  addFloatMotion(g_motionW, kMotionW, 100, 1, 300, 1000, 0, 0, 0x0100);
  addFloatMotion(g_motionH, kMotionH, 100, 1, 50, 1000, 0, 0, 0x0100);
  addFloatMotion(g_motionRX, kMotionRX, 1, 1, 90, 1000, 0, 0, 0x0100);
  addFloatMotion(g_motionRY, kMotionRY, 1, 1, 180, 1000, 0, 0, 0x0100);
  addFloatMotion(g_motionRZ, kMotionRZ, 1, 1, 360, 1000, 0, 0, 0x0100);
  addIntMotion(g_motionA, kIntA, 1, 255, 0, 1000, 0, 0, 0x0100);
  addIntMotion(g_motionA, kIntA, 2, 100, 0, 1000, 0, 0, 0x0100);
  addFloatMotion(g_motionRZ, kMotionRZ, 1, 70, 90, 1000, 0, 0, 0x0100);
  frameAt(500);
  for (Sprite* s : g_sprites[1]) {
    EXPECT_FLOAT_EQ(s->x, 50.0f);
    EXPECT_FLOAT_EQ(s->y, 100.0f);
    EXPECT_FLOAT_EQ(s->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(s->scaleY, 0.75f);
    EXPECT_FLOAT_EQ(s->rotX, 45.0f);
    EXPECT_FLOAT_EQ(s->rotY, 90.0f);
    EXPECT_FLOAT_EQ(s->rotZ, 180.0f);
    EXPECT_EQ(s->alpha, 127);
    EXPECT_EQ(s->vertices[0][0].color, 0x7FFFFFFFu);
  }
  for (Sprite* s : g_sprites[2]) {
    EXPECT_EQ(s->alpha, 50);
    EXPECT_EQ(s->x, 0.0f);
    EXPECT_EQ(s->rotZ, 0.0f);
  }
  for (Sprite* s : g_sprites[70]) {
    EXPECT_FLOAT_EQ(s->rotZ, 45.0f);
    EXPECT_EQ(s->x, 0.0f);
    EXPECT_EQ(s->alpha, 0);
  }
}

// Records x at the end of each motion (0 -> 100, 100 -> 0) of a looping chain.
TEST_F(MotionTest, SwitchPlaceholderSteppedInItsFirstMillisecondDoesNotFlipThePair) {
  const int shaders = g_pixelShaderVersion;
  g_pixelShaderVersion = 2;
  show(1);
  const int front = g_spriteSlots[1].frontIndex;
  addIntMotion(g_motionS, kIntS, 1, 256, 1, 1, 0, 0, 0x110);
  frameAt(0);
  EXPECT_EQ(g_spriteSlots[1].switching, 0);
  frameAt(5);
  EXPECT_EQ(g_spriteSlots[1].frontIndex, front);
  EXPECT_EQ(g_spriteSlots[1].runningMotions, 0u);
  g_pixelShaderVersion = shaders;
}

TEST_F(MotionTest, RepeatCountPlaysTheChainThatManyTimes) {
  show(1);
  frontSprite(1)->x = backSprite(1)->x = 0.0f;
  addFloatMotion(g_motionX, kMotionX, 1, 1, 100, 100, 0, 0, 0x0300);
  addFloatMotion(g_motionX, kMotionX, 1, 1, 0, 100, 0, 0, 0x0301);
  int ends = 0;
  uint32_t t = 0;
  while (g_spriteSlots[1].runningMotions && t < 5000) {
    const Motion* before = currentMotion(kMotionX, 1);
    t += 100;
    frameAt(t);
    if (currentMotion(kMotionX, 1) != before) ++ends;
  }
  EXPECT_EQ(ends, 6);
  EXPECT_EQ(t, 600u);
  EXPECT_EQ(x(1), 0.0f);
}

TEST_F(MotionTest, EndlessChainSurvivesFiniteFinishButNotTheFullOne) {
  show(1);
  show(2);
  for (int n : {1, 2}) {
    addFloatMotion(g_motionX, kMotionX, 1, n, 100, 100, 0, 0, 0x0000);
    addFloatMotion(g_motionX, kMotionX, 1, n, 40, 100, 0, 0, 0x0001);
  }
  addIntMotion(g_motionA, kIntA, 1, 10, 0, 100, 0, 0, 0x0100);
  for (uint32_t t = 100; t <= 2000; t += 100) frameAt(t);
  EXPECT_TRUE(g_spriteSlots[1].runningMotions & 1u);
  finishFiniteMotions(1);
  EXPECT_EQ(g_spriteSlots[1].runningMotions, 1u);  // X still loops; A was finite
  frameAt(2050);
  EXPECT_NE(x(1), 40.0f);
  finishSpriteMotions(2);
  EXPECT_EQ(x(2), 40.0f);
  EXPECT_EQ(g_spriteSlots[2].runningMotions, 0u);
  EXPECT_FALSE(g_motionX.contains(2));
}

TEST_F(MotionTest, OffsetBeyondTheDurationCarriesIntoTheNextMotion) {
  show(1);
  frontSprite(1)->x = backSprite(1)->x = 0.0f;
  addFloatMotion(g_motionX, kMotionX, 1, 1, 100, 1000, 1500, 0, 0x0100);
  addFloatMotion(g_motionX, kMotionX, 1, 1, 1100, 1000, 0, 0, 0x0101);
  frameAt(1);
  EXPECT_EQ(x(1), 100.0f);
  frameAt(1);  // the next motion is 500 ms into its own time already
  EXPECT_EQ(x(1), 600.0f);
}

TEST_F(MotionTest, OneShotEndlessChainPlaysOnce) {
  show(1);
  addFloatMotion(g_motionX, kMotionX, 1, 1, 50, 100, 0, 0, 0x0010);
  frameAt(100);
  EXPECT_EQ(x(1), 50.0f);
  EXPECT_EQ(currentMotion(kMotionX, 1), nullptr);
  EXPECT_TRUE(chainOf(g_motionX, 1).empty());
  frameAt(150);
  EXPECT_FALSE(g_motionX.contains(1));
  EXPECT_EQ(g_spriteSlots[1].runningMotions, 0u);
  // A running bit without a current motion counts as finished.
  addFloatMotion(g_motionX, kMotionX, 1, 1, 70, 100, 0, 0, 0x0010);
  frameAt(300);
  ASSERT_TRUE(g_spriteSlots[1].runningMotions & 1u);
  finishFiniteMotions(1);
  EXPECT_EQ(g_spriteSlots[1].runningMotions, 0u);
}

TEST_F(MotionTest, ColourChannelsAreNotClampedAndStartAheadHolds) {
  show(1);
  frontSprite(1)->color = backSprite(1)->color = 0x0000F0;
  addIntMotion(g_motionC, kIntC, 1, 0x0000FF, 0, 1000, 0, 9, 0x0100);
  frameAt(700);  // out-back overshoots: blue passes 255 and spills into green
  const uint32_t c = static_cast<uint32_t>(frontSprite(1)->color);
  EXPECT_EQ(c & 0xFF000000u, 0xFF000000u);
  EXPECT_NE(c & 0x00FF00u, 0u);
  // A motion whose start lies ahead holds its start value (no backwards extrapolation).
  frontSprite(1)->alpha = backSprite(1)->alpha = 0;
  addIntMotion(g_motionA, kIntA, 1, 255, 0, 1000, -500, 0, 0x0100);
  frameAt(800);
  EXPECT_EQ(alpha(1), 0);
  frameAt(1700);  // queued at 700, starting 500 ms later
  EXPECT_EQ(alpha(1), 127);
}

TEST_F(MotionTest, CellsChangeAtMotionEndsAndNotUnderEffectSkip) {
  ASSERT_TRUE(load(1, 16, 16, 0x01));  // two cells
  commitSprite(1, g_spriteSlots[1]);
  std::snprintf(g_spriteSlots[1].sourceName, 8, "c");
  addIntMotion(g_motionL, kIntL, 1, 1, 0, 100, 0, 0, 0x0100);
  frameAt(99);
  EXPECT_EQ(frontSprite(1)->cell, 0);
  frameAt(100);
  EXPECT_EQ(frontSprite(1)->cell, 1);
  g_effectSkip = 1;
  addIntMotion(g_motionL, kIntL, 1, 0, 0, 100, 0, 0, 0x0100);
  frameAt(300);
  EXPECT_EQ(frontSprite(1)->cell, 1);
  EXPECT_EQ(g_spriteSlots[1].runningMotions, 0u);  // the chain still advanced
}

TEST_F(MotionTest, NothingMovesWhileTheSystemIsInactive) {
  show(1);
  frontSprite(1)->x = backSprite(1)->x = 0.0f;
  addFloatMotion(g_motionX, kMotionX, 1, 1, 100, 100, 0, 0, 0x0100);
  g_quakeFuncX = stepQuakeXBump;
  g_quakeAmpX = 10;
  g_quakePeriodX = 100;
  g_quakeStartX = 10000;
  g_quakeCountX = 1;
  g_quakeOffsetX = 0.0f;
  g_systemActive = 1;
  frameAt(50);
  EXPECT_EQ(x(1), 0.0f);
  EXPECT_EQ(g_quakeOffsetX, 0.0f);
  g_systemActive = 3;
  frameAt(50);
  EXPECT_EQ(x(1), 50.0f);
  EXPECT_EQ(g_quakeOffsetX, 10.0f);
  g_quakeFuncX = nullptr;
  g_quakeAmpX = 0;
  g_quakeOffsetX = 0.0f;
}

TEST_F(MotionTest, AddModes) {
  show(1);
  frontSprite(1)->x = backSprite(1)->x = 100.0f;
  // Mode 0 on an empty chain starts from the current value.
  addFloatMotion(g_motionX, kMotionX, 1, 1, 300, 1000, 0, 0, 0x0100);
  EXPECT_EQ(chainOf(g_motionX, 1).back().startValue, 100);
  // Mode 0 on a chain: the sprite jumps to its last end; the new motion starts there.
  addFloatMotion(g_motionX, kMotionX, 1, 1, 500, 1000, 0, 0, 0x0100);
  EXPECT_EQ(x(1), 300.0f);
  EXPECT_EQ(backSprite(1)->x, 300.0f);
  ASSERT_EQ(chainOf(g_motionX, 1).size(), 1u);
  EXPECT_EQ(chainOf(g_motionX, 1).front().startValue, 300);
  EXPECT_EQ(currentMotion(kMotionX, 1), &chainOf(g_motionX, 1).front());
  // Mode 2: from the back object's current value.
  frameAt(500);
  EXPECT_EQ(x(1), 400.0f);
  addFloatMotion(g_motionX, kMotionX, 1, 1, 0, 1000, 0, 0, 0x0102);
  EXPECT_EQ(chainOf(g_motionX, 1).front().startValue, 400);
  // Mode 1 appends after the last end value.
  addFloatMotion(g_motionX, kMotionX, 1, 1, 50, 1000, 0, 0, 0x0101);
  ASSERT_EQ(chainOf(g_motionX, 1).size(), 2u);
  EXPECT_EQ(chainOf(g_motionX, 1).back().startValue, 0);
  // W mode 2 with divisor 100 from a scale of 1.0: 100 to 150 percent.
  addFloatMotion(g_motionW, kMotionW, 100, 1, 150, 1000, 0, 0, 0x0102);
  EXPECT_EQ(chainOf(g_motionW, 1).front().startValue, 100);
  // Append flags on an empty chain are refused; 0x0101 passes.
  addFloatMotion(g_motionY, kMotionY, 1, 1, 10, 100, 0, 0, 1);
  EXPECT_FALSE(g_spriteSlots[1].runningMotions & 2u);
  EXPECT_FALSE(g_motionY.contains(1));
  EXPECT_NE(report().find(std::string("1") + kMsgBadAddFlags), std::string::npos);
  addFloatMotion(g_motionY, kMotionY, 1, 1, 10, 100, 0, 0, 0x0101);
  EXPECT_TRUE(g_spriteSlots[1].runningMotions & 2u);
  // Errors: number and missing object.
  addFloatMotion(g_motionX, kMotionX, 1, 1000, 10, 100, 0, 0, 0);
  addFloatMotion(g_motionX, kMotionX, 1, 5, 10, 100, 0, 0, 0);
  EXPECT_NE(report().find(std::string("5") + kMsgSpriteNotLoaded), std::string::npos);
  EXPECT_FALSE(g_motionX.contains(5));
}

TEST_F(MotionTest, AppendAfterTheLoopPlaysTheRestOnceThenTheNewMotion) {
  show(1);
  addFloatMotion(g_motionX, kMotionX, 1, 1, 100, 100, 0, 0, 0x0000);
  addFloatMotion(g_motionX, kMotionX, 1, 1, 200, 100, 0, 0, 0x0001);
  frameAt(100);  // the second motion plays now
  addFloatMotion(g_motionX, kMotionX, 1, 1, 900, 100, 0, 0, 0x0103);
  const auto& chain = chainOf(g_motionX, 1);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain.front().endValue, 200);
  EXPECT_EQ(chain.front().motionBits, kMotionOneShot);
  frameAt(200);
  EXPECT_EQ(x(1), 200.0f);
  EXPECT_EQ(chainOf(g_motionX, 1).size(), 1u);
  frameAt(300);
  EXPECT_EQ(x(1), 900.0f);
  EXPECT_EQ(g_spriteSlots[1].runningMotions, 0u);
}

TEST_F(MotionTest, JumpModeFinishesFiniteMotionsAtOnce) {
  show(1);
  g_jumpMode = 1;
  addFloatMotion(g_motionX, kMotionX, 1, 1, 300, 1000, 0, 0, 0x0100);
  EXPECT_EQ(x(1), 300.0f);
  EXPECT_FALSE(g_motionX.contains(1));
  addIntMotion(g_motionA, kIntA, 1, 40, 0, 1000, 0, 0, 0x0100);
  EXPECT_EQ(alpha(1), 40);
  addFloatMotion(g_motionY, kMotionY, 1, 1, 300, 1000, 0, 0, 0x0000);  // endless: queued
  EXPECT_TRUE(g_motionY.contains(1));
  // Append flags on an empty chain act as from-current while jumping.
  addFloatMotion(g_motionW, kMotionW, 100, 1, 200, 1000, 0, 0, 1);
  EXPECT_TRUE(g_motionW.contains(1));
  // 0x0120 on a group sprite deletes it and its members at the next commit.
  show(10);
  show(11);
  g_spriteSlots[10].faceOrKind[0] = static_cast<char>(kSourceGroup);
  g_spriteGroups[10][11] = 0;
  addFloatMotion(g_motionX, kMotionX, 1, 10, 5, 100, 0, 0, 0x0120);
  EXPECT_TRUE(g_spriteSlots[10].pending & kPendingDelete);
  EXPECT_TRUE(g_spriteSlots[11].pending & kPendingDelete);
  EXPECT_EQ(g_spriteSlots[11].deleteAfterMotion, 2);
  g_jumpMode = 0;
  commitFrame();
  EXPECT_EQ(g_sprites[10][0], nullptr);
  EXPECT_EQ(g_sprites[11][0], nullptr);
}

TEST_F(MotionTest, DeleteBitDeletesTheSpriteWhenTheChainEnds) {
  show(1);
  addIntMotion(g_motionA, kIntA, 1, 0, 0, 100, 0, 0, 0x0120);
  EXPECT_EQ(g_spriteSlots[1].deleteAfterMotion, 2);
  frameAt(100);
  EXPECT_TRUE(g_spriteSlots[1].pending & kPendingDelete);
  commitFrame();
  EXPECT_EQ(g_sprites[1][0], nullptr);
  EXPECT_TRUE(g_motionA.empty());
}

// The step reads the playing motion from a dense copy of its tween in the map: each way the
// playing motion changes must reach the copy, also when the new motion takes the old one's
// memory. Sprite 1's X goes 0 -> 100 over 1000 ms (linear); at 500 ms, after a frame, the
// case changes it, then its frames run and the last one is checked.
TEST_F(MotionTest, ThePlayingTweenFollowsItsMotionThroughEveryChange) {
  struct Case {
    const char* name;
    uint32_t flags;  // of the first motion
    void (*change)();
    std::vector<uint32_t> frames;
    float want;
  };
  const Case cases[] = {
      // From the replaced motion's end, 100 -> 300 from 500 ms.
      {"replaced", 0x0100, [] { addFloatMotion(g_motionX, kMotionX, 1, 1, 300, 1000, 0, 0, 0x0100); }, {1000}, 200.0f},
      // The appended motion takes over at 1000 ms.
      {"appended", 0x0100, [] { addFloatMotion(g_motionX, kMotionX, 1, 1, 300, 1000, 0, 0, 0x0101); },
       {1000, 1500}, 200.0f},
      // An endless one-motion chain restarts the same motion at its end, seen at 1250 ms.
      {"looped", 0x0000, [] {}, {1250, 1500}, 25.0f},
      // Deleted and made again at its number, with a new motion 0 -> 40 from 500 ms.
      {"made again", 0x0100,
       [] {
         g_spriteSlots[1].pending = kPendingDelete;
         commitFrame();
         show(1);
         frontSprite(1)->x = backSprite(1)->x = 0.0f;
         addFloatMotion(g_motionX, kMotionX, 1, 1, 40, 1000, 0, 0, 0x0100);
       },
       {1000}, 20.0f},
  };
  for (const Case& c : cases) {
    clockSetTestTime(10000);
    show(1);
    frontSprite(1)->x = backSprite(1)->x = 0.0f;
    addFloatMotion(g_motionX, kMotionX, 1, 1, 100, 1000, 0, 0, c.flags);
    frameAt(500);
    EXPECT_EQ(x(1), 50.0f) << c.name;
    c.change();
    for (uint32_t at : c.frames) frameAt(at);
    EXPECT_EQ(x(1), c.want) << c.name;
    EXPECT_EQ(backSprite(1)->x, c.want) << c.name;
    clearSpriteTables();
  }
}

// A motion that deletes its sprite at its end, in the same frame as other sprites move: the
// others are written in that frame and play on after the deletion.
TEST_F(MotionTest, ASpriteDeletedByItsMotionLeavesTheOthersMoving) {
  for (int n : {1, 2, 3}) {
    show(n);
    frontSprite(n)->x = backSprite(n)->x = 0.0f;
  }
  addIntMotion(g_motionA, kIntA, 2, 0, 0, 100, 0, 0, 0x0120);
  addFloatMotion(g_motionX, kMotionX, 1, 2, 100, 1000, 0, 0, 0x0100);
  for (int n : {1, 3}) addFloatMotion(g_motionX, kMotionX, 1, n, 100, 1000, 0, 0, 0x0100);
  frameAt(100);
  EXPECT_TRUE(g_spriteSlots[2].pending & kPendingDelete);
  for (int n : {1, 2, 3}) EXPECT_EQ(x(n), 10.0f) << n;
  commitFrame();
  EXPECT_EQ(g_sprites[2][0], nullptr);
  EXPECT_FALSE(g_motionX.contains(2));
  frameAt(200);
  for (int n : {1, 3}) EXPECT_EQ(x(n), 20.0f) << n;
}

// Each chain of a sprite whose object or source is gone is dropped with its running bit
// and reported once; the other sprites' chains play on, and an empty chain goes silently.
TEST_F(MotionTest, ChainsOfASpriteThatLostItsImageAreDroppedOncePerProperty) {
  for (int n : {1, 2, 3, 4}) {
    show(n);
    frontSprite(n)->x = backSprite(n)->x = 0.0f;
    frontSprite(n)->alpha = backSprite(n)->alpha = 0;
    addFloatMotion(g_motionX, kMotionX, 1, n, 100, 1000, 0, 0, 0x0100);
    addIntMotion(g_motionA, kIntA, n, 255, 0, 1000, 0, 0, 0x0100);
  }
  destroySprite(&g_sprites[2][0]);     // imList1
  g_spriteSlots[3].sourceName[0] = 0;  // imList2
  g_motionY[4];                        // an entry with an empty chain
  g_spriteSlots[4].runningMotions |= 1u << kMotionY;
  frameAt(500);
  for (int n : {2, 3}) {
    EXPECT_EQ(g_spriteSlots[n].runningMotions, 0u) << n;
    EXPECT_FALSE(g_motionX.contains(n)) << n;
    EXPECT_FALSE(g_motionA.contains(n)) << n;
  }
  const std::string text = report();
  const auto count = [&text](const std::string& what) {
    size_t found = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
    return found;
  };
  EXPECT_EQ(count(std::string("2") + kMsgSpriteNotLoadedList1), 2u);
  EXPECT_EQ(count(std::string("3") + kMsgSpriteNotLoadedList2), 2u);
  EXPECT_EQ(count(kMsgSpriteNotLoadedList1) + count(kMsgSpriteNotLoadedList2), 4u);
  EXPECT_FALSE(g_motionY.contains(4));
  EXPECT_EQ(g_spriteSlots[4].runningMotions, (1u << kMotionX) | (1u << kMotionA));
  for (int n : {1, 4}) {
    EXPECT_EQ(x(n), 50.0f) << n;
    EXPECT_EQ(alpha(n), 127) << n;
  }
}

TEST(QuakeWave, SegmentsAndEnds) {
  struct Case {
    bool swing;
    uint32_t a;
    float offset;
  };
  // Period 10, amplitude 100, easing 0, endless.
  const Case cases[] = {
      {false, 2, 40.0f}, {false, 5, 100.0f}, {false, 7, 60.0f},  {true, 2, 100.0f}, {true, 1, 50.0f},
      {true, 5, -50.0f}, {true, 7, -50.0f},  {true, 8, 0.0f},    {true, 9, 0.0f},
  };
  for (const Case& c : cases) {
    uint32_t start = 1000, now = 1000 + c.a;
    float offset = -1.0f;
    int32_t amplitude = 100, count = 0;
    const int ended = (c.swing ? quakeWaveSwing : quakeWaveBump)(&now, &start, 10, &offset, &amplitude, 0, &count);
    EXPECT_EQ(ended, 0);
    EXPECT_FLOAT_EQ(offset, c.offset) << (c.swing ? "swing" : "bump") << " a " << c.a;
  }
  // An odd period gives the bump a last millisecond at rest.
  {
    uint32_t start = 0, now = 10;
    float offset = 5.0f;
    int32_t amplitude = 100, count = 0;
    quakeWaveBump(&now, &start, 11, &offset, &amplitude, 0, &count);
    EXPECT_EQ(offset, 0.0f);
  }
  // The last period's fall back to rest eases in-out: in-quad (-2) becomes in-out-quad (12).
  {
    uint32_t start = 0, now = 38;
    float last = 0, earlier = 0;
    int32_t amplitude = 100, count = 1;
    quakeWaveSwing(&now, &start, 40, &last, &amplitude, -2, &count);
    count = 2;
    quakeWaveSwing(&now, &start, 40, &earlier, &amplitude, -2, &count);
    EXPECT_FLOAT_EQ(last, tweenFloat(-100, 2, 10, 12));
    EXPECT_FLOAT_EQ(earlier, tweenFloat(-100, 2, 10, -2));
  }
  // Count 1 ends after one period; a delayed start leaves the offset alone.
  {
    uint32_t start = 0, now = 10;
    float offset = 5.0f;
    int32_t amplitude = 100, count = 1;
    EXPECT_EQ(quakeWaveBump(&now, &start, 10, &offset, &amplitude, 0, &count), 1);
    EXPECT_EQ(amplitude, 0);
    EXPECT_EQ(offset, 0.0f);
    now = 5;
    start = 20;
    offset = 7.0f;
    EXPECT_EQ(quakeWaveSwing(&now, &start, 10, &offset, &amplitude, 0, &count), 0);
    EXPECT_EQ(offset, 7.0f);
  }
  // A period too short to cut into halves or quarters (from a save) ends at once.
  for (uint32_t period : {1u, 3u}) {
    uint32_t start = 0, now = 0;
    float offset = 5.0f;
    int32_t amplitude = 100, count = 0;
    EXPECT_EQ((period == 1 ? quakeWaveBump : quakeWaveSwing)(&now, &start, period, &offset, &amplitude, 0, &count),
              1);
    EXPECT_EQ(amplitude, 0);
  }
}

TEST(QuakeWave, SwingOfTheSmallestAmplitudeTurnsBackWrapping) {
  // A saved amplitude of INT32_MIN has no negative: the way back uses it as it is.
  for (uint32_t a : {5u, 7u}) {
    uint32_t start = 1000, now = 1000 + a;
    float offset = 0.0f;
    int32_t amplitude = INT32_MIN, count = 0;
    EXPECT_EQ(quakeWaveSwing(&now, &start, 10, &offset, &amplitude, 0, &count), 0);
    EXPECT_FLOAT_EQ(offset, -1073741824.0f);  // half of INT32_MIN, a quarter's millisecond in
  }
}

TEST(QuakeWave, ScreenStepClearsItsFunctionAtTheEnd) {
  g_quakeFuncY = stepQuakeYSwing;
  g_quakeStartY = 0;
  g_quakePeriodY = 10;
  g_quakeAmpY = 8;
  g_quakeCountY = 1;
  g_quakeEaseY = 0;
  uint32_t now = 10;
  EXPECT_EQ(g_quakeFuncY(&now), 1);
  EXPECT_EQ(g_quakeFuncY, nullptr);
  EXPECT_EQ(g_quakeOffsetY, 0.0f);
}

TEST(ScreenTween, StepsAndEnds) {
  uint32_t start = 100, now = 50;
  int32_t duration = 200, from = 10, change = 100, easing = 0;
  float value = -1.0f;
  stepScreenTween(&now, &start, &duration, &value, &from, &change, &easing);
  EXPECT_EQ(value, 10.0f);
  now = 200;
  stepScreenTween(&now, &start, &duration, &value, &from, &change, &easing);
  EXPECT_EQ(value, 60.0f);
  now = 300;
  stepScreenTween(&now, &start, &duration, &value, &from, &change, &easing);
  EXPECT_EQ(value, 110.0f);
  EXPECT_EQ(change, 0);
}

}  // namespace
