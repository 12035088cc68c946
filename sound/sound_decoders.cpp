// WAVE PCM read straight from the file in memory; Ogg Vorbis through the plug-in.
#include "sound/sound_decoders.h"

#include <algorithm>
#include <cstring>

#include "sound/wuvorbis_api.h"

namespace {

// Both decoders work on the slot's head: WAVE through its in-memory source, Vorbis through the
// plug-in's state pointer.
SoundSource& src(CSoundSlot& slot) { return slot.head.source; }
void* vorbisFile(CSoundSlot& slot) { return slot.head.vorbisState; }

// WAVE: positions in bytes of sample data, samples in frames of blockAlign bytes.
int32_t waveRead(CSoundSlot& slot, void* destination, int32_t bytes, int, int, int, int*) {
  // The trailing arguments belong to the shared read signature and are ignored here. Reads stop at
  // dataLength: with dataLength 1000, position 900 and 4096 bytes asked, 100 bytes are copied and
  // the next call returns 0.
  SoundSource& s = src(slot);
  const int32_t left = s.dataLength - s.position;
  if (bytes >= left) bytes = left;
  if (bytes <= 0) return 0;
  std::memcpy(destination, s.data + kWaveDataOffset + s.position, static_cast<size_t>(bytes));
  s.position += bytes;
  return bytes;
}

void waveSeekSample(CSoundSlot& slot, int32_t sample) {
  SoundSource& s = src(slot);
  // The byte position is blockAlign times the sample, taken in 64 bits and clamped to
  // 0..dataLength: blockAlign 4 and sample 250 give byte 1000.
  const int64_t p = static_cast<int64_t>(s.blockAlign) * sample;
  s.position = p < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(p, s.dataLength));
}

void waveSeekTime(CSoundSlot& slot, int32_t ms) {
  SoundSource& s = src(slot);
  int64_t p = static_cast<int64_t>(s.bytesPerSecond) * ms / 1000;
  // Rounds down to a whole frame: at 176400 bytes a second with blockAlign 4, 5 ms is byte 882,
  // moved back to 880.
  p -= p % s.blockAlign;
  s.position = p < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(p, s.dataLength));
}

// These divide by blockAlign and bytesPerSecond, which recogniseWave requires to be positive.
int32_t waveTellSample(CSoundSlot& slot) { return src(slot).position / src(slot).blockAlign; }
int32_t waveTotalSample(CSoundSlot& slot) { return src(slot).dataLength / src(slot).blockAlign; }
int32_t waveTellTime(CSoundSlot& slot) {
  // The product is taken in 64 bits: byte 176400 at 176400 bytes a second is 1000 ms.
  return static_cast<int32_t>(static_cast<int64_t>(src(slot).position) * 1000 / src(slot).bytesPerSecond);
}
int32_t waveTotalTime(CSoundSlot& slot) {
  return static_cast<int32_t>(static_cast<int64_t>(src(slot).dataLength) * 1000 / src(slot).bytesPerSecond);
}

int32_t vorbisRead(CSoundSlot& slot, void* destination, int32_t bytes, int bigEndian, int wordSize, int sign,
                   int* bitstream) {
  return static_cast<int32_t>(g_wuvorbis.ov_read(vorbisFile(slot), static_cast<char*>(destination), bytes,
                                                 bigEndian, wordSize, sign, bitstream));
}
void vorbisSeekSample(CSoundSlot& slot, int32_t sample) { g_wuvorbis.ov_pcm_seek(vorbisFile(slot), sample); }
// Milliseconds become the plug-in's seconds here. Times it returns in seconds are multiplied back
// to milliseconds and truncated.
void vorbisSeekTime(CSoundSlot& slot, int32_t ms) { g_wuvorbis.ov_time_seek(vorbisFile(slot), ms / 1000.0); }
int32_t vorbisTellSample(CSoundSlot& slot) { return static_cast<int32_t>(g_wuvorbis.ov_pcm_tell(vorbisFile(slot))); }
int32_t vorbisTellTime(CSoundSlot& slot) {
  return static_cast<int32_t>(g_wuvorbis.ov_time_tell(vorbisFile(slot)) * 1000);
}
int32_t vorbisTotalSample(CSoundSlot& slot) {
  // -1 asks for the total of the whole stream rather than of one logical bitstream.
  return static_cast<int32_t>(g_wuvorbis.ov_pcm_total(vorbisFile(slot), -1));
}
int32_t vorbisTotalTime(CSoundSlot& slot) {
  return static_cast<int32_t>(g_wuvorbis.ov_time_total(vorbisFile(slot), -1) * 1000);
}

}  // namespace

// The aggregate order must follow the SoundDecoder fields: seek, tell and total for samples and
// for time, then read.
const SoundDecoder kWaveDecoder = {waveSeekSample, waveSeekTime,    waveTellSample, waveTellTime,
                                   waveTotalSample, waveTotalTime, waveRead};
const SoundDecoder kVorbisDecoder = {vorbisSeekSample,  vorbisSeekTime,  vorbisTellSample, vorbisTellTime,
                                     vorbisTotalSample, vorbisTotalTime, vorbisRead};
// These callbacks let the Vorbis plug-in read a file already in memory; the source each one
// receives is a SoundHead.
const VorbisCallbacks kMemoryStreamCallbacks = {memRead, memSeek, memClose, memTell};

size_t memRead(void* destination, size_t size, size_t count, void* source) {
  // Works like fread: only whole items are copied, and the count of items is returned. With size
  // 4, count 10 and 10 bytes left, 2 items (8 bytes) are copied.
  if (!source || size == 0) return 0;
  SoundSource& s = static_cast<SoundHead*>(source)->source;
  size_t total = size * count;
  const size_t left = s.size > s.position ? static_cast<size_t>(s.size - s.position) : 0;
  if (total >= left) {
    total = left;
    count = total / size;
    total = count * size;
  }
  std::memcpy(destination, s.data + s.position, total);
  s.position += static_cast<int32_t>(total);
  return count;
}

int memSeek(void* source, int64_t offset, int origin) {
  if (!source) return -1;
  SoundSource& s = static_cast<SoundHead*>(source)->source;
  const int32_t low = static_cast<int32_t>(offset);
  int64_t position;
  // Origins 0, 1 and 2 measure from the start, the current position and the end of the data.
  if (origin == 0) {
    position = low;
  } else if (origin == 1) {
    position = static_cast<int64_t>(s.position) + low;
  } else if (origin == 2) {
    position = static_cast<int64_t>(s.size) + low;
  } else {
    return -1;
  }
  // A target outside the data leaves the position at the nearer end and returns -1; a seek inside
  // it returns 0.
  if (position < 0) {
    s.position = 0;
    return -1;
  }
  if (position > s.size) {
    s.position = s.size;
    return -1;
  }
  s.position = static_cast<int32_t>(position);
  return 0;
}

// Nothing is released here; only a null source fails.
int memClose(void* source) { return source ? 0 : -1; }

// The position is reported in bytes, or -1 without a source.
long memTell(void* source) { return source ? static_cast<SoundHead*>(source)->source.position : -1; }
