// The sd and sd_stop cores, delayed requests and the fast-forward rules.
#include <gtest/gtest.h>

#include "script/core/line_loop.h"
#include "sound/sound_fixture.h"
#include "sound/sound_requests.h"

namespace {

// TearDown resets the pending-request list and the jump mode because both are globals shared by
// every test, so a request left pending would otherwise fire in the next test.
class RequestTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    writeFile("tone.wav", waveFile(2, 16, 44100, rampFrames(3000)));
  }
  void TearDown() override {
    g_pendingSounds.clear();
    g_jumpMode = 0;
    SoundTest::TearDown();
  }
};

TEST_F(RequestTest, DelayedSoundStartsAtTheFirstCommitDue) {
  g_soundSlots[1].volume2 = 77;
  EXPECT_EQ(sdPlay(1, "tone.wav", 0, 500, 100, 0, 0, 0), 0);
  clockStepTestTime(100);
  EXPECT_EQ(sdStatus(1), 0);  // pending
  runDueSoundRequests();
  EXPECT_TRUE(hasPendingSound(1));
  EXPECT_STREQ(g_soundSlots[1].name, "");
  // The clock stands at 499 of the 500 delay, so the request still waits; the next step reaches
  // exactly 500 and starts it.
  clockStepTestTime(399);
  runDueSoundRequests();
  EXPECT_TRUE(hasPendingSound(1));
  clockStepTestTime(1);
  runDueSoundRequests();
  EXPECT_FALSE(hasPendingSound(1));
  EXPECT_STREQ(g_soundSlots[1].name, "tone.wav");
  EXPECT_EQ(sdStatus(1), 0);
  EXPECT_EQ(g_soundSlots[1].volume2, 77);  // the delayed path keeps the second volume

  // An immediate play resets the second volume to g_bgmMax, unlike the delayed path above.
  EXPECT_EQ(sdPlay(2, "tone.wav", 0, 0, 100, 0, 0, 0), 0);
  EXPECT_EQ(g_soundSlots[2].volume2, g_bgmMax);
  // A missing file and slot 30 both fail with -1 at request time.
  EXPECT_EQ(sdPlay(2, "missing.wav", 0, 0, 100, 0, 0, 0), -1);
  EXPECT_EQ(sdPlay(30, "tone.wav", 0, 0, 100, 0, 0, 0), -1);
  EXPECT_EQ(sdStatus(-1), -1);
}

TEST_F(RequestTest, ADueRequestForAMissingFileIsReportedOnceAndDropped) {
  sdPlay(4, "missing.wav", 0, 10, 100, 0, 1, 0);
  clockStepTestTime(10);
  runDueSoundRequests();
  runDueSoundRequests();
  EXPECT_FALSE(hasPendingSound(4));
  const std::string log = this->log();
  int attempts = 0;
  // Counts matches by searching again one byte past each hit; the trailing space keeps the
  // filename from matching itself inside longer text.
  for (size_t at = log.find("missing.wav "); at != std::string::npos; at = log.find("missing.wav ", at + 1)) ++attempts;
  EXPECT_EQ(attempts, 1) << log;
}

TEST_F(RequestTest, StopEmptiesTheNameAtOnceWhileTheSoundFades) {
  sdPlay(3, "tone.wav", 0, 0, 100, 0, 0, 0);
  pump(2);
  // The name clears at once, yet the status stays 0 (playing) until the 1000 ms fade has run out.
  EXPECT_EQ(sdStop(3, 1000, 0), 0);
  EXPECT_STREQ(g_soundSlots[3].name, "");
  EXPECT_EQ(sdStatus(3), 0);
  pump(120);
  EXPECT_EQ(sdStatus(3), 2);

  // A delayed stop waits; a later sd carries it out first.
  sdPlay(5, "tone.wav", 0, 0, 100, 0, 0, 0);
  EXPECT_EQ(sdStop(5, 0, 300), 0);
  EXPECT_STREQ(g_soundSlots[5].name, "tone.wav");
  // The pending stop from sdStop(5, 0, 300) is carried out before this sd loads, so no stop stays
  // queued.
  sdPlay(5, "tone.wav", 0, 0, 100, 0, 1, 0);
  EXPECT_FALSE(hasPendingSound(5));
  EXPECT_STREQ(g_soundSlots[5].name, "tone.wav");
  EXPECT_EQ(sdStop(7, 0, 0), -1);  // nothing loaded
}

TEST_F(RequestTest, FastForwardRecordsEndlessSoundsAndRestartsThemAfterwards) {
  g_jumpMode = 1;
  // In jump mode slot 1 is kept loaded but not playing, with repeatsLeft -1. Slot 3 is dropped
  // entirely.
  sdPlay(1, "tone.wav", 0, 0, 60, -20, 0, 0);
  sdPlay(3, "tone.wav", 0, 0, 100, 0, 1, 0);
  EXPECT_STREQ(g_soundSlots[1].name, "tone.wav");
  EXPECT_EQ(g_soundSlots[1].repeatsLeft, -1);
  EXPECT_EQ(g_soundSlots[1].getStatus(), 2);
  EXPECT_STREQ(g_soundSlots[3].name, "");
  EXPECT_EQ(g_soundSlots[3].getStatus(), 2);
  g_jumpMode = 0;
  // The restart fades slot 1 up to its requested volume of 60 over 1000 ms and keeps its pan of
  // -20.
  restartLoopingSounds();
  EXPECT_EQ(g_soundSlots[1].getStatus(), 0);
  EXPECT_EQ(g_soundSlots[1].volumeTarget, 60);
  EXPECT_EQ(g_soundSlots[1].volumeFadeTime, 1000);
  EXPECT_EQ(g_soundSlots[1].pan, -20);
  EXPECT_EQ(g_soundSlots[3].getStatus(), 2);
}

}  // namespace
