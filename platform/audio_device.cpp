// The audio layer over one SDL audio device: buffers in their own formats, mixed by
// mixVoices in the device's callback.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_mixer.h"
#include "platform/window.h"

// One sound buffer: it owns the byte ring, and its `voice` points into that ring for the mixer.
// `volume` and `pan` keep the values last set, in hundredths of a decibel, so either one can be
// changed without losing the other.
struct AudioBuffer {
  AudioDevice* device = nullptr;
  std::mutex lock;
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t size = 0;
  uint16_t blockAlign = 0;
  uint32_t flags = 0;
  int32_t volume = 0;
  int32_t pan = 0;
  // The creator's handle counts as 1, and each audioQueryBuffer8 adds one; the buffer is deleted
  // only when the count reaches zero.
  int references = 1;
  MixVoice voice;
};

// Either opened on an SDL device, whose callback mixes `buffers`, or manual with sdlDevice 0,
// where the caller runs audioRenderMix itself.
struct AudioDevice {
  SDL_AudioDeviceID sdlDevice = 0;
  std::mutex lock;  // guards `buffers`; taken before any buffer's lock
  std::vector<AudioBuffer*> buffers;
  // Atomic because the callback thread reads it through focusedNow without holding `lock`.
  std::atomic<void*> window{nullptr};
  bool manual = false;
  std::atomic<bool> manualFocus{true};
};

namespace {

// Buffer sizes outside [kMinBufferBytes, kMaxBufferBytes] are rejected by audioCreateBuffer.
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;
constexpr uint32_t kMinBufferBytes = 4;

// SDL gives the length in bytes; one output frame is 2 channels × 2 bytes, so 4096 bytes become
// 1024 frames.
void sdlCallback(void* userdata, Uint8* stream, int length) {
  audioRenderMix(static_cast<AudioDevice*>(userdata), reinterpret_cast<int16_t*>(stream),
                 length / static_cast<int>(kMixChannels * sizeof(int16_t)));
}

// Accepts mono or stereo PCM at 8 or 16 bits; blockAlign must match exactly, for example 2 × 16 /
// 8 = 4 for 16-bit stereo.
bool formatSupported(const AudioFormat& f) {
  if (f.formatTag != kWaveFormatPcm) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  if (f.samplesPerSec < 100 || f.samplesPerSec > 200000) return false;
  return f.blockAlign == f.channels * f.bitsPerSample / 8;
}

// A non-manual device with no window set yet counts as focused.
bool focusedNow(AudioDevice* device) {
  if (device->manual) return device->manualFocus.load();
  void* window = device->window.load();
  return window == nullptr || platformWindowHasFocus(window);
}

}  // namespace

// On any failure *device stays null and the unique_ptr frees the half-built device.
int32_t audioCreateDevice(AudioDevice** device) {
  if (!device) return kDsErrInvalidParam;
  *device = nullptr;
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return kDsErrNoDriver;
  auto created = std::make_unique<AudioDevice>();
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = kMixChannels;
  want.samples = 1024;
  want.callback = sdlCallback;
  // The callback gets the AudioDevice back as userdata, which is how it reaches the buffer list.
  want.userdata = created.get();
  SDL_AudioSpec have{};
  // With 0 allowed changes SDL converts to the requested spec itself, so the mixer always writes
  // kMixRate 16-bit stereo.
  created->sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (created->sdlDevice == 0) return kDsErrNoDriver;
  // Unpausing starts the callback, which then mixes whatever buffers are registered.
  SDL_PauseAudioDevice(created->sdlDevice, 0);
  *device = created.release();
  return kDsOk;
}

// No SDL device is opened; focus comes from audioSetManualFocus instead of a window.
int32_t audioCreateManualDevice(AudioDevice** device) {
  if (!device) return kDsErrInvalidParam;
  *device = new AudioDevice;
  (*device)->manual = true;
  return kDsOk;
}

// Succeeds with an all-zero id whenever SDL reports at least one output device.
int32_t audioDefaultDeviceId(uint8_t id[16]) {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return kDsErrNoDriver;
  if (SDL_GetNumAudioDevices(0) <= 0) return kDsErrNoDriver;
  std::memset(id, 0, 16);
  return kDsOk;
}

// Levels 1 to 3 are accepted but not stored; only the window is kept, for focus checks.
int32_t audioSetCooperativeLevel(AudioDevice* device, void* window, uint32_t level) {
  if (!device || !window || level == 0 || level > 3) return kDsErrInvalidParam;
  device->window.store(window);
  return kDsOk;
}

void audioReleaseDevice(AudioDevice* device) {
  if (!device) return;
  // Closing the SDL device first stops the callback before the device memory goes.
  if (device->sdlDevice != 0) SDL_CloseAudioDevice(device->sdlDevice);
  delete device;
}

void audioSetManualFocus(AudioDevice* device, bool focused) { device->manualFocus.store(focused); }

// Holds the device lock and then every buffer's lock, in list order, for the whole mix, so Play,
// Stop, SetPosition and the like on other threads wait until the block is done.
void audioRenderMix(AudioDevice* device, int16_t* out, int frames) {
  // Read before locking: focus needs only the atomics.
  const bool focused = focusedNow(device);
  std::lock_guard<std::mutex> guard(device->lock);
  MixVoice* voices[256];
  AudioBuffer* locked[256];
  const int count = static_cast<int>(std::min<size_t>(device->buffers.size(), 256));
  for (int k = 0; k < count; ++k) {
    locked[k] = device->buffers[k];
    locked[k]->lock.lock();
    voices[k] = &locked[k]->voice;
  }
  mixVoices(out, frames, voices, count, focused);
  for (int k = 0; k < count; ++k) locked[k]->lock.unlock();
}

int32_t audioCreateBuffer(AudioDevice* device, const AudioBufferDesc* desc, AudioBuffer** buffer) {
  if (!device || !desc || !buffer || !desc->format) return kDsErrInvalidParam;
  *buffer = nullptr;
  if (desc->flags & kDsbCapsLocHardware) return kDsErrUnsupported;  // software mixing only
  if ((desc->flags & kDsbCapsLocSoftware) && (desc->flags & kDsbCapsLocHardware)) return kDsErrInvalidParam;
  const AudioFormat& format = *desc->format;
  if (!formatSupported(format)) return kDsErrBadFormat;
  // Sizes must be whole frames: with blockAlign 4, 4100 bytes pass and 4102 are rejected.
  if (desc->bufferBytes < kMinBufferBytes || desc->bufferBytes > kMaxBufferBytes ||
      desc->bufferBytes % format.blockAlign != 0)
    return kDsErrInvalidParam;
  auto created = std::make_unique<AudioBuffer>();
  created->bytes.reset(new (std::nothrow) uint8_t[desc->bufferBytes]);
  if (!created->bytes) return kDsErrOutOfMemory;
  // Silence is 0x80, the midpoint, for unsigned 8-bit data and 0 for signed 16-bit data.
  std::memset(created->bytes.get(), format.bitsPerSample == 8 ? 0x80 : 0, desc->bufferBytes);
  created->device = device;
  created->size = desc->bufferBytes;
  created->blockAlign = format.blockAlign;
  created->flags = desc->flags;
  MixVoice& v = created->voice;
  v.data = created->bytes.get();
  v.frames = desc->bufferBytes / format.blockAlign;
  v.channels = format.channels;
  v.bits = format.bitsPerSample;
  v.rate = format.samplesPerSec;
  // A 22,050 Hz buffer gets a step of 0.5 in 32.32 fixed point, so it advances half a source frame
  // per output frame.
  v.step = mixStepForRate(format.samplesPerSec);
  v.globalFocus = (desc->flags & kDsbCapsGlobalFocus) != 0;
  // The buffer is appended only after it is fully set up, under the device lock, so the callback
  // never sees a partial buffer.
  std::lock_guard<std::mutex> guard(device->lock);
  device->buffers.push_back(created.get());
  *buffer = created.release();
  return kDsOk;
}

// Hands back the same object with one more reference; each handle needs its own
// audioReleaseBuffer.
int32_t audioQueryBuffer8(AudioBuffer* buffer, AudioBuffer** buffer8) {
  if (!buffer || !buffer8) return kDsErrInvalidParam;
  std::lock_guard<std::mutex> guard(buffer->lock);
  ++buffer->references;
  *buffer8 = buffer;
  return kDsOk;
}

void audioReleaseBuffer(AudioBuffer* buffer) {
  if (!buffer) return;
  AudioDevice* device = buffer->device;
  // Device lock before buffer lock, the same order audioRenderMix uses.
  std::lock_guard<std::mutex> deviceGuard(device->lock);
  {
    std::lock_guard<std::mutex> guard(buffer->lock);
    // Releases other than the last return here with the buffer still listed.
    if (--buffer->references > 0) return;
  }
  auto& list = device->buffers;
  list.erase(std::remove(list.begin(), list.end(), buffer), list.end());
  delete buffer;
}

// Hands out pointers straight into the ring and splits a region that runs past the end: with size
// 1000, offset 900 and 300 bytes, part1 gets 100 bytes at 900 and part2 gets 200 bytes at 0.
int32_t audioLock(AudioBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                  void** part2, uint32_t* bytes2) {
  if (!buffer || !part1 || !bytes1) return kDsErrInvalidParam;
  std::lock_guard<std::mutex> guard(buffer->lock);
  if (offset >= buffer->size || bytes == 0 || bytes > buffer->size) return kDsErrInvalidParam;
  const uint32_t first = std::min(bytes, buffer->size - offset);
  *part1 = buffer->bytes.get() + offset;
  *bytes1 = first;
  if (part2) *part2 = first < bytes ? buffer->bytes.get() : nullptr;
  if (bytes2) *bytes2 = bytes - first;
  // A null part2 is allowed only when the region fits without wrapping.
  if (!part2 && first < bytes) return kDsErrInvalidParam;
  return kDsOk;
}

// Nothing to copy back, since audioLock gave out direct pointers.
int32_t audioUnlock(AudioBuffer* buffer, void*, uint32_t, void*, uint32_t) {
  return buffer ? kDsOk : kDsErrInvalidParam;
}

int32_t audioPlay(AudioBuffer* buffer, uint32_t flags) {
  if (!buffer) return kDsErrInvalidParam;
  std::lock_guard<std::mutex> guard(buffer->lock);
  buffer->voice.looping = (flags & kDsbPlayLooping) != 0;
  // Position is left as it is, so Play after Stop resumes where the voice stopped.
  buffer->voice.playing = true;
  return kDsOk;
}

int32_t audioStop(AudioBuffer* buffer) {
  if (!buffer) return kDsErrInvalidParam;
  std::lock_guard<std::mutex> guard(buffer->lock);
  buffer->voice.playing = false;
  return kDsOk;
}

int32_t audioSetVolume(AudioBuffer* buffer, int32_t volume) {
  if (!buffer || volume > 0 || volume < kDsbVolumeMin) return kDsErrInvalidParam;
  if (!(buffer->flags & kDsbCapsCtrlVolume)) return static_cast<int32_t>(0x8878001E);  // DSERR_CONTROLUNAVAIL
  std::lock_guard<std::mutex> guard(buffer->lock);
  buffer->volume = volume;
  // Both gains are recomputed from the stored volume and pan together.
  mixGainsOf(buffer->volume, buffer->pan, &buffer->voice.gainLeft, &buffer->voice.gainRight);
  return kDsOk;
}

int32_t audioSetPan(AudioBuffer* buffer, int32_t pan) {
  if (!buffer || pan < kDsbPanLeft || pan > kDsbPanRight) return kDsErrInvalidParam;
  if (!(buffer->flags & kDsbCapsCtrlPan)) return static_cast<int32_t>(0x8878001E);
  std::lock_guard<std::mutex> guard(buffer->lock);
  buffer->pan = pan;
  mixGainsOf(buffer->volume, buffer->pan, &buffer->voice.gainLeft, &buffer->voice.gainRight);
  return kDsOk;
}

int32_t audioGetCurrentPosition(AudioBuffer* buffer, uint32_t* play, uint32_t* write) {
  if (!buffer) return kDsErrInvalidParam;
  std::lock_guard<std::mutex> guard(buffer->lock);
  // The whole-frame part times blockAlign: frame 10.5 with blockAlign 4 gives 40. The play and
  // write cursors are the same value.
  const uint32_t cursor = static_cast<uint32_t>(buffer->voice.position >> 32) * buffer->blockAlign;
  if (play) *play = cursor;
  if (write) *write = cursor;
  return kDsOk;
}

int32_t audioSetCurrentPosition(AudioBuffer* buffer, uint32_t offset) {
  if (!buffer) return kDsErrInvalidParam;
  std::lock_guard<std::mutex> guard(buffer->lock);
  if (offset >= buffer->size) return kDsErrInvalidParam;
  // Rounded down to a whole frame, with the fraction cleared: offset 41 with blockAlign 4 gives
  // frame 10.
  buffer->voice.position = static_cast<uint64_t>(offset / buffer->blockAlign) << 32;
  return kDsOk;
}

bool audioIsPlaying(AudioBuffer* buffer) {
  if (!buffer) return false;
  std::lock_guard<std::mutex> guard(buffer->lock);
  return buffer->voice.playing;
}
