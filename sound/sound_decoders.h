// The decoders a load installs, and the memory stream the Vorbis plug-in reads through.
#pragma once
#include "sound/sound_slot.h"

extern const SoundDecoder kWaveDecoder;
extern const SoundDecoder kVorbisDecoder;
extern const VorbisCallbacks kMemoryStreamCallbacks;

// The memory stream over a head record (the source is a SoundHead*).
size_t memRead(void* destination, size_t size, size_t count, void* source);
int memSeek(void* source, int64_t offset, int origin);
int memClose(void* source);
long memTell(void* source);
