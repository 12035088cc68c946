// The sprite property, query, order, effect and screen commands through their own-script
// entries, on the recording fake of the gpu layer with the test clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/commands/sprite_command_messages.h"
#include "graphics/motion/motion.h"
#include "graphics/motion/motion_messages.h"
#include "graphics/sprites/sprite_messages.h"
#include "graphics/transitions/fade_mosaic.h"
#include "images/image_cache.h"
#include "platform/clock.h"
#include "script/command_fixture.h"
#include "sprite_fixture.h"

namespace {

// Fixture for running sprite and screen commands against the sprite tables that SpriteTest
// provides. The clock is held at test time 10000, so every motion timing in these tests is exact.
class SpriteCommandTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    // Test time starts at 10000. A motion of length 1000 added now therefore ends at 11000, and
    // the tests set 10250, 10500, 10750 or 11000 to read quarter, middle and end points.
    clockUseTestTime(true, 10000);
    resetScreenState();
    // Every query target starts at -99999, the same value intVar returns for an undeclared name. A
    // query that writes nothing then reads as -99999 instead of a plausible zero.
    for (const char* name : {"r", "a", "w", "h", "x", "y", "l", "iw", "ih", "o"}) *declareIntVariable(name) = -99999;
    // String targets start as "?" so that a query writing an empty string can be told apart from
    // one that writes nothing.
    for (const char* name : {"m", "n"}) *declareStringVariable(name) = "?";
  }
  void TearDown() override {
    // The screen globals outlive the test, so they are reset here as well as in SetUp.
    resetScreenState();
    clearScriptVariables();
    clockUseTestTime(false);
    SpriteTest::TearDown();
  }
  // Puts both entries (0 and 1) of the double-buffered screen rect back to 0, 0, 100, 100 and
  // clears tweens, quakes and motion blur. The stage draw returns to the plain one, so no test
  // starts with another test's screen animation.
  static void resetScreenState() {
    for (int i = 0; i < 2; ++i) {
      g_screenX[i] = g_screenY[i] = 0.0f;
      g_screenW[i] = g_screenH[i] = 100.0f;
    }
    g_screenBuf = 0;
    g_screenTweenDeltaX = g_screenTweenDeltaY = g_screenTweenDeltaW = g_screenTweenDeltaH = 0;
    g_screenTweenStartX = g_screenTweenStartY = 0;
    g_screenTweenStartW = g_screenTweenStartH = 100;
    g_quakeFuncX = g_quakeFuncY = nullptr;
    g_quakeAmpX = g_quakeAmpY = 0;
    g_quakeOffsetX = g_quakeOffsetY = 0.0f;
    g_quakeTargets = 0;
    transitionDraw[0] = drawStagePlain;
    g_motionBlurAlpha = 0;
  }
  // A shown w x h sprite (committed), nothing pending.
  static void show(int n, int w = 16, int h = 16, int layout = 0) {
    // The sprite is committed so that its front and back objects agree. Its pending bits are then
    // cleared, so each test can check whether a command sets them.
    ASSERT_TRUE(load(n, w, h, layout));
    commitSprite(n, g_spriteSlots[n]);
    g_spriteSlots[n].pending = 0;
  }
  static int intVar(const char* name) {
    auto it = g_intVariables.find(name);
    // A name never declared reads as the same sentinel that SetUp stores, so missing and unwritten
    // look alike.
    return it == g_intVariables.end() ? -99999 : it->second;
  }
  // The order map of a group, front first (descending keys).
  static std::vector<int> drawOrder(int group = 0) {
    std::vector<int> out;
    // The second member of each entry is the sprite number. The map's own key order gives the
    // sequence, which the order test shows runs from the largest key to the smallest.
    for (const auto& entry : g_spriteOrder[group]) out.push_back(entry.second);
    return out;
  }
  // A substring search of the accumulated report, so one call can check both a sprite number and a
  // message constant.
  bool reported(const std::string& text) const { return report().find(text) != std::string::npos; }
};

// ---- Property commands ----

TEST_F(SpriteCommandTest, PropertyCommandsWriteTheBackObjectAndMarkTheSlot) {
  // Each case folds one or more fields into a single float. For example, sp_xy 3, 4 gives 3 * 10 +
  // 4 = 34, and sp_wh 200, 25 gives scales 2.0 and 0.25, so 20.25. Sizes are percentages (150
  // gives scaleX 1.5), sp_rz stores the negated angle, and sp_a 300 keeps the low byte 44 in both
  // alpha and the vertex colour's top byte (44 * 1000 + 44).
  struct Case {
    const char* command;
    const char* args;
    std::function<float(const Sprite*)> field;
    float want;
    bool transform;
  } cases[] = {
      {"sp_x", "1, 123.5", [](const Sprite* s) { return s->x; }, 123.5f, true},
      {"sp_y", "1, -7", [](const Sprite* s) { return s->y; }, -7.0f, true},
      {"sp_xy", "1, 3, 4", [](const Sprite* s) { return s->x * 10 + s->y; }, 34.0f, true},
      {"sp_w", "1, 150", [](const Sprite* s) { return s->scaleX; }, 1.5f, true},
      {"sp_h", "1, 50", [](const Sprite* s) { return s->scaleY; }, 0.5f, true},
      {"sp_wh", "1, 200, 25", [](const Sprite* s) { return s->scaleX * 10 + s->scaleY; }, 20.25f, true},
      {"sp_rx", "1, 10", [](const Sprite* s) { return s->rotX; }, 10.0f, true},
      {"sp_ry", "1, 20", [](const Sprite* s) { return s->rotY; }, 20.0f, true},
      {"sp_rz", "1, 30", [](const Sprite* s) { return s->rotZ; }, -30.0f, true},
      {"sp_rxyz", "1, 1, 2, 3", [](const Sprite* s) { return s->rotX * 100 + s->rotY * 10 + s->rotZ; }, 117.0f, true},
      {"sp_a", "1, 300", [](const Sprite* s) { return float(s->alpha * 1000 + (s->vertices[0][0].color >> 24)); },
       44044.0f, false},
      {"sp_c", "1, 2, 0x123456", [](const Sprite* s) { return float(s->shaderIndex) * 1e7f + float(s->color); },
       2e7f + 0x123456, false},
      {"sp_b", "1, 9", [](const Sprite* s) { return float(s->blendMode); }, 9.0f, false},
      {"sp_cxy", "1, 0, 2", [](const Sprite* s) { return float(s->anchorX * 10 + s->anchorY); }, 2.0f, false},
  };
  // Each case gets a freshly shown sprite, and clearSpriteTables at the end of the loop body
  // removes it again.
  for (const Case& c : cases) {
    show(1);
    const Sprite* front = frontSprite(1);
    // A copy of the front object, used to prove the command leaves it alone until the commit.
    const Sprite before = *front;
    // Cleared first so that the check below sees the command setting the flag, not the load.
    backSprite(1)->transformDirty = 0;
    runCommand(c.command, c.args);
    EXPECT_FLOAT_EQ(c.field(backSprite(1)), c.want) << c.command;
    EXPECT_EQ(g_spriteSlots[1].pending, kPendingState) << c.command;
    if (c.transform) {
      EXPECT_EQ(backSprite(1)->transformDirty, 1) << c.command;
    }
    EXPECT_EQ(front->x, before.x) << c.command << ": the front waits for the commit";
    EXPECT_EQ(front->alpha, before.alpha) << c.command;
    // The commit carries the back object's value over to the front, which the next check reads.
    commitSprite(1, g_spriteSlots[1]);
    EXPECT_FLOAT_EQ(c.field(frontSprite(1)), c.want) << c.command << " after the commit";
    clearSpriteTables();
  }
}

// While an image switch is pending, commands write the front object as well as the back one. The
// state bit is added beside the switch bit, not in place of it.
TEST_F(SpriteCommandTest, DuringAnImageSwitchTheFrontIsWrittenToo) {
  show(1);
  g_spriteSlots[1].pending = kPendingSwitch;
  runCommand("sp_xy", "1, 11, 12");
  runCommand("sp_a", "1, 128");
  EXPECT_EQ(frontSprite(1)->x, 11.0f);
  EXPECT_EQ(frontSprite(1)->y, 12.0f);
  EXPECT_EQ(frontSprite(1)->alpha, 128);
  EXPECT_EQ(frontSprite(1)->vertices[0][0].color >> 24, 128u);
  EXPECT_EQ(g_spriteSlots[1].pending, kPendingSwitch | kPendingState);
}

// A command on a property with a queued motion replaces that motion's end value. sp_x 40.9 stores
// an end of 40 in the motion but shows 40.9 on the back object at once.
TEST_F(SpriteCommandTest, ACommandRetargetsTheQueuedMotionOfItsProperty) {
  show(1);
  addFloatMotion(g_motionX, kMotionX, 1, 1, 100, 1000, 0, 0, 0x0100);
  addFloatMotion(g_motionW, kMotionW, 100, 1, 150, 1000, 0, 0, 0x0100);
  addIntMotion(g_motionA, kIntA, 1, 0, 0, 1000, 0, 0, 0x0100);
  runCommand("sp_x", "1, 40.9");
  runCommand("sp_w", "1, 80");
  runCommand("sp_a", "1, 200");
  EXPECT_EQ(g_motionX[1].back().endValue, 40);
  EXPECT_EQ(g_motionW[1].back().endValue, 80);
  EXPECT_EQ(g_motionA[1].back().endValue, 200);
  EXPECT_EQ(backSprite(1)->x, 40.9f);  // shown at once, until the next step moves it on
  // An empty chain is dropped with its running bit.
  g_motionY[1];
  g_spriteSlots[1].runningMotions |= 1u << kMotionY;
  runCommand("sp_y", "1, 5");
  EXPECT_FALSE(g_motionY.contains(1));
  EXPECT_FALSE(g_spriteSlots[1].runningMotions & (1u << kMotionY));
}

// The retargeted motion is the playing one: the next steps head for the new end.
TEST_F(SpriteCommandTest, ARetargetedPlayingMotionHeadsForItsNewEnd) {
  // x starts at 0 and alpha at 0. After retargeting, halfway through (10500) x reads 150, the
  // middle of 0 and the new end 300, and alpha reads 100, the middle of 0 and 200. At 11000 both
  // reach the new ends exactly.
  show(1);
  std::strcpy(g_spriteSlots[1].sourceName, "s1");
  frontSprite(1)->x = backSprite(1)->x = 0.0f;
  frontSprite(1)->alpha = backSprite(1)->alpha = 0;
  addFloatMotion(g_motionX, kMotionX, 1, 1, 100, 1000, 0, 0, 0x0100);
  addIntMotion(g_motionA, kIntA, 1, 100, 0, 1000, 0, 0, 0x0100);
  runCommand("sp_x", "1, 300");
  runCommand("sp_a", "1, 200");
  clockSetTestTime(10500);
  updateMotions();
  EXPECT_EQ(frontSprite(1)->x, 150.0f);
  EXPECT_EQ(frontSprite(1)->alpha, 100);
  clockSetTestTime(11000);
  updateMotions();
  EXPECT_EQ(frontSprite(1)->x, 300.0f);
  EXPECT_EQ(frontSprite(1)->alpha, 200);
}

// Setting a value equal to the current one marks nothing. For sprite 1, with a single cell, cell 3
// is not taken either. Sprite 2's layout 0x31 gives 4 x 2 cells, so its cell 5 is stored and marks
// the slot.
TEST_F(SpriteCommandTest, CommandsThatChangeNothingLeaveTheSlotAlone) {
  show(1);  // single cell, shader 0, colour 0, blend 1
  show(2, 64, 32, 0x31);
  const int shader = frontSprite(1)->shaderIndex, color = frontSprite(1)->color;
  const int blend = frontSprite(1)->blendMode;
  runCommand("sp_l", "1, 3");
  runCommand("sp_c", "1, " + std::to_string(shader) + ", " + std::to_string(color));
  runCommand("sp_b", "1, " + std::to_string(blend));
  EXPECT_EQ(g_spriteSlots[1].pending, 0u);
  EXPECT_EQ(backSprite(1)->cell, 0);
  runCommand("sp_l", "2, 5");
  EXPECT_EQ(backSprite(2)->cell, 5);
  EXPECT_EQ(g_spriteSlots[2].pending, kPendingState);
}

// Numbers from 5 to 11 are valid but not loaded, while 1000, 1200, 5000 and -1 are out of range.
// For sp_g the reported number is the group argument (9, 1000), not sprite 1.
TEST_F(SpriteCommandTest, MissingSpritesAndBadNumbersAreReported) {
  show(1);
  struct Case {
    const char* command;
    const char* args;
    std::string text;
  } cases[] = {
      {"sp_x", "5, 10", std::string("5") + kMsgSpriteNotLoaded},
      {"sp_l", "6, 1", std::string("6") + kMsgSpriteNotLoaded},
      {"sp_qx", "7, 4, 100, 0, 0, 0, 0", std::string("7") + kMsgSpriteNotLoaded},
      {"sp_o", "8, 1", std::string("8") + kMsgSpriteNotLoaded},
      {"sp_g", "1, 9", std::string("9") + kMsgSpriteNotLoaded},
      {"sp_ga", "10, %r", std::string("10") + kMsgSpriteNotLoaded},
      {"sp_mask", "11, 'm.png', 0, 0, 0, 0, 0", std::string("11") + kMsgSpriteNotLoaded},
      {"sp_y", "1000, 10", std::string("1000") + kMsgBadSpriteNumber},
      {"sp_d", "-1", std::string("-1") + kMsgBadSpriteNumber},
      {"sp_neg", "1200, 1", std::string("1200") + kMsgBadSpriteNumber},
      {"sp_g", "1, 1000", std::string("1000") + kMsgBadSpriteNumber},
      {"sp_go", "5000, %r", std::string("5000") + kMsgBadSpriteNumber},
  };
  for (const Case& c : cases) {
    runCommand(c.command, c.args);
    EXPECT_TRUE(reported(c.text)) << c.command << " " << c.args;
  }
  // No failed command leaves a pending bit or a mask name behind.
  EXPECT_EQ(g_spriteSlots[1].pending, 0u);
  EXPECT_EQ(g_spriteSlots[5].pending, 0u);
  EXPECT_EQ(g_spriteSlots[11].maskName[0], 0);
}

// Arguments: sprite, amplitude 8, period, count, 0, wave 1, delay 50. A period of 9 is refused and
// 10 accepted. Normally the delay pushes the start to 10050. While jumping, a finite count (3) is
// refused, and an endless one (0) starts at once at 10000.
TEST_F(SpriteCommandTest, SpriteQuakeStartsOnlyWithAUsablePeriodAndNoFiniteCountWhileJumping) {
  struct Case {
    int jump, period, count;
    bool runs;
    uint32_t start;
  } cases[] = {
      {0, 9, 0, false, 0}, {0, 10, 0, true, 10050}, {1, 100, 3, false, 0}, {1, 100, 0, true, 10000},
  };
  for (const Case& c : cases) {
    show(1);
    g_jumpMode = c.jump;
    runCommand("sp_qx", "1, 8, " + std::to_string(c.period) + ", " + std::to_string(c.count) + ", 0, 1, 50");
    g_jumpMode = 0;
    const SpriteSlot& s = g_spriteSlots[1];
    EXPECT_EQ(s.quakeAmplitudeX != 0, c.runs) << c.period << " " << c.jump;
    EXPECT_EQ(g_spriteQuakes.contains(1), c.runs) << c.period << " " << c.jump;
    if (c.runs) {
      EXPECT_EQ(s.quakeStartX, c.start);
      EXPECT_EQ(s.quakeWaveX, 1);
    }
    clearSpriteTables();
    g_spriteQuakes.clear();
  }
  // Stopping one axis keeps the sprite shaking on the other.
  show(1);
  runCommand("sp_qx", "1, 8, 100, 0, 0, 0, 0");
  runCommand("sp_qy", "1, 8, 100, 0, 0, 0, 0");
  g_spriteSlots[1].quakeOffsetX = 3.0f;
  runCommand("sp_qx", "1, 0, 100, 0, 0, 0, 0");
  EXPECT_EQ(g_spriteSlots[1].quakeOffsetX, 0.0f);
  EXPECT_TRUE(g_spriteQuakes.contains(1));
  runCommand("sp_qy", "1, 0, 100, 0, 0, 0, 0");
  EXPECT_FALSE(g_spriteQuakes.contains(1));
  g_spriteQuakes.clear();
}

// The range arguments are first and last. A reversed range (5, 3) requests nothing. The range -10,
// 3 is clamped to 0..3, so loaded sprites 0 and 3 are marked and 4 is not. The range 998, 5000 is
// clamped to end at 999.
TEST_F(SpriteCommandTest, DeletionRequestsCoverTheClampedRange) {
  for (int n : {0, 3, 4, 5, 998, 999}) show(n);
  runCommand("sp_dx", "5, 3");
  for (int n : {3, 4, 5}) EXPECT_EQ(g_spriteSlots[n].pending, 0u);
  runCommand("sp_dx", "-10, 3");
  EXPECT_EQ(g_spriteSlots[0].pending, kPendingDelete);
  EXPECT_EQ(g_spriteSlots[3].pending, kPendingDelete);
  EXPECT_EQ(g_spriteSlots[4].pending, 0u);
  runCommand("sp_dx", "998, 5000");
  EXPECT_EQ(g_spriteSlots[999].pending, kPendingDelete);
  runCommand("sp_d", "4");
  runCommand("sp_d", "7");  // nothing there: no request, no report
  EXPECT_EQ(g_spriteSlots[4].pending, kPendingDelete);
  EXPECT_EQ(g_spriteSlots[7].pending, 0u);
  EXPECT_FALSE(reported("7"));
}

// ---- Queries ----

TEST_F(SpriteCommandTest, QueriesAnswerWhereAnimatedPropertiesAreGoing) {
  // While a motion runs, a query answers with its end value: alpha 255 although the sprite shows
  // 0, and width 150 percent. The height stays at the unmoved scale of 100 percent.
  show(1, 200, 100);
  backSprite(1)->alpha = frontSprite(1)->alpha = 0;
  addIntMotion(g_motionA, kIntA, 1, 255, 0, 1000, 0, 0, 0x0100);
  addFloatMotion(g_motionW, kMotionW, 100, 1, 150, 1000, 0, 0, 0x0100);
  runCommand("sp_ga", "1, %a");
  runCommand("sp_gwh", "1, %w, %h");
  EXPECT_EQ(intVar("a"), 255);
  EXPECT_EQ(intVar("w"), 150);
  EXPECT_EQ(intVar("h"), 100);
  g_motionA.clear();
  g_motionW.clear();
  g_spriteSlots[1].runningMotions = 0;
  // 300 wraps to 44, as in the property cases.
  runCommand("sp_a", "1, 300");
  frontSprite(1)->scaleX = 0.333f;
  commitSprite(1, g_spriteSlots[1]);
  // Set again after the commit, so only the front object holds 0.333. With no motion and nothing
  // pending, the answer comes from there: 33, the percentage truncated.
  frontSprite(1)->scaleX = 0.333f;
  runCommand("sp_ga", "1, %a");
  runCommand("sp_gwh", "1, %w, %h");
  EXPECT_EQ(intVar("a"), 44);
  EXPECT_EQ(intVar("w"), 33);
}

// The sprite is 200 x 100 at 320, 240. All five cases fit x + (point - anchor) * w / 2 and y +
// (point - anchor) * h / 2. For example, anchor 2 with point 0 gives 320 - 200 = 120 and 240 - 100
// = 140.
TEST_F(SpriteCommandTest, PointQueryFollowsTheAnchorAndARunningMotion) {
  struct Case {
    int anchor;
    const char* point;
    int x, y;
  } cases[] = {
      {1, "1, 1", 320, 240}, {0, "1, 1", 420, 290}, {0, "0, 0", 320, 240}, {1, "2, 2", 420, 290}, {2, "0, 0", 120, 140},
  };
  for (const Case& c : cases) {
    show(1, 200, 100);
    for (Sprite* s : g_sprites[1]) {
      s->x = 320.0f;
      s->y = 240.0f;
      s->anchorX = s->anchorY = c.anchor;
    }
    runCommand("sp_gxy", std::string("1, ") + c.point + ", %x, %y");
    EXPECT_EQ(intVar("x"), c.x) << c.anchor << " " << c.point;
    EXPECT_EQ(intVar("y"), c.y) << c.anchor << " " << c.point;
    clearSpriteTables();
  }
  show(1, 200, 100);
  addFloatMotion(g_motionX, kMotionX, 1, 1, 500, 1000, 0, 0, 0x0100);
  // A running x motion makes the point query answer from its end, 500.
  runCommand("sp_gxy", "1, 1, 1, %x, %y");
  EXPECT_EQ(intVar("x"), 500);
}

TEST_F(SpriteCommandTest, SizeAndLayoutQueries) {
  // The layout query returns the code unchanged (0x31 = 49), and the size query returns one cell,
  // 64 / 4 by 32 / 2.
  show(1, 64, 32, 0x31);  // 4 columns, 2 rows of 16 x 16
  runCommand("sp_gcl", "1, %l");
  runCommand("sp_gsz", "1, %w, %h");
  runCommand("sp_giwh", "1, %iw, %ih");
  EXPECT_EQ(intVar("l"), 49);
  EXPECT_EQ(intVar("w"), 16);
  EXPECT_EQ(intVar("h"), 16);
  EXPECT_EQ(intVar("iw"), 64);
  EXPECT_EQ(intVar("ih"), 32);
  // A high-resolution image of 1280 drawn at scale 2 is 640 game pixels.
  show(2, 1280, 8);
  // With resolutionKind 2 and an asset scale of 2, the 1280 x 8 image reports 640 x 4 game pixels
  // for both size queries.
  for (Sprite* s : g_sprites[2]) s->resolutionKind = 2;
  g_assetScale = 2.0f;
  g_invAssetScale = 0.5f;
  g_screenScale = 2.0f;
  runCommand("sp_gsz", "2, %w, %h");
  runCommand("sp_giwh", "2, %iw, %ih");
  EXPECT_EQ(intVar("w"), 640);
  EXPECT_EQ(intVar("h"), 4);
  EXPECT_EQ(intVar("iw"), 640);
}

TEST_F(SpriteCommandTest, SizeWhileJumpingComesFromTheSourceFile) {
  // While jumping, the size is read from the file named in sourceName (37 x 21), not from the
  // placeholder. A clip is used only when both clipW and clipH are nonzero. Without a jump the
  // placeholder's 1 x 1 is reported even with a clip set.
  show(1, 1, 1);  // the placeholder a jump loads
  const std::string path = dir_ + "j.png";
  Image* image = createImage(37, 21, 32);
  ASSERT_NE(image, nullptr);
  std::memset(image->pixels, 0, 37 * 21 * 4);
  saveImage(path.c_str(), image, 1, 32, 9, 0);
  freeImage(&image);
  std::snprintf(g_spriteSlots[1].sourceName, sizeof g_spriteSlots[1].sourceName, "%s", path.c_str());
  struct Case {
    int jump, clipW, clipH, w, h;
  } cases[] = {{1, 0, 0, 37, 21}, {1, 10, 5, 10, 5}, {1, 10, 0, 37, 21}, {0, 10, 5, 1, 1}};
  for (const Case& c : cases) {
    g_jumpMode = c.jump;
    g_spriteSlots[1].clipW = c.clipW;
    g_spriteSlots[1].clipH = c.clipH;
    runCommand("sp_gsz", "1, %w, %h");
    g_jumpMode = 0;
    EXPECT_EQ(intVar("w"), c.w) << c.jump << " " << c.clipW;
    EXPECT_EQ(intVar("h"), c.h) << c.jump << " " << c.clipW;
  }
}

// One-colour 8 x 8 picture with a Mode tag, written where the commands find it.
std::string writeModePicture(const std::string& path, uint32_t colour, int mode) {
  Image* image = createImage(8, 8, 32);
  for (int i = 0; i < image->pixelCount; ++i) image->pixels[i] = colour;
  // The Mode tag is saved with the picture, and the load that reads it chooses the blend mode from
  // it.
  image->mode = mode;
  saveImage(path.c_str(), image, 1, 32, 1, 0);
  freeImage(&image);
  return path;
}

TEST_F(SpriteCommandTest, ImageModesChooseTheBlendModeOverTheOneTheSpriteHad) {
  struct Case {
    int mode, blend;
  } cases[] = {{0, 3}, {4, 3}, {5, 4}, {6, 7}, {7, 2}, {8, 5}, {9, 3}};
  // sp_b sets blend 3 and it is committed before the load. Every case expecting something other
  // than 3 therefore shows the picture's Mode overriding the sprite's own blend. Modes 0, 4 and 9
  // expect 3.
  for (const Case& c : cases) {
    const std::string path = writeModePicture(dir_ + "m" + std::to_string(c.mode) + ".png", 0xFF808080u, c.mode);
    show(1);
    runCommand("sp_b", "1, 3");
    commitSprite(1, g_spriteSlots[1]);
    runCommand("sp", "1, '" + path + "', 0, 0");
    commitSprite(1, g_spriteSlots[1]);
    EXPECT_EQ(frontSprite(1)->blendMode, c.blend) << "Mode " << c.mode;
  }
}

// sp_reload loads the recorded source again, through the cache; cacheClear empties the
// cache, so the next reload reads the file as it is now.
TEST_F(SpriteCommandTest, ReloadTakesTheCachedPictureUntilTheCacheIsCleared) {
  // A nonzero size enables the cache for this test. It is set back to 0 and purged at the end so
  // later tests load from files.
  g_cacheMaxSize = 1 << 20;
  const std::string path = writeModePicture(dir_ + "c.png", 0xFFFF0000u, 0);
  runCommand("sp", "2, '" + path + "', 0, 0");
  commitSprite(2, g_spriteSlots[2]);
  // The file is rewritten in blue while the cache still holds the red decode, so the first reload
  // must still show red.
  writeModePicture(path, 0xFF0000FFu, 0);
  runCommand("sp_reload", "2");
  commitSprite(2, g_spriteSlots[2]);
  ASSERT_NE(frontSprite(2)->pixels, nullptr);
  EXPECT_EQ(frontSprite(2)->pixels[0], 0xFFFF0000u);
  runCommand("cacheClear", "");
  runCommand("sp_reload", "2");
  commitSprite(2, g_spriteSlots[2]);
  EXPECT_EQ(frontSprite(2)->pixels[0], 0xFF0000FFu);
  g_cacheMaxSize = 0;
  purgeImageCache({});
}

TEST_F(SpriteCommandTest, AnUncommittedLoadAnswersFromItsNewObject) {
  show(1, 16, 16);
  // The slot now has a load waiting for its commit, and the size query answers from that new 40 x
  // 20 object.
  ASSERT_TRUE(load(1, 40, 20));  // waits for its commit
  runCommand("sp_gsz", "1, %w, %h");
  EXPECT_EQ(intVar("w"), 40);
  // Sprite 3 was never loaded. These queries write an empty string or 0 over the "?" and -99999
  // sentinels, and report nothing.
  runCommand("sp_gm", "3, $m");
  runCommand("sp_gn", "3, $n");
  runCommand("sp_go", "3, %o");
  EXPECT_EQ(g_stringVariables["m"], "");
  EXPECT_EQ(g_stringVariables["n"], "");
  EXPECT_EQ(intVar("o"), 0);
  EXPECT_FALSE(reported(kMsgSpriteNotLoaded));
}

// ---- Order and groups ----

TEST_F(SpriteCommandTest, OrderKeysPutLowerNumbersAndOrdersInFront) {
  // Each key is order * 1024 + number, so with order 0 the keys are 9, 5 and 3. Order -1 gives
  // sprite 9 the key -1015, moving it to the end. Order 1 gives sprite 3 the key 1027, moving it
  // to the start.
  for (int n : {5, 3, 9}) show(n);
  EXPECT_EQ(drawOrder(), (std::vector<int>{9, 5, 3}));  // drawn back to front: 3 in front
  runCommand("sp_o", "9, -1");
  EXPECT_EQ(drawOrder(), (std::vector<int>{5, 3, 9}));
  runCommand("sp_o", "3, 1");
  EXPECT_EQ(drawOrder(), (std::vector<int>{3, 5, 9}));
  runCommand("sp_go", "3, %o");
  EXPECT_EQ(intVar("o"), 1);
  EXPECT_EQ(g_spriteGroups[0][3], 1024 + 3);
}

TEST_F(SpriteCommandTest, RangeOrderSkipsEmptyNumbersAndStopsAtABrokenMember) {
  // Sprite 4 is shown but removed from its group map. The range command sets order 2 on 2, skips
  // empty 1 and 3, then stops at 4 with a report, so 6 keeps order 0.
  for (int n : {2, 4, 6}) show(n);
  g_spriteGroups[0].erase(4);  // membership broken
  runCommand("sp_ox", "1, 20, 2");
  EXPECT_EQ(g_spriteSlots[2].order, 2);
  EXPECT_EQ(g_spriteSlots[4].order, 0);
  EXPECT_EQ(g_spriteSlots[6].order, 0);
  EXPECT_TRUE(reported(std::string("4") + kMsgOrderBroken));
}

TEST_F(SpriteCommandTest, GroupMovesKeepTheOrderAndRefuseLoops) {
  show(10);
  show(11);
  show(12);
  // The order survives the move: in group 10, sprite 11 keeps key 2 * 1024 + 11 = 2059, and both
  // of its objects get parent 10.
  runCommand("sp_o", "11, 2");
  runCommand("sp_g", "11, 10");
  EXPECT_FALSE(g_spriteGroups[0].contains(11));
  EXPECT_EQ(g_spriteGroups[10][11], 2 * 1024 + 11);
  EXPECT_EQ(frontSprite(11)->parent, 10);
  EXPECT_EQ(backSprite(11)->parent, 10);
  // Back to the stage needs sprite 0.
  runCommand("sp_g", "11, 0");
  EXPECT_TRUE(reported(std::string("0") + kMsgSpriteNotLoaded));
  EXPECT_TRUE(g_spriteGroups[10].contains(11));
  // Into itself, or a group into one of its own members: refused.
  runCommand("sp_g", "10, 10");
  runCommand("sp_g", "10, 11");
  EXPECT_TRUE(reported(std::string("10") + kMsgGroupCycle));
  EXPECT_EQ(frontSprite(10)->parent, 0);
  show(0);
  runCommand("sp_g", "11, 0");
  EXPECT_TRUE(g_spriteGroups[0].contains(11));
  EXPECT_FALSE(g_spriteGroups[10].contains(11));
  runCommand("sp_g", "12, 11");  // a chain 12 in 11 is fine
  EXPECT_EQ(frontSprite(12)->parent, 11);
}

// ---- Effects and masks ----

TEST_F(SpriteCommandTest, EffectValuesArePackedAndSurviveDeletion) {
  // Values are packed into one 32-bit field each. sp_neg 7 is stored as 1. The pair -20, 30
  // becomes bytes 0xEC and 0x1E. Both 0x1FF and -1 land as 0xFF. A hue of -90 gives top byte 0xA6.
  // The mosaic 8, 4 becomes 8 << 16 | 4.
  struct Case {
    const char* command;
    const char* args;
    int32_t SpriteSlot::*field;
    uint32_t want;
  } cases[] = {
      {"sp_neg", "5, 7", &SpriteSlot::effectNegative, 1},
      {"sp_gray", "5, 1", &SpriteSlot::effectGray, 1},
      {"sp_rot", "5, 2", &SpriteSlot::effectRotation, 2},
      {"sp_bc", "5, -20, 30", &SpriteSlot::effectBrightContrast, 0xEC1E},
      {"sp_color", "5, 0x1FF, -1, 2", &SpriteSlot::effectColor, 0xFFFF02},
      {"sp_hsl", "5, -90, 0, 0", &SpriteSlot::effectHsl, 0xFFA60000u},
      {"sp_blur", "5, 3, 70000", &SpriteSlot::effectBlur, (3u << 16) | 70000u},
      {"sp_mosaic", "5, 8, 4", &SpriteSlot::effectMosaic, 0x80004},
  };
  show(5);
  for (const Case& c : cases) runCommand(c.command, c.args);
  // The fields live in the slot, not the sprite object, so they are still there after the delete
  // is committed and the front object is gone.
  g_spriteSlots[5].pending = kPendingDelete;
  commitSprite(5, g_spriteSlots[5]);
  ASSERT_EQ(frontSprite(5), nullptr);
  for (const Case& c : cases) EXPECT_EQ(static_cast<uint32_t>(g_spriteSlots[5].*c.field), c.want) << c.command;
  runCommand("sp_neg", "5, 0");
  EXPECT_EQ(g_spriteSlots[5].effectNegative, 0);
  // The five pairs fit max(1, edge - 1).
  for (auto [edge, mode] : {std::pair{0, 1}, {1, 1}, {2, 1}, {3, 2}, {9, 8}}) EXPECT_EQ(maskModeFor(edge), mode);
}

TEST_F(SpriteCommandTest, MaskNameTooLongIsReportedNotCut) {
  show(1);
  // A 130-character name is rejected whole. The report is written, the mask name stays empty and
  // the mask mode stays 0.
  runCommand("sp_mask", "1, '" + std::string(130, 'm') + "', 0, 0, 0, 0, 0");
  EXPECT_TRUE(reported(kMsgNameTooLong));
  EXPECT_EQ(g_spriteSlots[1].maskName[0], 0);
  EXPECT_EQ(frontSprite(1)->maskMode, 0);
}

// ---- Screen ----

TEST_F(SpriteCommandTest, ScreenAnimationStartsFromTheRunningTarget) {
  // Moves the screen to 100 over 500 from 10000. At 10250, halfway, x is about 50.
  runCommand("sc_x", "100, 500, 0, 0");
  EXPECT_EQ(g_screenTweenDeltaX, 100);
  clockSetTestTime(10250);
  updateMotions();
  EXPECT_NEAR(g_screenX[0], 50.0f, 1.0f);
  // The new tween starts from the running target 100, not from the current 50, so its delta is
  // 100. It reaches 200 at 10750, 500 later, and the finished tween clears its delta.
  runCommand("sc_x", "200, 500, 0, 0");
  EXPECT_EQ(g_screenTweenStartX, 100);
  EXPECT_EQ(g_screenTweenDeltaX, 100);
  clockSetTestTime(10750);
  updateMotions();
  EXPECT_EQ(g_screenX[0], 200.0f);
  EXPECT_EQ(g_screenTweenDeltaX, 0);
}

TEST_F(SpriteCommandTest, ShortOrJumpedScreenAnimationsSetTheValue) {
  show(1);
  ASSERT_TRUE(load(2, 8, 8, 0, kSpriteNoWindowQuake));
  commitSprite(2, g_spriteSlots[2]);
  g_spriteSlots[1].pending = g_spriteSlots[2].pending = 0;
  // A duration of 9 is too short to animate, so the value is set directly. Only the buffer entry 1
  // is written, while entry 0, the one shown, keeps 100 until commitFrame. Sprite 2, loaded with
  // kSpriteNoWindowQuake, gets no pending bit.
  runCommand("sc_w", "200, 9, 0, 0");
  EXPECT_EQ(g_screenTweenDeltaW, 0);
  EXPECT_EQ(g_screenW[1], 200.0f);  // the entry written, shown after the commit
  EXPECT_EQ(g_screenW[0], 100.0f);
  EXPECT_EQ(g_spriteSlots[1].pending, kPendingState);
  EXPECT_EQ(g_spriteSlots[2].pending, 0u);  // window layer: not moved by the transform
  commitFrame();
  EXPECT_EQ(g_screenW[g_screenBuf], 200.0f);
  g_jumpMode = 1;
  // While jumping, a 1000-long tween also sets the value at once, with no delta left.
  runCommand("sc_xy", "30, 40, 1000, 0, 500");
  g_jumpMode = 0;
  EXPECT_EQ(g_screenX[0], 30.0f);
  EXPECT_EQ(g_screenY[1], 40.0f);
  EXPECT_EQ(g_screenTweenDeltaX, 0);
}

TEST_F(SpriteCommandTest, ScreenQuakeAxesStopApartAndShareTheTargets) {
  // After x with target 1 and y with target 3, the shared target value reads 3.
  runCommand("sc_qx", "1, 10, 100, 0, 0, 0, 0");
  runCommand("sc_qy", "3, 10, 100, 0, 0, 1, 0");
  EXPECT_EQ(g_quakeTargets, 3);
  EXPECT_NE(g_quakeFuncX, nullptr);
  EXPECT_NE(g_quakeFuncY, nullptr);
  g_quakeOffsetX = 4.0f;
  // Stopping x clears its function and offset, while y keeps running.
  runCommand("sc_qx", "1, 0, 100, 0, 0, 0, 0");
  EXPECT_EQ(g_quakeFuncX, nullptr);
  EXPECT_EQ(g_quakeOffsetX, 0.0f);
  EXPECT_NE(g_quakeFuncY, nullptr);
  g_jumpMode = 1;
  runCommand("sc_qx", "1, 10, 100, 2, 0, 0, 0");  // finite quakes do not start while jumping
  g_jumpMode = 0;
  EXPECT_EQ(g_quakeFuncX, nullptr);
  // A period of 9 is refused here as it is for sprite quakes.
  runCommand("sc_qx", "1, 10, 9, 0, 0, 0, 0");
  EXPECT_EQ(g_quakeFuncX, nullptr);
}

TEST_F(SpriteCommandTest, MotionBlurTakesThePlainDrawsPlace) {
  // Only the low byte of 0x180 is kept as the blend alpha, 0x80. Turning it off puts the plain
  // stage draw back.
  runCommand("sc_mb", "1, 0x180");
  EXPECT_EQ(transitionDraw[0], drawMotionBlur);
  EXPECT_EQ(g_motionBlurAlpha, 0x80);
  runCommand("sc_mb", "0, 0");
  EXPECT_EQ(transitionDraw[0], drawStagePlain);
}

}  // namespace
