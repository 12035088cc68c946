// Loading a file into a slot: the decoder for its kind, its loop points and the buffer.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "runtime/convert.h"
#include "runtime/crc.h"
#include "runtime/keyvalue.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "sound/loop_comment.h"
#include "sound/sound_cache.h"
#include "sound/sound_decoders.h"
#include "sound/sound_device.h"
#include "sound/sound_messages.h"
#include "sound/sound_slot.h"
#include "sound/wuvorbis_api.h"

namespace {

// Every slot buffer reports its position, takes notifications and controls volume and pan. The
// focus and location flags are added per load.
constexpr uint32_t kSlotBufferFlags =
    kDsbCapsGetCurrentPosition2 | kDsbCapsCtrlPositionNotify | kDsbCapsCtrlVolume | kDsbCapsCtrlPan;

// Frees the file block of a failed Vorbis open.
void dropVorbisData(CSoundSlot& slot) {
  // Clearing the source means the unload that load runs after this failure finds no data to free a
  // second time.
  releaseSoundData(slot.head.source.data);
  slot.head.source = {};
}

}  // namespace

int CSoundSlot::parseLoopComment(char** comments, int64_t totalSamples) {
  int32_t points[3];
  // points holds the restart, start and end samples in that order. On a false result the slot's
  // loop fields are left as they are, and the caller sets its own defaults.
  if (!parseLoopPoints(comments, name, sampleRate, totalSamples, points)) return 0;
  loopRestart = points[0];
  loopStart = points[1];
  loopEnd = points[2];
  return 1;
}

int CSoundSlot::load(const char* fileName, int32_t offset, int32_t length) {
  if (!device) {
    // Without a device nothing loads, and the cached block for that name is removed from the cache
    // as well.
    removeSoundCacheEntry(crc64_hash(fileName));
    return 0;
  }
  // The length check covers the terminator too. The report shows only the first 64 characters of
  // the name, followed by "...".
  if (std::strlen(fileName) >= kSoundNameBytes) {
    errorc(std::string(fileName, 64) + "..." + kSoundNameTooLong, 1);
    return 0;
  }
  // The previous sound, its thread and its buffer are released before anything new is opened.
  unload();
  if (loadInto(fileName, offset, length)) return 1;
  // A failed load leaves the slot empty: a name left in it would pass for a sound that
  // plays, which the end of a fast-forward, a save and a load would try (and report) again.
  unload();
  return 0;
}

int CSoundSlot::loadInto(const char* fileName, int32_t offset, int32_t length) {
  // strcpy relies on the length check in load, which runs before this.
  std::strcpy(name, fileName);
  head.nameHash = crc64_hash(fileName);

  auto cached = g_soundCache.find(head.nameHash);
  if (cached != g_soundCache.end()) {
    // The slot takes the block over; the entry leaves the cache so no second slot can
    // share a block the first one frees.
    head.source = cached->second->head.source;
    // The read position restarts at 0, so the decoder reads the taken-over block from its start.
    head.source.position = 0;
    cached->second->shared = true;
    g_soundCache.erase(cached);
  } else if (!loadSoundFile(fileName, offset, length, head.source)) {
    return 0;
  }

  AudioFormat format{};
  SoundSource& source = head.source;
  if (source.kind == kSoundKindWave) {
    // The format fields are read little-endian from byte 20 on, where the format chunk's body sits
    // when it is the first chunk of a RIFF file.
    const uint8_t* h = source.data + 20;
    format.formatTag = static_cast<uint16_t>(h[0] | h[1] << 8);
    format.channels = static_cast<uint16_t>(h[2] | h[3] << 8);
    std::memcpy(&format.samplesPerSec, h + 4, 4);
    std::memcpy(&format.avgBytesPerSec, h + 8, 4);
    format.blockAlign = static_cast<uint16_t>(h[12] | h[13] << 8);
    format.bitsPerSample = static_cast<uint16_t>(h[14] | h[15] << 8);
    format.extraSize = 0;
    loopRestart = 0;
    loopStart = 0;
    sampleRate = static_cast<int32_t>(format.samplesPerSec);
    // The loop covers the whole file: 176400 data bytes at a block alignment of 4 give a loopEnd
    // of 44100 samples.
    loopEnd = source.dataLength / source.blockAlign;
    decoder = kWaveDecoder;
  } else if (source.kind == kSoundKindVorbis) {
    if (!g_wuvorbis.module ||
        g_wuvorbis.ov_open_callbacks(&head, head.vorbisState, nullptr, 0, vorbisCallbacks) < 0) {
      dropVorbisData(*this);
      errorc(nameAsWritten(fileName) + kCallbacksNotCreated, 1);
      return 0;
    }
    const VorbisInfo* info = g_wuvorbis.ov_info(head.vorbisState, -1);
    if (!info) {
      // An opened stream is cleared before its block is freed, since the stream reads through that
      // block.
      g_wuvorbis.ov_clear(head.vorbisState);
      dropVorbisData(*this);
      errorc(nameAsWritten(fileName) + kInfoNotAvailable, 1);
      return 0;
    }
    // The output is 16-bit PCM. Stereo at 44100 Hz gives blockAlign 4 and 176400 bytes per second.
    format.formatTag = kWaveFormatPcm;
    format.channels = static_cast<uint16_t>(info->channels);
    format.samplesPerSec = static_cast<uint32_t>(info->rate);
    format.bitsPerSample = 16;
    format.blockAlign = static_cast<uint16_t>(info->channels * 2);
    format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
    sampleRate = static_cast<int32_t>(info->rate);
    // Copied into the source because getNowSample divides by blockAlign and getNowTime divides by
    // bytesPerSecond.
    source.blockAlign = format.blockAlign;
    source.bytesPerSecond = static_cast<int32_t>(format.avgBytesPerSec);
    decoder = kVorbisDecoder;
    const VorbisComment* comment = g_wuvorbis.ov_comment(head.vorbisState, -1);
    const int64_t total = g_wuvorbis.ov_pcm_total(head.vorbisState, -1);
    // Without a valid loop comment the whole stream loops, and loopEnd is the total sample count
    // narrowed to 32 bits.
    if (!parseLoopComment(comment ? comment->userComments : nullptr, total)) {
      loopRestart = 0;
      loopStart = 0;
      loopEnd = static_cast<int32_t>(total);
    }
  } else {
    errorc(nameAsWritten(fileName) + kUnsupportedFormat, 1);
    return 0;
  }

  // Each new sound starts at full volume, centre pan and unpaused. volume2 and the channel values
  // keep what the slot already had.
  volumeCurrent = 100.0;
  volume = 100;
  pausePosition = 0;
  pan = 0;
  // "StreamBufferSize" is stored as the settings file holds it; outside 1..1024 KiB the
  // buffer takes the default half of 64 KiB.
  const int32_t halfKiB = g_volumeMute[kChannelFlag].volume;
  // The default 64 gives halfBytes 65536 and a 131072-byte buffer of two halves. A value of 0, a
  // negative value or one over 1024 also gives 64.
  halfBytes = (halfKiB > 0 && halfKiB <= 1024 ? halfKiB : 64) * 1024;
  bufferBytes = 2 * halfBytes;

  const bool globalFocus = g_volumeMute[kChannelFlag].enabled != 0;
  AudioBufferDesc desc{36, kSlotBufferFlags | (globalFocus ? kDsbCapsGlobalFocus : 0u), static_cast<uint32_t>(bufferBytes),
                       0, &format, {}};
  // HardwareSound asks for a static hardware buffer, and otherwise a software one is asked for.
  desc.flags |= g_hardwareSound ? kDsbCapsStatic | kDsbCapsLocHardware : kDsbCapsLocSoftware;
  AudioBuffer* created = nullptr;
  int32_t result = audioCreateBuffer(device->device, &desc, &created);
  if (result != kDsOk) {
    // A hardware failure is reported, and g_hardwareSound is cleared so later loads go straight to
    // software. The same description is then tried again with the software location.
    if (g_hardwareSound) {
      errorc(std::string(kHardwareBufferFailed) + "\n" + kSoftwareFallback, 1);
      g_hardwareSound = 0;
      desc.flags = (desc.flags & ~(kDsbCapsStatic | kDsbCapsLocHardware)) | kDsbCapsLocSoftware;
      result = audioCreateBuffer(device->device, &desc, &created);
      if (result != kDsOk) {
        errorc(nameAsWritten(fileName) + " CreateSoundBuffer HardWare " + dsResultName(result), 1);
        return 0;
      }
    } else {
      errorc(nameAsWritten(fileName) + " CreateSoundBuffer SoftWare " + dsResultName(result), 1);
      return 0;
    }
  }
  // buffer is stored before the query, so the unload after a failed query still releases it.
  buffer = created;
  AudioBuffer* queried = nullptr;
  result = audioQueryBuffer8(created, &queried);
  buffer8 = queried;
  if (result != kDsOk) {
    errorc(nameAsWritten(fileName) + " QueryInterface " + dsResultName(result), 1);
    return 0;
  }
  // The buffer starts with no attenuation and centred, and play and the set calls apply the slot's
  // real values.
  audioSetVolume(buffer8, 0);
  audioSetPan(buffer8, 0);
  threadRun = 1;
  // The thread is created suspended; play starts it or resumes it.
  if (!createSuspendedThread()) {
    errorc(nameAsWritten(fileName) + kThreadNotCreated, 1);
    return 0;
  }
  return 1;
}
