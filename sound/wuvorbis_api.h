// The Vorbis plug-in's entry points, resolved by name when sd_create loads it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sound/sound_slot.h"

// vorbisfile's vorbis_info and vorbis_comment as far as the engine reads them.
struct VorbisInfo {
  int32_t version;
  int32_t channels;
  long rate;
};
struct VorbisComment {
  char** userComments;  // null-terminated array
  int* commentLengths;
  int comments;
  char* vendor;
};

struct WuvorbisApi {
  void* module;
  int (*query_sizeof_OggVorbis_File)();
  int (*ov_clear)(void* vf);
  int (*ov_open_callbacks)(void* source, void* vf, const char* initial, long initialBytes, VorbisCallbacks callbacks);
  void* ov_test_callbacks;
  void* ov_test_open;
  void* ov_bitrate;
  void* ov_bitrate_instant;
  void* ov_streams;
  void* ov_seekable;
  void* ov_serialnumber;
  void* ov_raw_total;
  int64_t (*ov_pcm_total)(void* vf, int link);
  double (*ov_time_total)(void* vf, int link);
  void* ov_raw_seek;
  int (*ov_pcm_seek)(void* vf, int64_t pos);
  void* ov_pcm_seek_page;
  int (*ov_time_seek)(void* vf, double pos);
  void* ov_time_seek_page;
  void* ov_raw_seek_lap;
  void* ov_pcm_seek_lap;
  void* ov_pcm_seek_page_lap;
  void* ov_time_seek_lap;
  void* ov_time_seek_page_lap;
  void* ov_raw_tell;
  int64_t (*ov_pcm_tell)(void* vf);
  double (*ov_time_tell)(void* vf);
  VorbisInfo* (*ov_info)(void* vf, int link);
  VorbisComment* (*ov_comment)(void* vf, int link);
  void* ov_read_float;
  long (*ov_read)(void* vf, char* buffer, int length, int bigEndian, int wordSize, int sign, int* bitstream);
  void* ov_crosslap;
  void* ov_halfrate;
  void* ov_halfrate_p;
  void (*SetCPUType)(uint32_t mask);
  uint32_t (*DetectCPU)();
  void* ScaleOutput;
};
extern WuvorbisApi g_wuvorbis;

// The 36 names in the order they are resolved.
extern const char* const kWuvorbisNames[36];

// 0 loaded (or loaded already), 1 the library did not load, 2 an entry point is missing,
// 3 the plug-in's decoder state is larger than 960 bytes. A null path is "wuvorbis.dll".
int loadWuvorbis(const char* path);
void freeWuvorbis();
