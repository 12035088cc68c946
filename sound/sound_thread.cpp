// The streaming thread of a slot: refills the buffer half that is not playing, runs the
// slot's fades and the voice ducking, once every 10 ms.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/audio.h"
#include "platform/clock.h"
#include "runtime/log.h"
#include "sound/sound_device.h"
#include "sound/sound_messages.h"
#include "sound/sound_slot.h"

// Runs each slot's streaming worker: once its gate opens, it repeats one pass every 10 ms until
// the slot is asked to end. A pass first fills half 0 and starts looping play. It then runs the
// voice ducking, steps the pan and volume fades, and refills whichever half the play cursor has
// left. startThread launches a released thread; createSuspendedThread launches a held one that
// resumeThread releases. stopThread sets threadRun to 0 and waits for finishThread to set it to
// -1, while in manual mode no std::thread is made and stepSoundThreads runs the passes.
struct SoundThread {
  std::thread worker;
  std::atomic<int> gate{0};  // 1 once released (a thread is created held)
  bool started = false;      // half 0 filled and the buffer playing
  // The half to refill next; half 0 is filled at the start, so half 1 comes first.
  int nextHalf = 1;
  bool manual = false;  // no worker: stepSoundThreads runs its passes
};

namespace {

constexpr uint32_t kPassMs = 10;
constexpr int kEndWaitMs = 10000;

// Copied into each SoundThread at launch, so a change reaches only threads launched afterwards.
std::atomic<bool> g_manualThreads{false};

// Voice ducking: slot 20 playing lowers the music and the effects, its end lifts them.
void runVoiceDucking() {
  std::lock_guard<std::mutex> guard(g_soundBufferLock);
  const bool voicePlaying = g_soundSlots[20].status == 0;
  // Every slot's thread runs this, and g_voiceDucked lets only the first pass that sees slot 20
  // start or stop change the volumes; lifting takes four times the fade and happens whatever the
  // VolDown flags say.
  if (g_voiceDucked == 0 && voicePlaying) {
    g_voiceDucked = 1;
    if (g_bgmVolDown)
      for (int s = 1; s <= 2; ++s) g_soundSlots[s].setVolume2(g_bgmMin, g_fadeVolDown);
    if (g_seVolDown)
      for (int s = 3; s <= 9; ++s) g_soundSlots[s].setVolume2(g_seMin, g_fadeVolDown);
  } else if (g_voiceDucked == 1 && !voicePlaying) {
    g_voiceDucked = 0;
    for (int s = 1; s <= 2; ++s) g_soundSlots[s].setVolume2(g_bgmMax, 4 * g_fadeVolDown);
    for (int s = 3; s <= 9; ++s) g_soundSlots[s].setVolume2(g_seMax, 4 * g_fadeVolDown);
  }
}

void finishThread(CSoundSlot& slot) {
  if (slot.buffer8) audioStop(slot.buffer8);
  slot.status = 2;
  slot.threadRun = -1;
}

// One pass of the thread; false when the thread is to end (then finishThread ran).
bool threadPass(CSoundSlot& slot, SoundThread& t) {
  // Runs once: half 0 is filled and play starts only if the slot was not already asked to end, and
  // that end is then taken below in the same pass.
  if (!t.started) {
    if (slot.threadRun != 0) {
      slot.fillHalf(0);
      audioPlay(slot.buffer8, kDsbPlayLooping);
      t.nextHalf = 1;
    }
    t.started = true;
  }
  // threadRun 0 comes from stopThread or from a failed buffer lock in fillHalf.
  if (slot.threadRun == 0) {
    finishThread(slot);
    return false;
  }
  runVoiceDucking();
  const uint32_t now = timeGetTime();
  if (slot.panFadeTime != 0) {
    stepFade(slot.panFade(), now);
    audioSetPan(slot.buffer8, panToDecibel(slot.panCurrent));
  }
  if (slot.volumeFadeTime != 0) {
    const bool over = stepFade(slot.volumeFade(), now);
    if (over && slot.stopAfterFade) {
      finishThread(slot);
      return false;
    }
    // When both fades run, their current values combine; otherwise the other volume is its settled
    // value.
    if (slot.volume2FadeTime != 0) {
      stepFade(slot.volume2Fade(), now);
      slot.applyVolume(slot.volumeCurrent, slot.volume2Current);
    } else {
      slot.applyVolume(slot.volumeCurrent, slot.volume2);
    }
  } else if (slot.volume2FadeTime != 0) {
    stepFade(slot.volume2Fade(), now);
    slot.applyVolume(slot.volume, slot.volume2Current);
  }
  uint32_t cursor = 0;
  audioGetCurrentPosition(slot.buffer8, &cursor, nullptr);
  slot.playCursor = cursor;
  if (slot.status == 0) {
    // With halfBytes 8192, a cursor of 1000 lies in half 0, so half 1 is refilled and nextHalf
    // becomes 0; at cursor 9000 half 0 is refilled. A paused or stopped slot refills nothing.
    const bool inHalf0 = cursor < static_cast<uint32_t>(slot.halfBytes);
    if (inHalf0 && t.nextHalf == 1) {
      slot.fillHalf(1);
      t.nextHalf = 0;
    } else if (!inHalf0 && t.nextHalf == 0) {
      slot.fillHalf(0);
      t.nextHalf = 1;
    }
  }
  return true;
}

void soundThread(CSoundSlot* slot, SoundThread* t) {
  // Blocks while the gate is 0; a thread launched released passes at once.
  t->gate.wait(0);
  while (threadPass(*slot, *t)) platformSleep(kPassMs);
}

SoundThread* launch(CSoundSlot& slot, bool released) {
  SoundThread* t = new SoundThread;
  t->gate = released ? 1 : 0;
  t->manual = g_manualThreads;
  if (t->manual) return t;
  // std::thread throws when no thread can be made, and the caller then gets null.
  try {
    t->worker = std::thread(soundThread, &slot, t);
  } catch (...) {
    delete t;
    return nullptr;
  }
  return t;
}

}  // namespace

void setSoundThreadsManual(bool manual) { g_manualThreads = manual; }

void stepSoundThreads() {
  for (CSoundSlot& slot : g_soundSlots) {
    SoundThread* t = slot.thread;
    // Only manual threads that were released and have not ended take a pass.
    if (t && t->manual && t->gate == 1 && slot.threadRun != -1) threadPass(slot, *t);
  }
}

bool CSoundSlot::createSuspendedThread() {
  thread = launch(*this, false);
  return thread != nullptr;
}

void CSoundSlot::resumeThread() {
  if (!thread || thread->gate == 1) return;
  thread->gate = 1;
  thread->gate.notify_all();
}

bool CSoundSlot::threadReleased() const { return thread && thread->gate == 1; }

void CSoundSlot::startThread() {
  // threadRun and status are set before launch, so the first pass fills and plays rather than
  // ending at once.
  if (thread) stopThread();
  threadRun = 1;
  status = 0;
  silentHalves = 0;
  thread = launch(*this, true);
  if (!thread) unload();
}

bool CSoundSlot::stopThread() {
  SoundThread* t = thread;
  status = 1;
  silentHalves = 0;
  if (threadRun > 0) threadRun = 0;
  if (!t) return true;
  resumeThread();  // a held thread passes its gate and ends at once
  if (t->manual) {
    // With no worker, the end a pass would take is taken here.
    if (threadRun != -1) finishThread(*this);
    delete t;
    thread = nullptr;
    return true;
  }
  const auto began = std::chrono::steady_clock::now();
  // Polls every 1 ms for finishThread's -1, for at most kEndWaitMs.
  while (threadRun != -1) {
    if (std::chrono::steady_clock::now() - began > std::chrono::milliseconds(kEndWaitMs)) {
      reportError(kSoundThreadNotEnded);
      t->worker.detach();  // left running; it and what it touches are kept
      thread = nullptr;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  t->worker.join();
  delete t;
  thread = nullptr;
  return true;
}

int CSoundSlot::fillHalf(int half) {
  void* region = nullptr;
  uint32_t bytes = 0;
  if (audioLock(buffer8, static_cast<uint32_t>(half * halfBytes), static_cast<uint32_t>(halfBytes), &region, &bytes,
                nullptr, nullptr) != kDsOk) {
    // The next pass sees 0 and ends the thread.
    threadRun = 0;
    return 0;
  }
  uint8_t* out = static_cast<uint8_t*>(region);
  // Silence of 8-bit unsigned WAVE data is 0x80.
  const SoundSource& source = head.source;
  const int silence = source.kind == kSoundKindWave && source.data && source.data[34] == 8 ? 0x80 : 0;
  // Held across the tell and the reads, so the main thread's seeks never fall between them.
  std::lock_guard<std::mutex> guard(decoderLock);
  halfStart[half] = decoder.tellSample(*this);
  // After the data ends, silentHalves counts 2 down. The half filled next is silent, and when the
  // half holding the last data has played and comes up for refill, the slot reads as stopped and
  // its name is cleared.
  if (status != 0 || silentHalves != 0) {
    if (silentHalves != 0 && --silentHalves == 0) {
      status = 2;
      name[0] = 0;
    }
    std::memset(out, silence, bytes);
  } else {
    int32_t offset = 0;
    int bitstream = -1;
    bool justJumped = false;
    const int32_t size = static_cast<int32_t>(bytes);
    while (offset < size) {
      // Asks for 16-bit signed little-endian samples.
      const int32_t got = decoder.read(*this, out + offset, size - offset, 0, 2, 1, &bitstream);
      if (got < 0) {
        status = 2;
        break;
      }
      if (got == 0) {
        // Nothing right after a jump: the loop holds no data, so it ends like the last play.
        if (repeatsLeft == 0 || justJumped) {
          std::memset(out + offset, silence, static_cast<size_t>(size - offset));
          silentHalves = 2;
          break;
        }
        // -1 repeats forever and is never counted down; otherwise each restart spends one.
        if (repeatsLeft > 0) --repeatsLeft;
        decoder.seekSample(*this, loopRestart);
        justJumped = true;
      } else {
        justJumped = false;
      }
      // With repeatsLeft 2, reaching loopEnd makes it 1 and jumps to loopStart, and the next time
      // makes it 0; play then runs on to the end of the data and stops there.
      if (repeatsLeft != 0 && decoder.tellSample(*this) >= loopEnd) {
        if (repeatsLeft > 0) --repeatsLeft;
        decoder.seekSample(*this, loopStart);
        justJumped = true;
      }
      offset += got;
    }
  }
  audioUnlock(buffer8, region, bytes, nullptr, 0);
  return 1;
}
