// Slots against a mixer stepped by hand: plays and loops, running out, fades, pause and
// seek, the play position, voice ducking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "sound/sound_fade.h"
#include "sound/sound_fixture.h"

namespace {

constexpr int kToneFrames = 1500;

class SlotTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    writeFile("ramp.wav", waveFile(2, 16, 44100, rampFrames(kToneFrames)));
  }
  CSoundSlot& loaded(int number) {
    CSoundSlot& slot = g_soundSlots[number];
    EXPECT_EQ(slot.load("ramp.wav", 0, 0), 1);
    return slot;
  }
};

int expectedRamp(int k) { return k % kToneFrames % 1000 + 1; }

// Frames of `left` from `first` on that follow the ramp played from its frame 0.
int rampRun(const std::vector<int16_t>& left, int first = 0) {
  int n = 0;
  while (first + n < static_cast<int>(left.size()) && left[first + n] == expectedRamp(n)) ++n;
  return n;
}

TEST_F(SlotTest, LoopsPlayThatManyTimesThenTwoSilentHalvesEndTheSound) {
  struct Case {
    int loops, frames;
  } cases[] = {{1, kToneFrames}, {3, 3 * kToneFrames}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loops);
    CSoundSlot& slot = loaded(3);
    EXPECT_EQ(slot.getStatus(), 2);
    slot.play(c.loops, 0, 0);
    const std::vector<int16_t> left = pump(40);
    EXPECT_EQ(rampRun(left), c.frames);
    EXPECT_TRUE(std::all_of(left.begin() + c.frames, left.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(slot.getStatus(), 2);
    EXPECT_STREQ(slot.name, "");
  }
  CSoundSlot& endless = loaded(3);
  endless.play(0, 0, 0);
  EXPECT_EQ(rampRun(pump(60)), 60 * 441);
  EXPECT_EQ(endless.getStatus(), 0);
  EXPECT_STREQ(endless.name, "ramp.wav");
}

TEST_F(SlotTest, ASilentRunOutIsExactlyTwoHalves) {
  CSoundSlot& slot = loaded(3);
  slot.play(1, 0, 0);
  std::vector<int> states;  // silentHalves, or 9 once the slot has stopped
  for (int i = 0; i < 40; ++i) {
    pump(1);
    const int state = slot.getStatus() == 2 ? 9 : slot.silentHalves.load();
    if (states.empty() || states.back() != state) states.push_back(state);
  }
  // The first pass fills both halves and the data ends in half 1.
  EXPECT_EQ(states, (std::vector<int>{2, 1, 9}));
}

TEST_F(SlotTest, FadeOutStopEndsTheThreadAndKeepsTheFile) {
  CSoundSlot& slot = loaded(3);
  slot.play(0, 0, 0);
  pump(5);
  EXPECT_EQ(slot.stop(500), 0);
  const std::vector<int16_t> left = pump(60);
  // Halfway through the fade the level is about half.
  const int mid = 25 * 441;
  const double ratio = std::abs(left[mid]) / static_cast<double>(expectedRamp(5 * 441 + mid));
  EXPECT_NEAR(ratio, 0.5, 0.06);
  EXPECT_EQ(slot.getStatus(), 2);
  EXPECT_EQ(slot.threadRun, -1);
  EXPECT_STREQ(slot.name, "ramp.wav");
  EXPECT_EQ(slot.getTotalSample(), kToneFrames);
  EXPECT_EQ(left.back(), 0);

  // Play after a fade-out starts again (the fade left the volume at 0); a fade of 1 or
  // less stops and unloads at once.
  slot.setVolume(100, 0);
  slot.play(0, 0, 0);
  EXPECT_EQ(rampRun(pump(5)), 5 * 441);
  EXPECT_EQ(slot.stop(1), 0);
  EXPECT_EQ(slot.getTotalSample(), 0);
  EXPECT_EQ(slot.stop(0), -1);
}

TEST_F(SlotTest, PauseAndSeekRecordPositions) {
  CSoundSlot& slot = loaded(3);
  slot.play(0, 0, 0);
  pump(3);
  EXPECT_EQ(slot.pause(1), 0);
  EXPECT_EQ(slot.getStatus(), 1);
  const int32_t paused = slot.pausePosition;
  EXPECT_GT(paused, 0);
  slot.pause(1);  // already paused: nothing
  EXPECT_EQ(slot.pausePosition, paused);
  slot.seekSample(0);
  EXPECT_EQ(slot.pausePosition, 1);
  slot.seekTime(1500);
  EXPECT_EQ(slot.pausePosition, 66150);
  slot.seekSample(700);
  slot.pause(0);  // resume from frame 700
  EXPECT_EQ(slot.getStatus(), 0);
  EXPECT_EQ(slot.pausePosition, 0);
  const std::vector<int16_t> left = pump(2);
  EXPECT_EQ(left[0], expectedRamp(700));
  EXPECT_EQ(left[100], expectedRamp(800));
  slot.pause(0);  // no recorded position: nothing
  EXPECT_EQ(slot.getStatus(), 0);

  // On a playing slot a seek restarts the stream there.
  slot.seekSample(1200);
  EXPECT_EQ(pump(1)[0], expectedRamp(1200));
  // setVolume with a fade on a paused slot sets the value at once.
  slot.pause(1);
  slot.setVolume(40, 1000);
  EXPECT_EQ(slot.volume, 40);
  EXPECT_EQ(slot.volumeFadeTime, 0);
}

TEST_F(SlotTest, NowSampleReadsTheCursorInItsHalf) {
  CSoundSlot& slot = loaded(3);
  slot.halfStart[1] = 88200;
  audioSetCurrentPosition(slot.buffer8, static_cast<uint32_t>(slot.halfBytes) + 1000);
  EXPECT_EQ(slot.getNowSample(), 88450);
  EXPECT_EQ(slot.getNowTime(), 2000 + 1000 * 1000 / 176400);
  EXPECT_EQ(g_soundSlots[5].getNowSample(), 0);  // never loaded
  EXPECT_EQ(g_soundSlots[5].getTotalTime(), 0);
}

TEST_F(SlotTest, OnlySlot20DucksMusicAndEffects) {
  CSoundSlot& music = loaded(1);
  CSoundSlot& effect = loaded(4);
  music.setVolume2(g_bgmMax, 0);
  effect.setVolume2(g_seMax, 0);
  music.play(0, 0, 0);
  effect.play(0, 0, 0);
  loaded(21).play(0, 0, 0);
  pump(3);
  EXPECT_EQ(g_voiceDucked, 0);
  EXPECT_EQ(music.volume2, g_bgmMax);

  CSoundSlot& voice = loaded(20);
  voice.play(0, 0, 0);
  pump(1);
  EXPECT_EQ(g_voiceDucked, 1);
  EXPECT_EQ(music.volume2Target, g_bgmMin);
  EXPECT_EQ(music.volume2FadeTime, g_fadeVolDown);
  pump(30);
  EXPECT_EQ(music.volume2, g_bgmMin);
  EXPECT_EQ(effect.volume2, g_seMin);

  voice.stop(0);
  pump(1);
  EXPECT_EQ(g_voiceDucked, 0);
  EXPECT_EQ(music.volume2FadeTime, 4 * g_fadeVolDown);
  pump(110);
  EXPECT_EQ(music.volume2, g_bgmMax);
  EXPECT_EQ(effect.volume2, g_seMax);
}

TEST_F(SlotTest, LoadRefusesBeforeTheDeviceAndUnsupportedFiles) {
  writeFile("float.wav", waveFile(2, 32, 44100, std::string(64, '\0'), 3));
  writeFile("junk.bin", std::string(100, 'x'));
  CSoundSlot& slot = g_soundSlots[3];
  // A failed load leaves the slot empty, also the one that was playing.
  ASSERT_EQ(slot.load("ramp.wav", 0, 0), 1);
  slot.play(0, 0, 0);
  for (const char* file : {"float.wav", "junk.bin", "missing.wav"}) {
    EXPECT_EQ(slot.load(file, 0, 0), 0) << file;
    EXPECT_STREQ(slot.name, "") << file;
    EXPECT_EQ(slot.head.source.data, nullptr) << file;
    EXPECT_EQ(slot.getStatus(), 2) << file;
  }
  EXPECT_EQ(slot.load(std::string(300, 'a').c_str(), 0, 0), 0);
  const std::string log = this->log();
  EXPECT_NE(log.find("float.wav"), std::string::npos);
  EXPECT_NE(log.find("junk.bin"), std::string::npos);
  EXPECT_EQ(soundSlot(30), nullptr);
  EXPECT_EQ(soundSlot(-1), nullptr);
}

}  // namespace

namespace {

TEST_F(SlotTest, HardwareBuffersFallBackToSoftwareOnce) {
  g_hardwareSound = 1;
  EXPECT_EQ(g_soundSlots[3].load("ramp.wav", 0, 0), 1);
  EXPECT_EQ(g_soundSlots[4].load("ramp.wav", 0, 0), 1);
  EXPECT_EQ(g_hardwareSound, 0);
  const std::string log = this->log();
  const size_t first = log.find("HardWare");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("HardWare", first + 1), std::string::npos) << log;
}

TEST_F(SlotTest, ChannelsAndMasterScaleEverySlot) {
  CSoundSlot& slot = loaded(3);
  slot.play(0, 0, 0);
  EXPECT_EQ(rampRun(pump(1)), 441);
  g_volumeMute[kChannelMaster].volume = 0;
  slot.applyMasterVolume();
  EXPECT_EQ(slot.effectiveChannelVolume, 0);
  EXPECT_EQ(pump(1)[100], 0);
  g_volumeMute[kChannelMaster].volume = 100;
  slot.applyMasterVolume();
  slot.setChannelMute(0);
  EXPECT_EQ(pump(1)[100], 0);
  slot.setChannelMute(1);
  slot.setChannelVolume(50);  // e = 50: g = 0.5
  const std::vector<int16_t> left = pump(1);
  EXPECT_NEAR(left[100] / double(expectedRamp(3 * 441 + 100)), std::pow(10.0, -602 / 2000.0), 0.01);
}

TEST_F(SlotTest, ASlotHasFullChannelValuesUntilTheSettingsHandThemOver) {
  g_volumeMute[kChannelBgm] = {30, 0};
  auto slot = std::make_unique<CSoundSlot>();
  slot->init(&g_soundDevice, 1);
  EXPECT_EQ(slot->channelVolume, 100);
  EXPECT_EQ(slot->channelEnabled, 1);
  slot->setChannelVolume(g_volumeMute[kChannelBgm].volume);
  slot->setChannelMute(g_volumeMute[kChannelBgm].enabled);
  EXPECT_EQ(slot->channelVolume, 30);
  EXPECT_EQ(slot->channelEnabled, 0);
}

extern "C" void getVolumeMute(unsigned int index, int** volume, int** enabled);
extern "C" void getSoundSe(int** volume, int** enabled);

TEST(SoundExports, ChannelPairsByIndexAndByName) {
  int* volume = nullptr;
  int* enabled = nullptr;
  getVolumeMute(8, &volume, &enabled);
  EXPECT_EQ(volume, nullptr);
  EXPECT_EQ(enabled, nullptr);
  getVolumeMute(0, &volume, &enabled);
  EXPECT_EQ(volume, &g_volumeMute[kChannelFlag].volume);
  EXPECT_EQ(enabled, &g_volumeMute[kChannelFlag].enabled);
  getSoundSe(&volume, nullptr);
  EXPECT_EQ(volume, &g_volumeMute[kChannelSe].volume);
}

// A fade between any two 32-bit values: the step's product wraps in 32 bits as it always
// did, and a fade started over a running one takes its current value, held in range.
TEST(SoundFades, AnyStartAndTargetStepAndRestartDefined) {
  struct Case {
    int32_t from, target, length;
    uint32_t elapsed;
    double current;     // after the step
    int32_t restarted;  // the start value of a fade begun then
  } cases[] = {
      {0, 100, 1000, 500, 50.0, 50},
      {100, 0, 4, 3, 25.0, 25},
      {INT32_MAX, INT32_MIN, 4, 3, INT32_MAX + 0.75, INT32_MAX},  // (-2^32 + 1) * 3 wraps to 3
      {INT32_MIN, INT32_MAX, 4, 2, INT32_MIN - 0.5, INT32_MIN},   // (2^32 - 1) * 2 wraps to -2
      {0, 2000000, 3000000, 2000000, 1385447424 / 3000000.0, 461},  // 4 * 10^12 wraps to 1385447424
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    std::atomic<int32_t> value{c.from}, target{0}, time{0};
    std::atomic<double> current{static_cast<double>(c.from)};
    std::atomic<uint32_t> start{0};
    const SoundFade fade{value, current, target, time, start};
    beginFade(fade, c.target, c.length);
    start = 1000;
    EXPECT_FALSE(stepFade(fade, 1000 + c.elapsed));
    EXPECT_EQ(current.load(), c.current);
    beginFade(fade, 0, 10);
    EXPECT_EQ(value.load(), c.restarted);
  }
}

}  // namespace
