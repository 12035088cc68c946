// The sd commands through their own-script entries.
#include <gtest/gtest.h>

#include "script/command_fixture.h"
#include "script/core/line_loop.h"
#include "sound/sound_fixture.h"
#include "sound/sound_requests.h"

namespace {

// Each test gets a fresh sound fixture with snd/tone.wav, 2,000 frames of 16-bit stereo at 44,100
// Hz. TearDown clears fast-forward and the waiting requests, which are global and would otherwise
// reach the next test.
class SoundCommandTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    std::filesystem::create_directories(dir_ + "snd");
    writeFile("snd/tone.wav", waveFile(2, 16, 44100, rampFrames(2000)));
  }
  void TearDown() override {
    g_jumpMode = 0;
    g_pendingSounds.clear();
    SoundTest::TearDown();
  }
};

TEST_F(SoundCommandTest, LoopPointsInSamplesAndMilliseconds) {
  // A backslash path is stored with forward slashes.
  runCommand("sd_load", "1, 'snd\\tone.wav'");
  CSoundSlot& slot = g_soundSlots[1];
  EXPECT_STREQ(slot.name, "snd/tone.wav");
  EXPECT_EQ(slot.getStatus(), 2);
  // Milliseconds become samples at the file's 44,100 Hz: 1000, 2000 and 3000 ms give 44,100,
  // 88,200 and 132,300.
  runCommand("sd_loopTime", "1, 1000, 2000, 3000");
  EXPECT_EQ(slot.loopRestart, 44100);
  EXPECT_EQ(slot.loopStart, 88200);
  EXPECT_EQ(slot.loopEnd, 132300);
  runCommand("sd_loopSample", "1, 5, 6, 7");
  EXPECT_EQ(slot.loopRestart, 5);
  EXPECT_EQ(slot.loopStart, 6);
  EXPECT_EQ(slot.loopEnd, 7);
}

TEST_F(SoundCommandTest, FastForwardStoresValuesWithoutFades) {
  runCommand("sd", "2, 'snd\\tone.wav', 0, 0, 100, 0, 0, 0");
  CSoundSlot& slot = g_soundSlots[2];
  EXPECT_EQ(slot.getStatus(), 0);
  // With g_jumpMode set, the 500 ms fades are dropped: values are stored at once and the fade
  // times stay 0.
  g_jumpMode = 1;
  runCommand("sd_volume", "2, 40, 500");
  runCommand("sd_panpot", "2, -30, 500");
  runCommand("sd_volume2", "2, 50, 500");
  EXPECT_EQ(slot.volume, 40);
  EXPECT_EQ(slot.volumeFadeTime, 0);
  EXPECT_EQ(slot.pan, -30);
  EXPECT_EQ(slot.panFadeTime, 0);
  EXPECT_EQ(slot.volume2, 50);
  EXPECT_EQ(slot.volume2FadeTime, 0);
  // sd_load still carries out a waiting request while fast-forwarding, but loads nothing.
  g_jumpMode = 0;
  // When not fast-forwarding, a stop with a 1,000 ms fade leaves a waiting request for slot 2.
  runCommand("sd_stop", "2, 0, 1000");
  g_jumpMode = 1;
  runCommand("sd_load", "2, 'snd/tone.wav'");
  EXPECT_FALSE(hasPendingSound(2));
  EXPECT_EQ(slot.getStatus(), 2);
  EXPECT_STREQ(slot.name, "");
}

TEST_F(SoundCommandTest, SlotsOutsideTheRangeAreReportedOnTheConsole) {
  testing::internal::CaptureStdout();
  // Slots 30 and -1 are both out of range; each is expected on the console followed by a newline.
  runCommand("sd", "30, 'snd/tone.wav', 0, 0, 100, 0, 0, 0");
  runCommand("sd_volume", "-1, 50, 0");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("30\n"), std::string::npos) << out;
  EXPECT_NE(out.find("-1\n"), std::string::npos) << out;
}

}  // namespace
