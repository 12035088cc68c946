// The audio layer: the sound device and its buffers, in the shape of DirectSound 8, over
// one SDL audio device (44,100 Hz, signed 16-bit, stereo) that our mixer feeds.
//
// A buffer is a byte ring in its own PCM format (8-bit unsigned or 16-bit signed, mono or
// stereo, 100 to 200,000 Hz). Lock hands out pointers into the ring; the mixer reads it
// while the buffer plays. Every buffer call takes the buffer's mutex briefly, so streaming
// threads and the main thread may call in at once. Result codes are DirectSound's.
//
// A device made by audioCreateManualDevice has no SDL device behind it: nothing plays
// until the caller mixes by hand with audioRenderMix (tests step the mixer this way).
#pragma once
#include <cstdint>

struct AudioDevice;  // IDirectSound8
struct AudioBuffer;  // IDirectSoundBuffer / IDirectSoundBuffer8 (one object, two references)

// Result codes.
constexpr int32_t kDsOk = 0;
constexpr int32_t kDsErrUnsupported = static_cast<int32_t>(0x80004001);
constexpr int32_t kDsErrOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr int32_t kDsErrInvalidParam = static_cast<int32_t>(0x80070057);
constexpr int32_t kDsErrInvalidCall = static_cast<int32_t>(0x88780032);
constexpr int32_t kDsErrBadFormat = static_cast<int32_t>(0x88780064);
constexpr int32_t kDsErrNoDriver = static_cast<int32_t>(0x88780078);

// Buffer creation flags (DSBCAPS_*).
constexpr uint32_t kDsbCapsStatic = 0x00000002;
constexpr uint32_t kDsbCapsLocHardware = 0x00000004;
constexpr uint32_t kDsbCapsLocSoftware = 0x00000008;
constexpr uint32_t kDsbCapsCtrlPan = 0x00000040;
constexpr uint32_t kDsbCapsCtrlVolume = 0x00000080;
constexpr uint32_t kDsbCapsCtrlPositionNotify = 0x00000100;
constexpr uint32_t kDsbCapsGlobalFocus = 0x00008000;
constexpr uint32_t kDsbCapsGetCurrentPosition2 = 0x00010000;

constexpr uint32_t kDsbPlayLooping = 0x00000001;
constexpr uint32_t kDssclPriority = 2;
constexpr int32_t kDsbVolumeMin = -10000;
constexpr int32_t kDsbPanLeft = -10000;
constexpr int32_t kDsbPanRight = 10000;
constexpr uint16_t kWaveFormatPcm = 1;

// WAVEFORMATEX.
struct AudioFormat {
  uint16_t formatTag;
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  uint16_t extraSize;
};

// DSBUFFERDESC.
struct AudioBufferDesc {
  uint32_t size;
  uint32_t flags;
  uint32_t bufferBytes;
  uint32_t reserved;
  const AudioFormat* format;
  uint8_t algorithm3d[16];
};

// DirectSoundCreate8 with the default playback device: opens the SDL audio device.
int32_t audioCreateDevice(AudioDevice** device);
// A device with no output; audioRenderMix is its only way to play.
int32_t audioCreateManualDevice(AudioDevice** device);
// GetDeviceID of the default playback device: kDsOk when one exists.
int32_t audioDefaultDeviceId(uint8_t id[16]);
// SetCooperativeLevel: the window (SDL_Window*) must exist; its focus decides what
// buffers without kDsbCapsGlobalFocus play.
int32_t audioSetCooperativeLevel(AudioDevice* device, void* window, uint32_t level);
// Releases the device (closing the SDL device); its buffers must be released first.
void audioReleaseDevice(AudioDevice* device);
// Mixes `frames` frames of the device's playing buffers into out (stereo, 16-bit).
void audioRenderMix(AudioDevice* device, int16_t* out, int frames);
// Overrides the window focus a manual device mixes with (tests).
void audioSetManualFocus(AudioDevice* device, bool focused);

int32_t audioCreateBuffer(AudioDevice* device, const AudioBufferDesc* desc, AudioBuffer** buffer);
// QueryInterface for IDirectSoundBuffer8: a second reference to the same buffer.
int32_t audioQueryBuffer8(AudioBuffer* buffer, AudioBuffer** buffer8);
// Drops one reference; the last one removes the buffer from its device.
void audioReleaseBuffer(AudioBuffer* buffer);

int32_t audioLock(AudioBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                  void** part2, uint32_t* bytes2);
int32_t audioUnlock(AudioBuffer* buffer, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
int32_t audioPlay(AudioBuffer* buffer, uint32_t flags);
// Stops playing; the position stays.
int32_t audioStop(AudioBuffer* buffer);
int32_t audioSetVolume(AudioBuffer* buffer, int32_t volume);
int32_t audioSetPan(AudioBuffer* buffer, int32_t pan);
// The play cursor is the frames consumed × block align, wrapping at the buffer's size;
// the write cursor is given the same value.
int32_t audioGetCurrentPosition(AudioBuffer* buffer, uint32_t* play, uint32_t* write);
int32_t audioSetCurrentPosition(AudioBuffer* buffer, uint32_t offset);
// Whether the buffer is playing (GetStatus's DSBSTATUS_PLAYING).
bool audioIsPlaying(AudioBuffer* buffer);
