// Slots on a device mixed by hand, streaming threads stepped by hand, on the test clock,
// in a fresh game folder. Channel volumes are all 100, so a slot at volume 100 plays its
// samples unchanged; halves are 4 KB (1,024 frames of 16-bit stereo).
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "script/game_folder_fixture.h"
#include "sound/sound_device.h"
#include "sound/sound_slot.h"

// A canonical 44-byte-header WAVE file.
inline std::string waveFile(uint16_t channels, uint16_t bits, uint32_t rate, const std::string& data,
                            uint16_t formatTag = 1) {
  std::string f = "RIFF";
  auto put = [&f](uint32_t v, int n) {
    for (int k = 0; k < n; ++k) f += static_cast<char>(v >> (8 * k));
  };
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  put(36 + static_cast<uint32_t>(data.size()), 4);
  f += "WAVEfmt ";
  put(16, 4);
  put(formatTag, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * align, 4);
  put(align, 2);
  put(bits, 2);
  f += "data";
  put(static_cast<uint32_t>(data.size()), 4);
  return f + data;
}

// Stereo 16-bit frames: frame k is (k % 1000 + 1, -(k % 1000 + 1)).
inline std::string rampFrames(int frames) {
  std::string data(static_cast<size_t>(frames) * 4, '\0');
  for (int k = 0; k < frames; ++k) {
    const int16_t v[2] = {static_cast<int16_t>(k % 1000 + 1), static_cast<int16_t>(-(k % 1000 + 1))};
    std::memcpy(&data[static_cast<size_t>(k) * 4], v, 4);
  }
  return data;
}

class SoundTest : public GameFolderTest {
 protected:
  SoundTest() : GameFolderTest("sound") {}
  void SetUp() override {
    GameFolderTest::SetUp();
    clockUseTestTime(true, 1000);
    setSoundThreadsManual(true);
    for (VolumeMute& c : g_volumeMute) c = {100, 1};
    g_volumeMute[0] = {4, 1};
    ASSERT_EQ(audioCreateManualDevice(&g_soundDevice.device), kDsOk);
    for (int s = 0; s < kSoundSlotCount; ++s) g_soundSlots[s].init(&g_soundDevice, s);
  }
  void TearDown() override {
    shutdownSound();
    for (CSoundSlot& slot : g_soundSlots) slot.volume2 = 100;
    const VolumeMute defaults[kChannelCount] = {{64, 1}, {80, 1}, {80, 1}, {80, 1}, {80, 1}, {80, 1}, {80, 1}, {80, 1}};
    std::memcpy(g_volumeMute, defaults, sizeof defaults);
    g_voiceDucked = 0;
    setSoundThreadsManual(false);
    clockUseTestTime(false);
    GameFolderTest::TearDown();
  }

  // Steps the threads and mixes, 441 frames (10 ms) at a time; returns the left channel.
  std::vector<int16_t> pump(int steps) {
    std::vector<int16_t> left;
    std::vector<int16_t> out(441 * 2);
    for (int i = 0; i < steps; ++i) {
      stepSoundThreads();
      audioRenderMix(g_soundDevice.device, out.data(), 441);
      clockStepTestTime(10);
      for (int k = 0; k < 441; ++k) left.push_back(out[2 * k]);
    }
    return left;
  }

  void writeFile(const std::string& name, const std::string& bytes) { spit(dir_ + name, bytes); }
};
