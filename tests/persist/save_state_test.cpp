// The save-state text: what the writer puts down for a fixed state, byte for byte, and
// what the reader makes of the cases that need care.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "graphics/motion/easing.h"
#include "graphics/motion/frame_commit.h"
#include "graphics/motion/motion.h"
#include "graphics/motion/screen_motion.h"
#include "graphics/sprite_fixture.h"
#include "movie/movie_fixture.h"
#include "persist/save_format.h"
#include "persist/save_slots.h"
#include "persist/save_stack.h"
#include "persist/save_state.h"
#include "settings/settings.h"
#include "platform/clock.h"
#include "runtime/crc.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "sound/movie/sprite_movie.h"
#include "sound/sound_requests.h"
#include "text/backlog.h"
#include "text/message_layout.h"
#include "text/message_window.h"
#include "text/string_sprites.h"

namespace {

constexpr uint32_t kNow = 100000;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the text ends in a line feed";
  return lines;
}

std::string keyOf(const std::string& line) { return line.substr(0, line.find('=')); }

std::string lineOf(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& l : lines)
    if (keyOf(l) == key) return l;
  return "(missing " + key + ")";
}

Motion motion(uint32_t start, int32_t from, int32_t to, int32_t duration) {
  Motion m;
  std::memset(&m, 0, sizeof m);
  m.startTime = start;
  m.startValue = from;
  m.endValue = to;
  m.duration = duration;
  m.repeatCount = 1;
  return m;
}

class SaveStateTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    clockUseTestTime(true, kNow);
    clearScriptVariables();
    clearBacklog();
    g_pendingSounds.clear();
    g_saveStateText.clear();
    g_saveStackDepth = 0;
    resetScreenGlobals();
    g_messWait = 0;
    g_callDepth = 0;
    g_gosubStack.clear();
    g_gosubKeyStack.clear();
    g_currentLine = 9;
    g_currentScriptKey = 0;
    std::strcpy(g_fontFile, "Face");
    std::strcpy(g_messFontFace, "Face");
    g_curTextSpeed = g_textSpeed = 20;
    g_curAutoWait = 0;
    g_autoWait = 500;
    g_curFontColor1 = g_fontColor1 = 0xFFFFFF;
    g_curFontColor2 = 0x123456;
    g_fontColor2 = 0xFFFFFF;
    g_curFontColor3 = g_fontColor3 = 0;
    std::strcpy(g_sspFontFace, "Sprite Face");
    g_sspFontStyle = 0xE;
    g_sspFontColor1 = g_sspFontColor2 = 0xFFFFFF;
    g_sspFontColor3 = 0;
    g_sspFontSize = 26;
  }
  void TearDown() override {
    clearScriptVariables();
    clearBacklog();
    g_pendingSounds.clear();
    g_saveStateText.clear();
    resetScreenGlobals();
    g_levelSwitch = 0;
    g_pendingLabel = 0;
    g_jumpFlag = 0;
    g_tokenIndex = 0;
    g_currentLine = 0;
    g_modeChange = 0;
    g_alreadyRead = 0;
    clockUseTestTime(false);
    SpriteTest::TearDown();
  }
  static void resetScreenGlobals() {
    g_quakeFuncX = g_quakeFuncY = nullptr;
    g_quakeTargets = g_quakeAmpX = g_quakeAmpY = g_quakeCountX = g_quakeCountY = 0;
    g_quakeEaseX = g_quakeEaseY = 0;
    g_quakeStartX = g_quakeStartY = g_quakePeriodX = g_quakePeriodY = 0;
    g_quakeOffsetX = g_quakeOffsetY = 0;
    g_screenBuf = 0;
    g_screenX[0] = g_screenY[0] = 0;
    g_screenW[0] = g_screenH[0] = 100;
  }
  static void restore(const std::string& text, int preferFile2 = 0) {
    restoreSaveState(text.data(), text.size(), preferFile2);
  }
};

TEST_F(SaveStateTest, FixedStateIsWrittenByteForByte) {
  g_quakeTargets = 3;
  g_quakeAmpX = 5;
  g_quakeCountX = 2;
  g_quakeEaseX = 1;
  g_quakeStartX = kNow - 100;
  g_quakeStartY = kNow - 50;  // the Y quake is still: no elapsed time
  g_quakePeriodX = 200;
  g_quakeOffsetX = 1.5f;
  g_quakeFuncX = stepQuakeXSwing;

  ASSERT_TRUE(load(5, 64, 32));
  commitSprite(5, g_spriteSlots[5]);
  std::strcpy(g_spriteSlots[5].sourceName, "bg.png");
  SpriteSlot& slot = g_spriteSlots[5];
  Sprite* s = frontSprite(5);
  slot.order = 2;
  s->alpha = 200;
  s->color = 0xFF00FF;
  s->x = 10.25f;
  s->y = 0;
  s->scaleX = 0.5f;
  // A running alpha chain is written line by line and records its first start value;
  // a running W without a chain records the object's value and stops running.
  g_motionA[5] = {motion(kNow - 30, 0, 255, 500), motion(0, 255, 128, 250)};
  slot.runningMotions = (1u << kMotionA) | (1u << kMotionW);
  Motion m = motion(kNow - 10, 0, 100, 300);
  setMotionSecondValue(m, 1);
  g_motionM[5] = {m};
  slot.runningMotions |= 1u << kMotionM;

  PendingSound play = {};
  std::strcpy(play.name, "bgm.ogg");
  play.loops = 0, play.volume = 90, play.pan = -10, play.start = 44100;
  g_pendingSounds[2] = play;
  g_pendingSounds[3] = PendingSound{};  // a delayed stop: dropped, nothing written

  std::strcpy(g_logName[3], "Al,ice");
  std::strcpy(g_logText[3], "Hi, there");
  std::strcpy(g_logText[7], "Seven");
  g_logScreenX[3] = static_cast<uint16_t>(-3);
  g_logScreenW[3] = static_cast<uint16_t>(-2);
  g_logScript[3] = 33;
  g_logIndex = 7;  // the entry being written is left out
  g_logCount = 12;

  *declareIntVariable("g_score") = -7;
  *declareIntVariable("local") = 1;
  *declareStringVariable("g_name") = "Alice";

  const std::vector<std::string> lines = linesOf(buildSaveStateText(kNow));
  std::vector<std::string> keys;
  for (const std::string& l : lines) keys.push_back(keyOf(l));
  const std::vector<std::string> expectedKeys = {
      "ScQ", "ScXYWH", "ImageA5_0", "ImageA5_1", "ImageM5_0", "Image5", "Sound2", "tagBuffer3", "msgBuffer3",
      "msgImage3", "msgScreenX", "msgScreenY", "msgScreenW", "msgScreenH", "msgCounts", "msgHash", "msgLine",
      "msgSave", "saveFlags", "Massage", "Font", "Window", "Integer", "String", "File"};
  EXPECT_EQ(keys, expectedKeys);

  EXPECT_EQ(lineOf(lines, "ScQ"), "ScQ=3, 5,0, 2,0, 1,0, 100,0, 200,0, 1.5,0, 2,0");
  EXPECT_EQ(lineOf(lines, "ScXYWH"), "ScXYWH=0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,100,100, 0,0,0,0, 0,0,100,100");
  EXPECT_EQ(lineOf(lines, "ImageA5_0"), "ImageA5_0=30,0,0,1, 0,255,500,0");
  EXPECT_EQ(lineOf(lines, "ImageA5_1"), "ImageA5_1=0,0,0,1, 255,128,250,0");
  EXPECT_EQ(lineOf(lines, "ImageM5_0"), "ImageM5_0=10,0,0,1, 0,100,300,0,1");
  EXPECT_EQ(lineOf(lines, "Image5"),
            "Image5=bg.png,,,0,0,0,0,0,2, 0,0,0,0,0,0,0, 0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, "
            "0,0,1,0,FF00FF,64,32,10.25,0,0.5,1,0,0,0,1,1,0,0,1,0,0, 0,0,0");
  EXPECT_EQ(slot.runningMotions & (1u << kMotionW), 0u);
  EXPECT_EQ(lineOf(lines, "Sound2"), "Sound2=bgm.ogg,0,90,-10,44100");
  EXPECT_FALSE(g_pendingSounds.contains(3));
  EXPECT_EQ(lineOf(lines, "tagBuffer3"), "tagBuffer3=Al,ice");
  EXPECT_EQ(lineOf(lines, "msgBuffer3"), "msgBuffer3=\"Hi, there\"");
  EXPECT_EQ(lineOf(lines, "msgImage3"), "msgImage3=");
  const std::string x = lineOf(lines, "msgScreenX"), w = lineOf(lines, "msgScreenW"), h = lineOf(lines, "msgHash");
  EXPECT_EQ(x.substr(0, 23), "msgScreenX=0,0,0,-3,0,0");
  EXPECT_EQ(w.substr(0, 30), "msgScreenW=0,0,0,FFFFFFFE,0,0,");
  EXPECT_EQ(h.substr(0, 19), "msgHash=0,0,0,11,0,");
  for (const char* key : {"msgScreenX", "msgScreenW", "msgHash", "saveFlags"}) {
    const std::string l = lineOf(lines, key);
    EXPECT_EQ(l.substr(l.size() - 4), ",0,0") << key;
    EXPECT_EQ(std::count(l.begin(), l.end(), ','), 200) << key;
  }
  EXPECT_EQ(lineOf(lines, "Massage"), "Massage=65536,0,0,0,0,0,7,12,0");
  EXPECT_EQ(lineOf(lines, "Font"), "Font=,1000000,1000000,123456,1000000,Sprite Face,E,FFFFFF,FFFFFF,0,26");
  EXPECT_EQ(lineOf(lines, "Window"), "Window=8,16,0,26,26,0,2,23,16,26,26,0,2,23,16");
  EXPECT_EQ(lineOf(lines, "Integer"), "Integer=g_score=-7,");
  EXPECT_EQ(lineOf(lines, "String"), "String=g_name='Alice',");
  EXPECT_EQ(lineOf(lines, "File"), "File=0,10");
}

TEST_F(SaveStateTest, ScriptPositionTakesTheFirstCaseThatApplies) {
  struct Case {
    int messWait, callDepth;
    const char* file;
  };
  const Case cases[] = {
      {1, 1, "File=20,19"},  // a click wait: the message's first line less one, in its script
      {0, 1, "File=V,4"},    // in a subroutine: the outermost call's resume line less one
      {0, 0, "File=10,10"},  // otherwise the current line plus one, in the running script
  };
  g_currentScriptKey = 32;
  g_currentLevel = 2;
  g_messageScriptKey = 64;  // a routine in another script runs after the message
  g_messageStartLine = 20;
  g_gosubKeyStack = {31, 7};
  g_gosubStack = {GosubFrame{5, 0, 0}, GosubFrame{50, 0, 0}};
  for (const Case& c : cases) {
    g_messWait = c.messWait;
    g_callDepth = c.callDepth;
    EXPECT_EQ(lineOf(linesOf(buildSaveStateText(kNow)), "File"), c.file);
  }
  g_messWait = g_callDepth = 0;
  g_currentLevel = 0;
}

TEST_F(SaveStateTest, MakeSaveKeepsTheFirstTextUntilCleared) {
  buildSaveState();
  const std::string first = g_saveStateText;
  *declareIntVariable("g_later") = 1;
  buildSaveState();
  EXPECT_EQ(g_saveStateText, first);
  g_saveStateText.clear();
  buildSaveState();
  EXPECT_NE(g_saveStateText.find("g_later=1,"), std::string::npos);
}

TEST_F(SaveStateTest, ReaderCases) {
  // Quake kind 3 sets the amplitude but no wave.
  restore("ScQ=0, 4,6, 0,0, 0,0, 0,0, 100,100, 0,0, 3,1\n");
  EXPECT_EQ(g_quakeAmpX, 4);
  EXPECT_EQ(g_quakeFuncX, nullptr);
  EXPECT_EQ(g_quakeFuncY, stepQuakeYBump);

  // Massage 65536 keeps the speed in effect, 0 sets it; empty Font faces.
  g_curTextSpeed = 33;
  g_curAutoWait = 44;
  restore("Massage=65536,0,1,2,3,1,5,9,2\nFont=,1000000,1000000,1000000,1000000,,1E,1,2,3,30\n");
  EXPECT_EQ(g_curTextSpeed, 33);
  EXPECT_EQ(g_curAutoWait, 0);
  EXPECT_EQ(g_messLineJoin, 1);
  EXPECT_EQ(g_logIndex, 5);
  EXPECT_EQ(g_logCount, 9);
  EXPECT_EQ(g_saveStackDepth, 2);
  EXPECT_STREQ(g_messFontFace, "Face");
  EXPECT_STREQ(g_sspFontFace, "");
  EXPECT_EQ(g_sspFontSize, 30);
  EXPECT_EQ(g_curFontColor2, 0x123456);

  // An entry count outside the ring's 1 to 200 comes back inside it.
  for (const auto& [count, expected] : {std::pair{"0", 1}, std::pair{"999", 200}, std::pair{"-4", 1}}) {
    restore(std::string("Massage=0,0,0,0,0,0,5,") + count + ",0\n");
    EXPECT_EQ(g_logCount, expected) << count;
  }

  // A script key the index does not know continues in the start script at the line.
  restore("File=3K,41\n");
  EXPECT_EQ(g_levelSwitch, 1);
  EXPECT_EQ(g_currentLine, 41);
  EXPECT_EQ(g_jumpFlag, 1);
  EXPECT_EQ(g_modeChange, 1);
  // No position at all: back to the start script.
  g_currentLine = 3;
  restore("");
  EXPECT_EQ(g_levelSwitch, 1);
  EXPECT_EQ(g_currentLine, 3);
  // preferFile2 lets the label position decide.
  restore("File=0,10\nFile2=0,20\n", 1);
  EXPECT_EQ(g_currentLine, 20);
  restore("File=0,10\nFile2=0,20\n", 0);
  EXPECT_EQ(g_currentLine, 10);

  // Variables: "g_" ones are replaced, others stay.
  *declareIntVariable("g_old") = 1;
  *declareIntVariable("kept") = 2;
  restore("Integer=g_a=5,g_b=-1,\nString=g_s='x, y',\n");
  EXPECT_FALSE(g_intVariables.contains("g_old"));
  EXPECT_EQ(g_intVariables.at("kept"), 2);
  EXPECT_EQ(g_intVariables.at("g_b"), -1);
  EXPECT_EQ(g_stringVariables.at("g_s"), "x, y");
}

TEST_F(SaveStateTest, SpriteMotionsResume) {
  // A group render target (source kind 4) needs no image file.
  const std::string image =
      "Image5=,,\x04,0,0,0,0,0,0, 0,0,0,0,0,0,0, 0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, "
      "0,128,1,0,FFFFFF,64,32,12,8,1,1,0,0,0,1,1,0,0,0,0,0, 0,0,0\n";
  std::string text = "ImageS5_0=100,0,0,1, 0,0,500,0,next.png\n";
  for (int j = 0; j < 120; ++j) text += "ImageX5_" + std::to_string(j) + "=40,0,0,1, 0,10,100,0\n";
  restore(text + image);
  ASSERT_NE(g_sprites[5][0], nullptr);
  const Sprite* s = currentSprite(5);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->alpha, 128);
  EXPECT_FLOAT_EQ(s->x, 12.0f);
  EXPECT_EQ(g_motionX[5].size(), 99u);
  EXPECT_EQ(g_motionX[5].front().startTime, kNow - 40);
  ASSERT_EQ(g_motionS[5].size(), 1u);
  EXPECT_EQ(g_motionS[5].front().startTime, kNow - 250);  // an image switch resumes 250 ms in
  EXPECT_STREQ(switchMotionName(g_motionS[5].front()), "next.png");
  const uint32_t running = g_spriteSlots[5].runningMotions;
  EXPECT_TRUE(running & (1u << kMotionX));
  EXPECT_TRUE(running & (1u << kMotionS));
  EXPECT_EQ(currentMotion(kMotionX, 5), &g_motionX[5].front());
  // A restore of a text without sprites leaves none.
  restore("");
  EXPECT_EQ(g_sprites[5][0], nullptr);
  EXPECT_EQ(g_sprites[5][1], nullptr);
  EXPECT_TRUE(g_motionX.empty());
}

// Motions under way are saved with the time they have run and play on after the load from
// there, as if no save had come between.
TEST_F(SaveStateTest, MotionsUnderWayRoundTripAndPlayOn) {
  const std::string image =
      "Image5=,,\x04,0,0,0,0,0,0, 0,0,0,0,0,0,0, 0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, "
      "0,128,1,0,FFFFFF,64,32,0,0,1,1,0,0,0,1,1,0,0,0,0,0, 0,0,0\n";
  // X 0 -> 100 over 1000 ms (linear), A 128 -> 0 over 1000 ms (easing 3), both 200 ms in.
  restore("ImageX5_0=200,0,0,1, 0,100,1000,0\nImageA5_0=200,0,0,1, 128,0,1000,3\n" + image);
  ASSERT_NE(currentSprite(5), nullptr);
  const auto expectAt = [](uint32_t elapsed, const char* when) {
    clockSetTestTime(kNow - 200 + elapsed);
    updateMotions();
    const Sprite* s = frontSprite(5);
    ASSERT_NE(s, nullptr) << when;
    EXPECT_EQ(s->x, 100.0f * static_cast<float>(elapsed) / 1000.0f) << when << " " << elapsed;
    EXPECT_EQ(s->alpha, 128 + tweenInt(-128, static_cast<int32_t>(elapsed), 1000, 3)) << when << " " << elapsed;
  };
  expectAt(400, "before the save");
  const std::string text = buildSaveStateText(timeGetTime());
  EXPECT_NE(text.find("ImageX5_0=400,"), std::string::npos);
  restore("");
  EXPECT_TRUE(g_motionX.empty());
  restore(text);
  expectAt(700, "after the load");
  expectAt(1000, "at the end");
  EXPECT_EQ(currentMotion(kMotionX, 5), nullptr);
  EXPECT_EQ(currentMotion(kMotionA, 5), nullptr);
  EXPECT_EQ(g_spriteSlots[5].runningMotions, 0u);
}

TEST_F(SaveStateTest, SpritesOfSizesNoPictureMayHaveAreLeftEmpty) {
  std::string folder = testing::TempDir() + "save_sizes_XXXXXX";
  ASSERT_TRUE(mkdtemp(folder.data()));
  folder += "/";
  std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", folder.c_str());
  auto image = [](int n, char kind, int width, int height) {
    return "Image" + std::to_string(n) + "=,," + kind + ",0,0,0,0,0,0, 0,0,0,0,0,0,0, 0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, " +
           "0,128,1,0,FFFFFF," + std::to_string(width) + "," + std::to_string(height) +
           ",12,8,1,1,0,0,0,1,1,0,0,0,0,0, 0,0,0\n";
  };
  // Thirty group sprites and a movie sprite without its movie line, each 16384 x 16384,
  // between two sprites that can be made.
  std::string text = image(1, '\x04', 64, 32) + image(2, '\x02', 16384, 16384);
  for (int n = 10; n < 40; ++n) text += image(n, '\x04', 16384, 16384);
  text += image(50, '\x04', 32768, 0) + image(60, '\x02', 8, 8) + "Integer=g_after=7,\n";
  restore(text);
  ASSERT_NE(frontSprite(1), nullptr);
  EXPECT_EQ(frontSprite(1)->imageWidth, 64);
  ASSERT_NE(frontSprite(60), nullptr);
  for (int n : {2, 10, 39, 50}) {
    EXPECT_EQ(g_sprites[n][0], nullptr) << n;
    EXPECT_EQ(g_sprites[n][1], nullptr) << n;
    EXPECT_EQ(spriteSourceKind(g_spriteSlots[n]), 0) << n;
  }
  EXPECT_EQ(g_intVariables.at("g_after"), 7);
  std::ifstream in(folder + "Information.txt", std::ios::binary);
  const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("Image2: the sprite (16384 x 16384) cannot be made"), std::string::npos) << logged;
  EXPECT_NE(logged.find("Image39: "), std::string::npos);
  g_dataFolder[0] = 0;
  std::system(("rm -rf '" + folder + "'").c_str());
}

TEST_F(SaveStateTest, MovieLineRoundTripsAndRestartsItsWorker) {
  std::string folder = testing::TempDir() + "save_movie_XXXXXX";
  ASSERT_TRUE(mkdtemp(folder.data()));
  folder += "/";
  std::snprintf(g_gameFolder, sizeof g_gameFolder, "%s", folder.c_str());
  std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", folder.c_str());
  std::ofstream(folder + "m.mjpg", std::ios::binary) << numberedMovie(4, 1000);
  // Sprite 5 as sp_ani leaves it: a movie source, its entry filled from the header.
  ASSERT_TRUE(load(5, 8, 8));
  commitSprite(5, g_spriteSlots[5]);
  std::strcpy(g_spriteSlots[5].sourceName, "m.mjpg");
  g_spriteSlots[5].faceOrKind[0] = kSourceMovie;
  SpriteMovie& playing = spriteMovieEntry(5);
  playing.spriteNumber = 5;
  playing.kind = 1;
  playing.repeatCount = 2;
  playing.framesPerSecond = 4;
  ASSERT_EQ(readMovieHeader(5, "m.mjpg", nullptr, nullptr, nullptr), 1);
  const std::string text = buildSaveStateText(kNow);
  const std::vector<std::string> lines = linesOf(text);
  EXPECT_EQ(lineOf(lines, "ImageF5"), "ImageF5=2,1,4,1000,0,4");
  // The movie line follows the sprites and comes before the sounds and the backlog.
  EXPECT_LT(text.find("\nImage5="), text.find("\nImageF5="));
  EXPECT_LT(text.find("\nImageF5="), text.find("\nmsgScreenX="));

  removeAllSpriteMovies();
  restore(text);
  SpriteMovie* restored = findSpriteMovie(5);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->kind, 1);
  EXPECT_EQ(restored->repeatCount.load(), 2);
  EXPECT_EQ(restored->framesPerSecond, 4);
  EXPECT_EQ(restored->startTime.load(), kNow);
  EXPECT_TRUE(restored->thread.joinable());  // the worker runs (it found state 1)
  ASSERT_NE(frontSprite(5), nullptr);
  EXPECT_EQ(frontSprite(5)->cellWidth, 8);
  EXPECT_EQ(lineOf(linesOf(buildSaveStateText(kNow)), "ImageF5"), "ImageF5=2,1,4,1000,0,4");

  // Without its movie line the sprite keeps its place as a blank and no movie starts; a
  // restore first stops every movie.
  std::string withoutLine = text;
  withoutLine.erase(withoutLine.find("ImageF5="), withoutLine.find('\n', withoutLine.find("ImageF5=")) + 1 -
                                                        withoutLine.find("ImageF5="));
  restore(withoutLine);
  EXPECT_EQ(findSpriteMovie(5), nullptr);
  ASSERT_NE(frontSprite(5), nullptr);
  EXPECT_EQ(frontSprite(5)->cellWidth, 8);
  // A movie whose file has gone leaves the sprite without objects.
  std::remove((folder + "m.mjpg").c_str());
  restore(text);
  EXPECT_EQ(findSpriteMovie(5), nullptr);
  EXPECT_EQ(g_sprites[5][0], nullptr);
  removeAllSpriteMovies();
  g_gameFolder[0] = g_dataFolder[0] = 0;
  std::system(("rm -rf '" + folder + "'").c_str());
}

TEST_F(SaveStateTest, PopsLowerTheBacklogOrStartTheReplay) {
  g_pushedState.clear();
  g_logIndex = 6;
  g_logCount = 7;
  for (int mode : {0, 1, 1}) pushSaveState(mode, nullptr, 0);
  ASSERT_EQ(g_saveStackDepth, 2);
  // -1 with three states: back to the third, the backlog one message shorter.
  ASSERT_EQ(popSaveState(-1), 1);
  EXPECT_EQ(g_logIndex, 5);
  EXPECT_EQ(g_logCount, 6);
  EXPECT_EQ(g_saveStackDepth, 1);
  EXPECT_EQ(g_jumpMode, 0);
  // n: back to the state recorded for the entry n messages back (wrapping below entry 0),
  // then a replay up to that entry's message.
  g_logIndex = 1;
  g_logScript[199] = 0xABC;
  g_logLine[199] = 14;
  g_logSaveDepth[199] = 1;
  g_labelMap[crc32_hash("load_lb")] = LabelEntry{};
  ASSERT_EQ(popSaveState(2), 1);
  EXPECT_EQ(g_jumpMode, 2);
  EXPECT_TRUE(g_jumpTargetSet);
  EXPECT_EQ(g_jumpTargetScript, 0xABCu);
  EXPECT_EQ(g_jumpTargetLine, 14);
  EXPECT_EQ(g_saveStackDepth, 1);
  EXPECT_EQ(g_pendingLabel, 0u);  // the replay, not the load label, comes first
  EXPECT_EQ(std::count(g_pushedState.begin(), g_pushedState.end(), '`'), 1);
  // An entry whose depth the stack does not reach changes nothing.
  g_logIndex = 1;
  g_logSaveDepth[199] = 5;
  g_jumpMode = 0;
  EXPECT_EQ(popSaveState(2), 0);
  EXPECT_EQ(g_jumpMode, 0);
  g_labelMap.erase(crc32_hash("load_lb"));
  clearJumpTarget();
  g_jumpTargetLine = 0;
  g_pushedState.clear();
}

TEST_F(SaveStateTest, RandomDamageIsRefusedOrRestoredWhole) {
  // A state with a sprite and its motions, backlog text and variables, as a slot holds it.
  ASSERT_TRUE(load(5, 16, 16));
  commitSprite(5, g_spriteSlots[5]);
  std::strcpy(g_spriteSlots[5].sourceName, "bg.png");
  g_motionA[5] = {motion(kNow - 30, 0, 255, 500), motion(0, 255, 128, 250)};
  g_spriteSlots[5].runningMotions = 1u << kMotionA;
  std::strcpy(g_logName[3], "Alice");
  std::strcpy(g_logText[3], "Hello");
  *declareIntVariable("g_a") = 1;
  *declareStringVariable("g_s") = "a,b";
  const std::string text = buildSaveStateText(kNow) + "Comment=c\n";
  ASSERT_EQ(checkSaveContainer(text), nullptr);
  std::mt19937 random(26);
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes = text;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < edits; ++k) {
      const size_t at = random() % bytes.size();
      switch (random() % 3) {
        case 0: bytes[at] = static_cast<char>(random() % 256); break;
        case 1: bytes.erase(at, 1 + random() % 8); break;
        default: bytes.insert(at, 1, ",=\n`'\"0"[random() % 7]); break;
      }
    }
    // What loadSave does: the whole container is checked before anything is torn down.
    if (checkSaveContainer(bytes)) {
      ++refused;
      continue;
    }
    const std::vector<std::string_view> pieces = splitSaveContainer(bytes);
    restoreSaveState(pieces.back().data(), pieces.back().size(), 0);
  }
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, 300);
}

// Backlog snapshots go out as "msgImage" records in their forms and come back field for
// field; a record with a negative position or scale and one without a mask both survive,
// and the list ends at the first empty name.
TEST_F(SaveStateTest, BacklogSnapshotsRoundTrip) {
  std::memset(g_logImages, 0, sizeof g_logImages);
  std::strcpy(g_logText[3], "Hi");
  g_logIndex = 0;
  LogImage& a = g_logImages[3][0];
  std::strcpy(a.imageName, "image/bg.png");
  std::strcpy(a.maskName, "rule/m.png");
  a.kindBlend = 0x21, a.x = -20, a.y = 300, a.idPacked = 0x0105000A, a.alpha = 0x80;
  a.cellInfo = 0x0203, a.maskPacked = 0x00401001, a.colorPacked = 0x01FFFFFF;
  a.sizeAnchorX = (64 << 2) | 1, a.sizeAnchorY = (32 << 2) | 2, a.scaleX = -100, a.scaleY = 250;
  a.rotZ = -45, a.reserved1 = -3, a.clipX = -1, a.clipW = 64, a.clipH = 32, a.effectFlags = 0x09;
  a.effects[0] = -7, a.effects[4] = 12, a.maskX = -5, a.maskY = 6, a.rotX = 30, a.rotY = -30;
  LogImage& b = g_logImages[3][1];
  std::strcpy(b.imageName, "a");
  b.alpha = 0xFF, b.scaleX = b.scaleY = 100;
  const LogImage before[2] = {a, b};
  const std::string text = buildSaveStateText(kNow);
  EXPECT_EQ(lineOf(linesOf(text), "msgImage3"),
            "msgImage3=image/bg.png|rule/m.png|21|-20|300|105000A|80|203|401001|1FFFFFF|101|82|FFFFFF9C|FA|-45|"
            "FFFFFFFD|0|FFFFFFFF|0|40|20|9|FFFFFFF9|0|0|0|C|-5|6|30|-30,"
            "a||0|0|0|0|FF|0|0|0|0|0|64|64|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0,");
  std::memset(g_logImages, 0, sizeof g_logImages);
  g_logImages[5][0].imageName[0] = 'x';  // a stale record is cleared by the restore
  restore(text);
  EXPECT_EQ(std::memcmp(&g_logImages[3][0], &before[0], sizeof(LogImage)), 0);
  EXPECT_EQ(std::memcmp(&g_logImages[3][1], &before[1], sizeof(LogImage)), 0);
  EXPECT_EQ(g_logImages[3][2].imageName[0], '\0');
  EXPECT_EQ(g_logImages[5][0].imageName[0], '\0');
}

TEST_F(SaveStateTest, TextsWithSeparatorsRoundTripAndPlainOnesAreWrittenAsBefore) {
  // Every kind of text the backlog, the fonts and the variables carry, with commas, both
  // quotes, bars, percent signs, blanks at the ends and double-byte characters (the second
  // bytes of ソ and 表 are "|" and "\"; ロ's is "`" when its first byte pairs with it).
  const std::string kanji = "\x83\x5C\x95\x5C\x83\x7C";
  const std::string texts[] = {
      "Score: 1,000",       "\"quoted\", 'single'", " padded\t", "50% off|bar", kanji + ",x",
      "trailing lead \x82", "line\nbreak\r",
  };
  std::memset(g_logImages, 0, sizeof g_logImages);
  g_logIndex = 0;
  for (size_t i = 0; i < std::size(texts); ++i) {
    const std::string& t = texts[i];
    std::strcpy(g_logName[1 + i], t.c_str());
    std::strcpy(g_logText[1 + i], t.c_str());
    std::strcpy(g_logImages[1 + i][0].imageName, t.c_str());
    std::strcpy(g_logImages[1 + i][0].maskName, t.substr(0, 60).c_str());
    *declareStringVariable("g_s" + std::to_string(i)) = t;
  }
  std::strcpy(g_messFontFace, "Face, Bold");
  std::strcpy(g_sspFontFace, "'Sprite' Face");
  g_saveStateText = buildSaveStateText(kNow);
  EXPECT_TRUE(g_saveStateText.starts_with("Escape=%\n"));
  EXPECT_EQ(checkSaveState(g_saveStateText, false), nullptr);
  g_saveComment = "Chapter 1, \"the start\"";
  g_pushedState.clear();
  const std::string container = saveContainerText();
  ASSERT_EQ(checkSaveContainer(container), nullptr);

  clearBacklog();
  clearScriptVariables();
  std::strcpy(g_messFontFace, "Other");
  g_saveComment.clear();
  loadStateStack(container.data(), container.size(), 0);
  for (size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(i);
    const std::string& t = texts[i];
    EXPECT_EQ(g_logName[1 + i], t);
    EXPECT_EQ(g_logText[1 + i], t);
    EXPECT_EQ(g_logImages[1 + i][0].imageName, t);
    EXPECT_EQ(g_logImages[1 + i][0].maskName, t.substr(0, 60));
    EXPECT_EQ(*declareStringVariable("g_s" + std::to_string(i)), t);
  }
  EXPECT_STREQ(g_messFontFace, "Face, Bold");
  EXPECT_STREQ(g_sspFontFace, "'Sprite' Face");
  EXPECT_EQ(g_saveComment, "Chapter 1, \"the start\"");

  // Plain texts go out as they stand, a "%" included, with no escape line. A "%" with two
  // hexadecimal digits after it makes the state an escaped one: the comment, added later,
  // may put the escape line in front of a plain state, which must then read back alike.
  clearBacklog();
  clearScriptVariables();
  g_saveStateText.clear();
  std::strcpy(g_messFontFace, "Face");
  std::strcpy(g_sspFontFace, "Sprite Face");
  std::strcpy(g_logName[2], "100%");
  std::strcpy(g_logText[2], "It's 100% %4G");
  *declareStringVariable("g_p") = "50%";
  // Texts ending in a whole double-byte character whose second byte could start one (明 is
  // 96 BE, ＭＳ 明朝's last 92 A9) stand as they are too.
  const std::string mincho = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";
  std::strcpy(g_logName[3], mincho.c_str());
  std::strcpy(g_logText[3], "\x96\xbe");
  const std::string plain = buildSaveStateText(kNow);
  EXPECT_FALSE(plain.starts_with("Escape="));
  EXPECT_NE(plain.find("\ntagBuffer2=100%\nmsgBuffer2=\"It's 100% %4G\"\n"), std::string::npos);
  EXPECT_NE(plain.find("\ntagBuffer3=" + mincho + "\nmsgBuffer3=\"\x96\xbe\"\n"), std::string::npos);
  std::string commented = plain;
  appendSaveComment(commented, "a, b");
  ASSERT_TRUE(commented.starts_with("Escape=%\n"));
  clearBacklog();
  clearScriptVariables();
  restore(commented);
  EXPECT_STREQ(g_logName[2], "100%");
  EXPECT_STREQ(g_logText[2], "It's 100% %4G");
  EXPECT_EQ(g_logName[3], mincho);
  EXPECT_STREQ(g_logText[3], "\x96\xbe");
  EXPECT_EQ(*declareStringVariable("g_p"), "50%");
  EXPECT_EQ(g_saveComment, "a, b");
  for (const char* escape : {"%41", "%2c", "%25"}) {
    std::strcpy(g_logName[2], escape);
    EXPECT_TRUE(buildSaveStateText(kNow).starts_with("Escape=%\n")) << escape;
  }

  // A state without the escape line (any written before texts were escaped) is read as it
  // stands.
  clearBacklog();
  clearScriptVariables();
  restore("tagBuffer2=100%41\nmsgBuffer2=\"It's 100%2C\"\nString=g_p='%25',\nComment=50%2C\n");
  EXPECT_STREQ(g_logName[2], "100%41");
  EXPECT_STREQ(g_logText[2], "It's 100%2C");
  EXPECT_EQ(*declareStringVariable("g_p"), "%25");
  EXPECT_EQ(g_saveComment, "50%2C");
}

TEST_F(SaveStateTest, HighResolutionSizesAreRecordedInGamePixels) {
  // A game 800 wide with assets 1600 wide, shown 1200 wide: a sprite of the high-resolution
  // set is 1600 x 1200 asset pixels, 800 x 600 game pixels; any other records its image size.
  ASSERT_TRUE(load(5, 64, 32));
  commitSprite(5, g_spriteSlots[5]);
  ASSERT_TRUE(load(6, 64, 32));
  commitSprite(6, g_spriteSlots[6]);
  Sprite* hiRes = frontSprite(5);
  hiRes->resolutionKind = 2;
  hiRes->cellWidth = 1600, hiRes->cellHeight = 1200;
  Sprite* other = frontSprite(6);
  other->imageWidth = 300, other->imageHeight = 200;
  g_screenScale = 1.5f;
  g_assetScale = 2.0f;
  const std::vector<std::string> lines = linesOf(buildSaveStateText(kNow));
  g_screenScale = 1.0f;
  g_assetScale = 1.0f;
  auto size = [&](const std::string& key) {
    std::vector<std::string> values;
    std::string line = lineOf(lines, key);
    for (size_t start = line.find('=') + 1, end; start != std::string::npos; start = end == std::string::npos ? end : end + 1) {
      end = line.find(',', start);
      std::string v = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
      values.push_back(v.substr(std::min(v.size(), v.find_first_not_of(' '))));
    }
    return values.size() > 37 ? values[36] + "x" + values[37] : std::string();
  };
  EXPECT_EQ(size("Image5"), "800x600");
  EXPECT_EQ(size("Image6"), "300x200");
}

}  // namespace
