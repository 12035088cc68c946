// The mixing core and the buffer layer, sample by sample, on a device mixed by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_mixer.h"

namespace {

struct Format {
  uint16_t channels, bits;
  uint32_t rate;
};

AudioFormat waveFormat(Format f) {
  // Block alignment is bytes per frame: 2 channels of 16 bits give 2*16/8 = 4, so 44100 Hz gives
  // 176400 bytes per second; the trailing 0 is the extra-data size.
  const uint16_t align = static_cast<uint16_t>(f.channels * f.bits / 8);
  return AudioFormat{kWaveFormatPcm, f.channels, f.rate, f.rate * align, align, f.bits, 0};
}

class MixerTest : public ::testing::Test {
 protected:
  // A manual device mixes only when audioRenderMix is called, so every test decides exactly how
  // many frames pass.
  void SetUp() override { ASSERT_EQ(audioCreateManualDevice(&device), kDsOk); }
  void TearDown() override {
    // Buffers are released before the device they were created on.
    for (AudioBuffer* b : buffers) audioReleaseBuffer(b);
    audioReleaseDevice(device);
  }

  // A looping-capable buffer filled with the given bytes, playing at full level.
  AudioBuffer* buffer(Format f, const std::vector<uint8_t>& bytes, uint32_t flags = kDsbCapsGlobalFocus) {
    const AudioFormat format = waveFormat(f);
    // Volume, pan and software location are always added to the caller's flags, so the gain and
    // pan setters are allowed and creation is expected to succeed.
    AudioBufferDesc desc{36, flags | kDsbCapsCtrlVolume | kDsbCapsCtrlPan | kDsbCapsLocSoftware,
                         static_cast<uint32_t>(bytes.size()), 0, &format, {}};
    AudioBuffer* b = nullptr;
    EXPECT_EQ(audioCreateBuffer(device, &desc, &b), kDsOk);
    // A failed creation has already been recorded by the EXPECT, and the null is handed back
    // without locking.
    if (!b) return nullptr;
    void* p1 = nullptr;
    uint32_t n1 = 0;
    EXPECT_EQ(audioLock(b, 0, static_cast<uint32_t>(bytes.size()), &p1, &n1, nullptr, nullptr), kDsOk);
    // Only the first lock region is filled, which covers everything because the lock starts at 0
    // and spans the whole buffer.
    std::memcpy(p1, bytes.data(), n1);
    audioUnlock(b, p1, n1, nullptr, 0);
    buffers.push_back(b);
    return b;
  }

  std::vector<int16_t> mix(int frames) {
    // Interleaved stereo, two samples per frame, prefilled with 12345 so a sample the mixer failed
    // to write shows up, including silence expected as 0.
    std::vector<int16_t> out(2 * frames, 12345);
    audioRenderMix(device, out.data(), frames);
    return out;
  }

  uint32_t cursor(AudioBuffer* b) {
    uint32_t play = 0;
    audioGetCurrentPosition(b, &play, nullptr);
    return play;
  }

  AudioDevice* device = nullptr;
  std::vector<AudioBuffer*> buffers;
};

// Bytes are copied in host order, matching how the mixer reads 16-bit samples.
std::vector<uint8_t> words(std::initializer_list<int16_t> values) {
  std::vector<uint8_t> bytes(values.size() * 2);
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

// Applies an attenuation in hundredths of a decibel as 10^(h/2000): -602 gives a factor near one
// half, so 20000 maps to about 10000; -10000 gives 10^-5, which rounds to 0.
int16_t scaled(int value, double hundredthsDb) {
  return static_cast<int16_t>(std::nearbyint(static_cast<float>(value) *
                                             static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0))));
}

TEST_F(MixerTest, GainsAndPansScaleEachSide) {
  struct Case {
    int32_t volume, pan;
    int16_t left, right;
  } cases[] = {
      {0, 0, 20000, -20000},
      {-602, 0, scaled(20000, -602), scaled(-20000, -602)},
      {0, 602, scaled(20000, -602), -20000},
      {0, -1000, 20000, scaled(-20000, -1000)},
      {-300, 300, scaled(20000, -600), scaled(-20000, -300)},
      {-10000, 0, 0, 0},
      {0, 10000, 0, -20000},
      {0, -10000, 20000, 0},
  };
  // Two identical stereo frames, so each looping mix sees the same input wherever the cursor
  // stands.
  AudioBuffer* b = buffer({2, 16, 44100}, words({20000, -20000, 20000, -20000}));
  audioPlay(b, kDsbPlayLooping);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    ASSERT_EQ(audioSetVolume(b, c.volume), kDsOk);
    ASSERT_EQ(audioSetPan(b, c.pan), kDsOk);
    const std::vector<int16_t> out = mix(2);
    EXPECT_EQ(out[0], c.left);
    EXPECT_EQ(out[1], c.right);
    EXPECT_EQ(out[2], c.left);
  }
}

TEST_F(MixerTest, FormatsAndRatesReachStereo16) {
  // 8-bit unsigned mono: 0xC0 is +64 × 256 on both sides.
  AudioBuffer* b8 = buffer({1, 8, 44100}, {0xC0, 0x40, 0xC0, 0x40});
  audioPlay(b8, kDsbPlayLooping);
  // 0x40 is 64 below the 0x80 midpoint, so it becomes -64 × 256 = -16384.
  EXPECT_EQ(mix(2), (std::vector<int16_t>{16384, 16384, -16384, -16384}));
  audioStop(b8);

  // 16-bit mono at half rate: every second output frame lies halfway between two.
  AudioBuffer* half = buffer({1, 16, 22050}, words({1000, 3000, -1000, 5000}));
  audioPlay(half, kDsbPlayLooping);
  // Source frames 1000, 3000, -1000, 5000 stretch to 1000, 2000, 3000, 1000, -1000, 2000, 5000,
  // then 3000, which is halfway between 5000 and the looped-back 1000.
  EXPECT_EQ(mix(8), (std::vector<int16_t>{1000, 1000, 2000, 2000, 3000, 3000, 1000, 1000, -1000, -1000,
                                           2000, 2000, 5000, 5000, 3000, 3000}));
  audioStop(half);

  // Double rate: every second source frame is skipped.
  AudioBuffer* twice = buffer({2, 16, 88200}, words({1, 2, 3, 4, 5, 6, 7, 8}));
  audioPlay(twice, kDsbPlayLooping);
  // Source frames (1,2),(3,4),(5,6),(7,8) are stepped by two, giving (1,2),(5,6), then the loop
  // restarts.
  EXPECT_EQ(mix(4), (std::vector<int16_t>{1, 2, 5, 6, 1, 2, 5, 6}));
}

TEST_F(MixerTest, SumsClampAndSilentBuffersStillMove) {
  AudioBuffer* a = buffer({2, 16, 44100}, words({30000, -30000, 0, 0}));
  AudioBuffer* b = buffer({2, 16, 44100}, words({30000, -30000, 0, 0}));
  audioPlay(a, kDsbPlayLooping);
  audioPlay(b, kDsbPlayLooping);
  // 30000 + 30000 clamps to 32767 and -60000 clamps to -32768.
  EXPECT_EQ(mix(1), (std::vector<int16_t>{32767, -32768}));
  audioSetVolume(b, kDsbVolumeMin);
  // With b silenced, only a's second frame, which is zero, is heard.
  EXPECT_EQ(mix(1), (std::vector<int16_t>{0, 0}));
  EXPECT_EQ(cursor(b), 0u);  // two frames played: wrapped
}

TEST_F(MixerTest, CursorWrapsAndStopKeepsThePosition) {
  // 100 frames of 4 bytes each: mixing 150 frames wraps once and leaves the cursor at frame 50.
  std::vector<uint8_t> ring(100 * 4);
  AudioBuffer* b = buffer({2, 16, 44100}, ring);
  audioPlay(b, kDsbPlayLooping);
  mix(150);
  EXPECT_EQ(cursor(b), 50u * 4);
  EXPECT_TRUE(audioIsPlaying(b));
  audioStop(b);
  // A stopped buffer does not advance while the device keeps mixing.
  mix(30);
  EXPECT_EQ(cursor(b), 50u * 4);
  audioSetCurrentPosition(b, 10 * 4 + 3);  // rounded down to its frame
  EXPECT_EQ(cursor(b), 10u * 4);

  // Without the looping flag a buffer stops at its end.
  audioPlay(b, 0);
  // Starting from frame 10, only 90 frames remain, so 200 mixed frames run past the end.
  mix(200);
  EXPECT_FALSE(audioIsPlaying(b));
}

TEST_F(MixerTest, BuffersWithoutGlobalFocusAreSilentWithoutFocus) {
  // Flags 0 leaves out global focus for this buffer only.
  AudioBuffer* local = buffer({2, 16, 44100}, words({100, 200, 300, 400}), 0);
  AudioBuffer* global = buffer({2, 16, 44100}, words({1, 2, 3, 4}));
  audioPlay(local, kDsbPlayLooping);
  audioPlay(global, kDsbPlayLooping);
  audioSetManualFocus(device, false);
  // Without focus only the global buffer's first frame (1,2) is heard, yet the local one still
  // advances one frame, to byte 4.
  EXPECT_EQ(mix(1), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(cursor(local), 4u);
  audioSetManualFocus(device, true);
  // Both are now on their second frames: 300+3 and 400+4.
  EXPECT_EQ(mix(1), (std::vector<int16_t>{303, 404}));
}

TEST_F(MixerTest, CreationRefusesWhatItCannotPlay) {
  struct Case {
    AudioFormat format;
    uint32_t flags, bytes;
    int32_t result;
  } cases[] = {
      {waveFormat({2, 16, 44100}), kDsbCapsLocSoftware, 400, kDsOk},
      {waveFormat({2, 16, 44100}), kDsbCapsLocHardware | kDsbCapsStatic, 400, kDsErrUnsupported},
      {{3, 2, 44100, 352800, 8, 32, 0}, 0, 400, kDsErrBadFormat},  // float
      {waveFormat({2, 24, 44100}), 0, 600, kDsErrBadFormat},
      {waveFormat({6, 16, 44100}), 0, 1200, kDsErrBadFormat},
      {waveFormat({2, 16, 99}), 0, 400, kDsErrBadFormat},
      {waveFormat({2, 16, 200001}), 0, 400, kDsErrBadFormat},
      {waveFormat({1, 8, 100}), 0, 400, kDsOk},
      {waveFormat({2, 16, 44100}), 0, 402, kDsErrInvalidParam},
  };
  for (const Case& c : cases) {
    AudioBufferDesc desc{36, c.flags, c.bytes, 0, &c.format, {}};
    AudioBuffer* b = nullptr;
    EXPECT_EQ(audioCreateBuffer(device, &desc, &b), c.result) << c.format.channels << "/" << c.format.bitsPerSample;
    if (b) buffers.push_back(b);
  }
  // A null window is refused when setting the cooperative level.
  EXPECT_EQ(audioSetCooperativeLevel(device, nullptr, kDssclPriority), kDsErrInvalidParam);
}

TEST_F(MixerTest, LockSplitsAtTheRingsEnd) {
  AudioBuffer* b = buffer({2, 16, 44100}, std::vector<uint8_t>(64));
  void *p1, *p2;
  uint32_t n1, n2;
  // In a 64-byte ring, 32 bytes from offset 48 split into 16 up to the end and 16 from the start,
  // so p2 is the ring's start and p1 lies 48 bytes past it.
  ASSERT_EQ(audioLock(b, 48, 32, &p1, &n1, &p2, &n2), kDsOk);
  EXPECT_EQ(n1, 16u);
  EXPECT_EQ(n2, 16u);
  EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 48);
  // 65 bytes is more than the ring holds and is refused.
  EXPECT_EQ(audioLock(b, 0, 65, &p1, &n1, &p2, &n2), kDsErrInvalidParam);
}

}  // namespace
