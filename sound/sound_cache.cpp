// Reading sound files into memory: recognition of the three formats and the cache of
// files read ahead.
#include "sound/sound_cache.h"

#include <cstring>
#include <string>

#include "runtime/crc.h"
#include "runtime/files.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "sound/sound_messages.h"

SoundCache g_soundCache;

namespace {

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

constexpr int32_t kSoundKindUnknown = -1;

// WAVE PCM is read from the canonical 44-byte header only. A header that would make the
// decoder divide by zero is not supported; a data size past the file is cut to the file.
int32_t recogniseWave(SoundSource& s) {
  if (s.size < kWaveDataOffset || read16(s.data + 20) != 1) return kSoundKindUnknown;
  s.bytesPerSecond = static_cast<int32_t>(read32(s.data + 28));
  s.blockAlign = read16(s.data + 32);
  const uint32_t declared = read32(s.data + 40);
  const uint32_t available = static_cast<uint32_t>(s.size - kWaveDataOffset);
  s.dataLength = static_cast<int32_t>(declared > available ? available : declared);
  if (s.blockAlign <= 0 || s.bytesPerSecond <= 0) return kSoundKindUnknown;
  return kSoundKindWave;
}

int32_t recogniseOgg(const SoundSource& s) {
  if (s.size < 27) return kSoundKindUnknown;
  const int32_t packet = 27 + s.data[26];
  if (s.size < packet + 8) return kSoundKindUnknown;
  if (std::memcmp(s.data + packet, "\x01vorbis\0", 8) == 0) return kSoundKindVorbis;
  if (std::memcmp(s.data + packet, "OpusHead", 8) == 0) return kSoundKindOpus;
  return kSoundKindUnknown;
}

// Where loadFile looks: the data archives, else the game folder.
bool soundFileThere(const char* name) {
  if (g_archivesPresent && g_dataFileIndex.contains(crc64_hash(name))) return true;
  std::string path;
  makeFullPath(path, name, g_gameFolder);
  return getPathKind(path.c_str()) == 0;
}

}  // namespace

void releaseSoundData(uint8_t* data) { freeAligned(data); }

int loadSoundFile(const char* name, int32_t offset, int32_t length, SoundSource& source) {
  char* buffer = nullptr;
  uint32_t size = 0, capacity = 0;
  if (!loadFile(name, buffer, size, capacity)) {
    freeAligned(buffer);
    return 0;
  }
  if (length != 0) {  // the part of a larger file (a movie's sound track)
    const uint32_t start = offset < 0 ? 0 : (static_cast<uint32_t>(offset) > size ? size : offset);
    const uint32_t wanted = static_cast<uint32_t>(length);
    const uint32_t kept = wanted > size - start ? size - start : wanted;
    std::memmove(buffer, buffer + start, kept);
    size = kept;
  }
  source.data = reinterpret_cast<uint8_t*>(buffer);
  source.size = static_cast<int32_t>(size);
  source.position = 0;
  source.kind = kSoundKindUnknown;
  if (size >= 4 && std::memcmp(buffer, "RIFF", 4) == 0) {
    source.kind = recogniseWave(source);
  } else if (size >= 4 && std::memcmp(buffer, "OggS", 4) == 0) {
    source.kind = recogniseOgg(source);
  }
  return 1;
}

void removeSoundCacheEntry(uint64_t key) {
  auto it = g_soundCache.find(key);
  if (it == g_soundCache.end()) return;
  if (!it->second->shared) releaseSoundData(it->second->head.source.data);
  g_soundCache.erase(it);
}

void preloadSound(const char* name) {
  const uint64_t key = crc64_hash(name);
  if (g_soundCache.contains(key)) return;
  // A read-ahead that finds no file says nothing: the command that plays the sound reports
  // it, once, at its own line (a voice read ahead at every lookahead2 would be reported again
  // and again, and then once more where it is played).
  if (!soundFileThere(name)) return;
  auto entry = std::make_unique<SoundCacheEntry>();
  std::memset(&entry->head, 0, sizeof entry->head);
  entry->shared = false;
  entry->head.nameHash = key;
  if (loadSoundFile(name, 0, 0, entry->head.source)) g_soundCache.emplace(key, std::move(entry));
}

void preloadVoice(char* buffer, const char* voiceName, int length) {
  // "vo/000/" + name + ".ogg" + NUL fit the 32 bytes. A longer name is not read ahead, and
  // says nothing, as a voice the read-ahead does not find: its sd reads the file.
  constexpr int kMaxVoiceName = 20;
  if (length < 0 || length > kMaxVoiceName) return;
  for (int k = 0; k < 3; ++k) buffer[3 + k] = k + 1 < length ? voiceName[k + 1] : '0';
  std::memcpy(buffer + 7, voiceName, static_cast<size_t>(length));
  std::memcpy(buffer + 7 + length, ".ogg", 5);
  preloadSound(buffer);
}
