// Slot operations the commands, the movie, the settings and the saves drive.
#include "sound/sound_slot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio.h"
#include "platform/clock.h"
#include "runtime/cpu.h"
#include "runtime/log.h"
#include "sound/sound_cache.h"
#include "sound/sound_decoders.h"
#include "sound/sound_device.h"
#include "sound/sound_messages.h"
#include "sound/wuvorbis_api.h"

CSoundSlot g_soundSlots[kSoundSlotCount];
// One lock for all slots: unload swaps a slot's buffer pointers out and releases them while
// holding it.
std::mutex g_soundBufferLock;

// status 2 is stopped. A new slot has volume, volume2 and channel volume at 100, is enabled, and
// keeps effective volume 0 until init computes it.
CSoundSlot::CSoundSlot()
    : head{},
      device(nullptr),
      vorbisCallbacks{},
      decoder{},
      halfBytes(0),
      bufferBytes(0),
      halfStart{0, 0},
      thread(nullptr),
      threadRun(0),
      playCursor(0),
      buffer(nullptr),
      buffer8(nullptr),
      loopRestart(0),
      loopStart(0),
      loopEnd(0),
      sampleRate(0),
      pan(0),
      panFadeTime(0),
      panCurrent(0.0),
      panTarget(0),
      panFadeStart(0),
      volume(100),
      volume2(100),
      channelVolume(100),
      effectiveChannelVolume(0),
      channelEnabled(1),
      volumeFadeTime(0),
      volume2FadeTime(0),
      volumeCurrent(100.0),
      volume2Current(100.0),
      volumeTarget(0),
      volume2Target(0),
      volumeFadeStart(0),
      volume2FadeStart(0),
      stopAfterFade(0),
      status(2),
      silentHalves(0),
      repeatsLeft(0),
      pausePosition(0),
      name{},
      slotNumber(0) {}

// Destruction unloads, which stops a running thread and releases the buffers.
CSoundSlot::~CSoundSlot() { unload(); }

// Numbers outside 0..kSoundSlotCount-1 are printed with the message and give null, which sdPlay,
// sdStop and sdStatus turn into -1.
CSoundSlot* soundSlot(int32_t number) {
  if (number >= 0 && number < kSoundSlotCount) return &g_soundSlots[number];
  std::printf("%s%d\n", kSoundSlotOutOfRange, number);
  std::fflush(stdout);
  return nullptr;
}

int CSoundSlot::init(CSoundDevice* soundDevice, int slot) {
  // A slot that is already bound is left as it is, so a second sdCreate does not rebind it.
  if (device) return 1;
  device = soundDevice;
  slotNumber = slot;
  // The channel values stay as they are (100 and on from construction) until the settings
  // code hands its own over.
  if (g_wuvorbis.module) {
    // The plug-in's detected CPU mask loses the bits of features that the process's own check did
    // not find. Each slot's init sets the mask again.
    uint32_t mask = g_wuvorbis.DetectCPU();
    if (!(g_cpuFeatures & kCpuSse2)) mask &= ~0x00A00000u;
    if (!(g_cpuFeatures & kCpuSse)) mask &= ~0x004C0000u;
    if (!(g_cpuFeatures & kCpuMmx)) mask &= ~0x00020000u;
    g_wuvorbis.SetCPUType(mask);
  }
  vorbisCallbacks = kMemoryStreamCallbacks;
  std::memset(name, 0, sizeof name);
  // Computes effectiveChannelVolume from the construction values and Master. applyVolume does
  // nothing yet, since there is no buffer.
  applyMasterVolume();
  return 1;
}

void CSoundSlot::unload() {
  pausePosition = 0;
  volumeFadeTime = 0;
  panFadeTime = 0;
  status = 2;
  silentHalves = 0;
  // A thread that would not end keeps what it may still touch.
  const bool threadEnded = thread ? stopThread() : true;
  status = 2;  // an empty slot is stopped, also when its thread had ended already
  {
    std::lock_guard<std::mutex> guard(g_soundBufferLock);
    // The pointers become null under the lock whether or not the thread ended, so later calls see
    // no buffer. They are released only when the thread ended.
    AudioBuffer* const held8 = buffer8.exchange(nullptr);
    AudioBuffer* const held = buffer.exchange(nullptr);
    if (threadEnded) {
      if (held8) {
        audioStop(held8);
        audioReleaseBuffer(held8);
      }
      if (held) audioReleaseBuffer(held);
    }
  }
  // If the thread is still running, the pointer is cleared but the block and Vorbis state stay.
  // The cache entry is dropped in both cases.
  if (head.source.data) {
    if (head.source.kind == kSoundKindVorbis && g_wuvorbis.module && threadEnded) g_wuvorbis.ov_clear(head.vorbisState);
    if (threadEnded) releaseSoundData(head.source.data);
    head.source.data = nullptr;
    removeSoundCacheEntry(head.nameHash);
  }
  // An empty slot answers every query as one that never held a file. A thread that would
  // not end still reads the decoder and the header, so they stay for it.
  if (threadEnded) {
    decoder = {};
    head.source = {};
    sampleRate = 0;
    loopRestart = loopStart = loopEnd = 0;
  }
  std::memset(name, 0, sizeof name);
}

void CSoundSlot::applyVolume(double volumeValue, double volume2Value) {
  // buffer8 is read once into b, so an unload clearing it in between cannot change which buffer is
  // set.
  if (AudioBuffer* b = buffer8) audioSetVolume(b, volumeToDecibel(effectiveChannelVolume, volumeValue, volume2Value));
}

void CSoundSlot::moveDecoderToSample(int32_t sample) {
  if (!decoder.seekSample) return;
  // decoderLock keeps seeks and position queries from using the decoder at the same time.
  std::lock_guard<std::mutex> guard(decoderLock);
  decoder.seekSample(*this, sample);
}

int32_t CSoundSlot::decoderTellSample() {
  if (!decoder.tellSample) return 0;
  std::lock_guard<std::mutex> guard(decoderLock);
  return decoder.tellSample(*this);
}

void CSoundSlot::play(int32_t loops, int32_t fade, int32_t start) {
  if (!buffer8) return;
  // loops 0 gives repeatsLeft -1, the endless case restartLoopingSounds looks for, and loops 3
  // gives 2.
  repeatsLeft = loops - 1;
  // A fade-in starts from 0 toward the slot's volume. The target is taken before volume is zeroed,
  // and the fade length is stored last. A fade of 1 or less sets the volume at once.
  if (fade > 1) {
    volumeFadeStart = timeGetTime();
    volumeTarget = volume.load();
    volume = 0;
    volumeCurrent = 0.0;
    stopAfterFade = 0;
    audioSetVolume(buffer8, kDsbVolumeMin);
    volumeFadeTime = fade;
  } else {
    volumeFadeTime = 0;
    applyVolume(volume, volume2);
  }
  if (pausePosition != 0 && status == 0) {
    pause(0);
  } else {
    const bool wasStopped = status == 2;
    if (wasStopped) pausePosition = 0;  // a position recorded while stopped is not a pause
    // The thread ends before the decoder moves (a thread that faded out has ended already).
    const bool restart = threadReleased() || !thread;
    if (restart && thread) stopThread();
    if (start != 0) {
      moveDecoderToSample(start);
    } else if (loopRestart != 0) {
      moveDecoderToSample(loopRestart);
    } else if (restart) {
      moveDecoderToSample(0);
    }
    status = 0;
    if (restart) {
      // The buffer is rewound to 0 before the new thread starts.
      audioStop(buffer8);
      audioSetCurrentPosition(buffer8, 0);
      startThread();
      return;
    }
  }
  resumeThread();
}

int CSoundSlot::stop(int32_t fade) {
  if (!buffer8) {
    // Without a buffer only the name is cleared, and -1 tells sd_stop that nothing was loaded.
    name[0] = 0;
    return -1;
  }
  // A fade stop starts a fade to 0 and sets stopAfterFade. A fade of 1 or less silences the buffer
  // and unloads at once.
  if (fade > 1) {
    stopAfterFade = 1;
    beginFade(volumeFade(), 0, fade);
    return 0;
  }
  audioSetVolume(buffer8, kDsbVolumeMin);
  unload();
  return 0;
}

int CSoundSlot::pause(int32_t flag) {
  // Without a buffer only the bookkeeping changes. Pausing records position 1, the least non-zero
  // value, since 0 means not paused.
  if (!buffer8) {
    if (flag == 0) {
      pausePosition = 0;
    } else if (pausePosition == 0) {
      status = 1;
      pausePosition = 1;
    }
    return 0;
  }
  if (flag == 0) {
    // Resuming stops any thread, rewinds the buffer, seeks the decoder to the kept sample and
    // starts a new thread.
    if (pausePosition == 0) return 0;
    if (thread) stopThread();
    audioSetCurrentPosition(buffer8, 0);
    moveDecoderToSample(pausePosition);
    pausePosition = 0;
    startThread();
    return 0;
  }
  if (pausePosition != 0) return 0;
  status = 1;
  // The decoder position is read before the buffer stops, and a position of 0 is kept as 1 so the
  // pause still counts.
  const int32_t position = decoderTellSample();
  audioStop(buffer8);
  pausePosition = std::max(position, 1);
  return 0;
}

void CSoundSlot::seekSample(int32_t sample) {
  if (!buffer8) return;
  // While not playing, a seek only records the position (at least 1), which pause(0) resumes from.
  if (status != 0) {
    pausePosition = std::max(sample, 1);
    return;
  }
  if (thread) stopThread();
  audioStop(buffer8);
  audioSetCurrentPosition(buffer8, 0);
  moveDecoderToSample(std::max(sample, 0));
  startThread();
}

void CSoundSlot::seekTime(int32_t ms) {
  if (!buffer8) return;
  if (status != 0) {
    // 1500 ms at 44100 Hz gives sample 66150. The 64-bit product keeps long times from wrapping.
    const int64_t sample = static_cast<int64_t>(ms) * sampleRate / 1000;
    pausePosition = sample < 1 ? 1 : static_cast<int32_t>(sample);
    return;
  }
  if (thread) stopThread();
  audioStop(buffer8);
  audioSetCurrentPosition(buffer8, 0);
  {
    std::lock_guard<std::mutex> guard(decoderLock);
    decoder.seekTime(*this, std::max(ms, 0));
  }
  startThread();
}

int32_t CSoundSlot::getNowSample() {
  int32_t result;
  if (buffer8) {
    uint32_t cursor = 0;
    audioGetCurrentPosition(buffer8, &cursor, nullptr);
    const uint32_t half = static_cast<uint32_t>(halfBytes);
    const uint32_t align = static_cast<uint32_t>(head.source.blockAlign);
    // The cursor is a byte offset into the two-half buffer, and halfStart holds each half's first
    // sample. With halfBytes 65536 and blockAlign 4, cursor 70000 gives halfStart[1] + 4464/4 =
    // halfStart[1] + 1116.
    result = cursor < half ? halfStart[0] + static_cast<int32_t>(cursor / align)
                           : halfStart[1] + static_cast<int32_t>((cursor - half) / align);
  } else {
    // Without a buffer the decoder's own position is returned.
    result = decoderTellSample();
  }
  return std::max(result, 0);
}

int32_t CSoundSlot::getNowTime() {
  int32_t result;
  if (buffer8) {
    uint32_t cursor = 0;
    audioGetCurrentPosition(buffer8, &cursor, nullptr);
    const uint32_t half = static_cast<uint32_t>(halfBytes);
    const int h = cursor < half ? 0 : 1;
    const uint32_t offset = h == 0 ? cursor : cursor - half;
    // halfStart 44100 at 44100 Hz is 1000 ms, and 17640 bytes at 176400 B/s add 100 ms.
    // offset×1000 fits 32 bits because a half is at most 1024 KiB, and zero rates give 0.
    const int64_t startMs = sampleRate ? static_cast<int64_t>(halfStart[h]) * 1000 / sampleRate : 0;
    const uint32_t bytesPerSecond = static_cast<uint32_t>(head.source.bytesPerSecond);
    result = static_cast<int32_t>(startMs) + static_cast<int32_t>(bytesPerSecond ? offset * 1000u / bytesPerSecond : 0);
  } else if (decoder.tellTime) {
    std::lock_guard<std::mutex> guard(decoderLock);
    result = decoder.tellTime(*this);
  } else {
    result = 0;
  }
  return std::max(result, 0);
}

int32_t CSoundSlot::getTotalSample() {
  // An empty slot, or a decoder without this query, reports 0, and negative results are clamped to
  // 0.
  if (!decoder.totalSample || !head.source.data) return 0;
  std::lock_guard<std::mutex> guard(decoderLock);
  return std::max(decoder.totalSample(*this), 0);
}

int32_t CSoundSlot::getTotalTime() {
  if (!decoder.totalTime || !head.source.data) return 0;
  std::lock_guard<std::mutex> guard(decoderLock);
  return std::max(decoder.totalTime(*this), 0);
}

// Each fade refers to this slot's own atomics, so beginFade and setWithoutFade change the slot's
// fields directly.
SoundFade CSoundSlot::volumeFade() { return {volume, volumeCurrent, volumeTarget, volumeFadeTime, volumeFadeStart}; }
SoundFade CSoundSlot::volume2Fade() {
  return {volume2, volume2Current, volume2Target, volume2FadeTime, volume2FadeStart};
}
SoundFade CSoundSlot::panFade() { return {pan, panCurrent, panTarget, panFadeTime, panFadeStart}; }

void CSoundSlot::setVolume(int32_t value, int32_t fade) {
  if (!buffer8) return;
  // The same value with no fade running changes nothing. While a fade runs, even the same value
  // ends or restarts it.
  if (value == volume && volumeFadeTime == 0) return;
  // Fades run only while playing, and a paused or stopped slot takes the value at once.
  if (fade > 1 && status == 0) {
    stopAfterFade = 0;  // a pending fade-out stop is cancelled
    beginFade(volumeFade(), value, fade);
    return;
  }
  setWithoutFade(volumeFade(), value);
  applyVolume(volume, volume2);
}

void CSoundSlot::setVolume2(int32_t value, int32_t fade) {
  // Without a buffer volume2 is still stored. loadInto leaves it alone, so it counts once a buffer
  // exists.
  if (!buffer8) {
    volume2 = value;
    return;
  }
  if (value == volume2 && volume2FadeTime == 0) return;
  if (fade > 1 && status == 0) {
    beginFade(volume2Fade(), value, fade);
    return;
  }
  setWithoutFade(volume2Fade(), value);
  applyVolume(volume, volume2);
}

void CSoundSlot::setPanpot(int32_t value, int32_t fade) {
  if (!buffer8) return;
  if (value == pan && panFadeTime == 0) return;
  if (fade > 1 && status == 0) {
    beginFade(panFade(), value, fade);
    return;
  }
  setWithoutFade(panFade(), value);
  // The pan reaches the buffer at once through panToDecibel.
  audioSetPan(buffer8, panToDecibel(value));
}

void CSoundSlot::setChannelVolume(int32_t value) {
  // effectiveChannelVolume is recomputed only on a change. A Master change leaves channelVolume
  // equal, so it needs applyMasterVolume.
  if (value != channelVolume) {
    channelVolume = value;
    effectiveChannelVolume = effectiveChannelVolumeOf(channelEnabled, channelVolume);
  }
  applyVolume(volume, volume2);
}

void CSoundSlot::setChannelMute(int32_t value) {
  if (value != channelEnabled) {
    channelEnabled = value;
    effectiveChannelVolume = effectiveChannelVolumeOf(channelEnabled, channelVolume);
  }
  applyVolume(volume, volume2);
}

void CSoundSlot::applyMasterVolume() {
  // Recomputes from the current Master entry even when this slot's own channel values have not
  // changed.
  effectiveChannelVolume = effectiveChannelVolumeOf(channelEnabled, channelVolume);
  applyVolume(volume, volume2);
}
