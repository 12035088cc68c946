// The 30 sound slots: each holds one sound file in memory, its decoder, a looping buffer
// of two halves and a streaming thread that refills the half not being played, runs the
// slot's fades and the voice ducking.
//
// Slot groups: 0 movie sound, 1-2 background music, 3-9 sound effects, 10-14 system sound
// effects, 15-19 system voices, 20-29 voices (channelOfSlot in sound_device.h).
//
// The settings code changes a channel through setChannelVolume / setChannelMute on every
// slot of its group and a Master change through applyMasterVolume on all 30 slots. All
// operations run on the main thread; words the streaming thread polls are atomic.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "sound/sound_fade.h"

class CSoundDevice;
struct AudioBuffer;
struct CSoundSlot;
struct SoundThread;

constexpr int kSoundSlotCount = 30;
constexpr int kSoundNameBytes = 256;
constexpr int kVorbisStateBytes = 960;

// The head of a slot: the file in memory and where the decoder stands in it.
struct SoundSource {
  uint8_t* data;  // the whole file (loadFile block); null when nothing is loaded
  int32_t size;
  int32_t position;  // Ogg: offset of the memory stream; WAVE: offset in the sample data
  int32_t bytesPerSecond;
  int32_t blockAlign;
  int32_t dataLength;  // WAVE sample data bytes
  int32_t kind;        // 0 WAVE PCM, 1 Ogg Vorbis, 2 Ogg Opus
};
constexpr int32_t kSoundKindWave = 0, kSoundKindVorbis = 1, kSoundKindOpus = 2;
// WAVE sample data starts here; only the canonical 44-byte header is read.
constexpr int32_t kWaveDataOffset = 44;

// The head record a sound cache entry shares with a slot.
struct SoundHead {
  SoundSource source;
  uint64_t nameHash;  // crc64_hash of the file name
  alignas(16) uint8_t vorbisState[kVorbisStateBytes];
};

// The memory-stream callbacks handed to the Vorbis plug-in (vorbisfile's ov_callbacks).
struct VorbisCallbacks {
  size_t (*read)(void* destination, size_t size, size_t count, void* source);
  int (*seek)(void* source, int64_t offset, int origin);
  int (*close)(void* source);
  long (*tell)(void* source);
};

// The decoder of a loaded file; samples count frames, times are milliseconds.
struct SoundDecoder {
  void (*seekSample)(CSoundSlot& slot, int32_t sample);
  void (*seekTime)(CSoundSlot& slot, int32_t ms);
  int32_t (*tellSample)(CSoundSlot& slot);
  int32_t (*tellTime)(CSoundSlot& slot);
  int32_t (*totalSample)(CSoundSlot& slot);
  int32_t (*totalTime)(CSoundSlot& slot);
  // Bytes written, 0 at the end of the data, negative on an error.
  int32_t (*read)(CSoundSlot& slot, void* destination, int32_t bytes, int bigEndian, int wordSize, int sign,
                  int* bitstream);
};

struct CSoundSlot {
  SoundHead head;
  CSoundDevice* device;
  VorbisCallbacks vorbisCallbacks;
  SoundDecoder decoder;
  int32_t halfBytes;
  int32_t bufferBytes;
  std::atomic<int32_t> halfStart[2];
  SoundThread* thread;               // null when there is none
  std::atomic<int32_t> threadRun;    // 1 may run, 0 asked to end, -1 ended
  std::atomic<uint32_t> playCursor;
  std::atomic<AudioBuffer*> buffer;
  std::atomic<AudioBuffer*> buffer8;  // other slots' threads reach it through the ducking
  std::atomic<int32_t> loopRestart;
  std::atomic<int32_t> loopStart;
  std::atomic<int32_t> loopEnd;
  int32_t sampleRate;
  std::atomic<int32_t> pan;
  std::atomic<int32_t> panFadeTime;
  std::atomic<double> panCurrent;
  std::atomic<int32_t> panTarget;
  std::atomic<uint32_t> panFadeStart;
  std::atomic<int32_t> volume;
  std::atomic<int32_t> volume2;
  std::atomic<int32_t> channelVolume;
  std::atomic<int32_t> effectiveChannelVolume;
  std::atomic<int32_t> channelEnabled;
  std::atomic<int32_t> volumeFadeTime, volume2FadeTime;
  std::atomic<double> volumeCurrent, volume2Current;
  std::atomic<int32_t> volumeTarget, volume2Target;
  std::atomic<uint32_t> volumeFadeStart, volume2FadeStart;
  std::atomic<int32_t> stopAfterFade;
  std::atomic<int32_t> status;  // 0 playing, 1 paused, 2 stopped
  std::atomic<int32_t> silentHalves;
  std::atomic<int32_t> repeatsLeft;  // -1 endless
  std::atomic<int32_t> pausePosition;
  char name[kSoundNameBytes];
  // Past the slot's own fields: the decoder is used by the streaming thread and the main
  // thread, one at a time.
  std::mutex decoderLock;
  int32_t slotNumber;

  CSoundSlot();
  ~CSoundSlot();
  CSoundSlot(const CSoundSlot&) = delete;
  CSoundSlot& operator=(const CSoundSlot&) = delete;

  int init(CSoundDevice* soundDevice, int slot);
  // 1 ready to play; 0 after a failure, reported, with the slot left empty.
  int load(const char* fileName, int32_t offset, int32_t length);
  // The load's steps after the slot was emptied; a failure may leave part of the file.
  int loadInto(const char* fileName, int32_t offset, int32_t length);
  void unload();
  void play(int32_t loops, int32_t fade, int32_t start);
  int stop(int32_t fade);
  int pause(int32_t flag);
  void seekSample(int32_t sample);
  void seekTime(int32_t ms);
  int32_t getNowSample();
  int32_t getNowTime();
  int32_t getTotalSample();
  int32_t getTotalTime();
  int32_t getStatus() const { return status.load(); }
  void setVolume(int32_t value, int32_t fade);
  void setVolume2(int32_t value, int32_t fade);
  void setPanpot(int32_t value, int32_t fade);
  void setChannelVolume(int32_t value);
  void setChannelMute(int32_t value);
  void applyMasterVolume();
  // Loop points outside 0..totalSamples (the stream's length) are reported and refused.
  int parseLoopComment(char** comments, int64_t totalSamples);

  // Streaming (sound_thread.cpp). stopThread returns false when the thread did not end
  // in 10 s: it is reported and left running, and the slot keeps what it may touch.
  void startThread();
  bool stopThread();
  int fillHalf(int half);
  // Creates the thread held at its gate (load); false when it cannot be created.
  bool createSuspendedThread();
  // Opens the gate of a held thread (ResumeThread); a running thread is unaffected.
  void resumeThread();
  // Whether the thread has passed its gate (running or ended).
  bool threadReleased() const;
  // The decoder moved or read by the main thread, never while the thread decodes.
  void moveDecoderToSample(int32_t sample);
  int32_t decoderTellSample();
  // The three fades' fields as one record each (sound_fade.h).
  SoundFade volumeFade();
  SoundFade volume2Fade();
  SoundFade panFade();
  // Applies the buffer volume of the two given volume values.
  void applyVolume(double volumeValue, double volume2Value);
};

extern CSoundSlot g_soundSlots[kSoundSlotCount];
// Held while a slot's buffer is released, and by the voice ducking while it sets other
// slots' volumes, so a buffer never goes away under a streaming thread.
extern std::mutex g_soundBufferLock;

// The slot of a number, or null (and a console line) for a number outside 0-29.
CSoundSlot* soundSlot(int32_t number);

// Streaming threads the test steps by hand: with manual on, startThread makes no thread;
// stepSoundThreads runs one pass (10 ms of the thread's loop) of every released thread.
void setSoundThreadsManual(bool manual);
void stepSoundThreads();
