// The sound cache: files read ahead (upcoming voices) that a slot takes over on load.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>
#include <memory>

#include "sound/sound_slot.h"

struct SoundCacheEntry {
  SoundHead head;
  bool shared;  // a slot holds the block and frees it on unload
};
using SoundCache = boost::unordered_flat_map<uint64_t, std::unique_ptr<SoundCacheEntry>>;
extern SoundCache g_soundCache;

// Reads a file into the cache under crc64_hash(name) unless it is there already; a file
// that is not there is passed over without a report.
void preloadSound(const char* name);
// buffer: 32 bytes starting "vo/000/" and a NUL, zero after; the voice a0120_001 is
// preloaded as "vo/012/a0120_001.ogg". Names over 20 bytes are passed over without a report.
void preloadVoice(char* buffer, const char* voiceName, int length);
// Drops the entry with this key; its block goes with it unless a slot holds it.
void removeSoundCacheEntry(uint64_t key);
// Frees a file block as loadFile handed it out.
void releaseSoundData(uint8_t* data);

// Reads a whole file, or `length` bytes from `offset` when length is non-zero, and
// recognises WAVE PCM, Ogg Vorbis and Ogg Opus: 1 when the file was read, 0 when not.
int loadSoundFile(const char* name, int32_t offset, int32_t length, SoundSource& source);
