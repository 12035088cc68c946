// The Vorbis plug-in: each wu_ov_ entry forwards to the libvorbisfile function of the same
// name; the per-file state the engine reserves is an OggVorbis_File. The processor-mask
// calls are kept for callers that use them and change nothing here.
#include <vorbis/vorbisfile.h>

// Gives each wrapper C linkage and default visibility, so the engine can look it up by its plain
// name even in a library built with hidden symbols by default.
#define WU_EXPORT extern "C" __attribute__((visibility("default")))

// The engine allocates each file's state itself, so it needs this size before any open call. The
// size comes from the vorbisfile header this plug-in was compiled with, so the caller's block
// matches this library's layout.
WU_EXPORT int Query_sizeof_OggVorbis_File() { return static_cast<int>(sizeof(OggVorbis_File)); }
// ov_clear frees what an open or test call allocated inside vf. The OggVorbis_File block itself
// stays the caller's to free.
WU_EXPORT int wu_ov_clear(OggVorbis_File* vf) { return ov_clear(vf); }
// The initial bytes are ones the caller has already read from source. They are decoded before the
// read callback is asked for more.
WU_EXPORT int wu_ov_open_callbacks(void* source, OggVorbis_File* vf, const char* initial, long initialBytes,
                                   ov_callbacks callbacks) {
  return ov_open_callbacks(source, vf, initial, initialBytes, callbacks);
}
// This runs only the first half of an open. A zero return must be followed by wu_ov_test_open on
// the same vf before any decoding, or by wu_ov_clear.
WU_EXPORT int wu_ov_test_callbacks(void* source, OggVorbis_File* vf, const char* initial, long initialBytes,
                                   ov_callbacks callbacks) {
  return ov_test_callbacks(source, vf, initial, initialBytes, callbacks);
}
WU_EXPORT int wu_ov_test_open(OggVorbis_File* vf) { return ov_test_open(vf); }
// In libvorbisfile, link picks one logical bitstream of a chained file, and -1 asks about the
// whole file. This holds for every wrapper that takes a link.
WU_EXPORT long wu_ov_bitrate(OggVorbis_File* vf, int link) { return ov_bitrate(vf, link); }
WU_EXPORT long wu_ov_bitrate_instant(OggVorbis_File* vf) { return ov_bitrate_instant(vf); }
WU_EXPORT long wu_ov_streams(OggVorbis_File* vf) { return ov_streams(vf); }
WU_EXPORT long wu_ov_seekable(OggVorbis_File* vf) { return ov_seekable(vf); }
WU_EXPORT long wu_ov_serialnumber(OggVorbis_File* vf, int link) { return ov_serialnumber(vf, link); }
WU_EXPORT ogg_int64_t wu_ov_raw_total(OggVorbis_File* vf, int link) { return ov_raw_total(vf, link); }
WU_EXPORT ogg_int64_t wu_ov_pcm_total(OggVorbis_File* vf, int link) { return ov_pcm_total(vf, link); }
WU_EXPORT double wu_ov_time_total(OggVorbis_File* vf, int link) { return ov_time_total(vf, link); }
// Seek positions are in bytes for raw, in samples for pcm and in seconds for time. The page forms
// stop at a page boundary instead of the exact sample.
WU_EXPORT int wu_ov_raw_seek(OggVorbis_File* vf, ogg_int64_t pos) { return ov_raw_seek(vf, pos); }
WU_EXPORT int wu_ov_pcm_seek(OggVorbis_File* vf, ogg_int64_t pos) { return ov_pcm_seek(vf, pos); }
WU_EXPORT int wu_ov_pcm_seek_page(OggVorbis_File* vf, ogg_int64_t pos) { return ov_pcm_seek_page(vf, pos); }
WU_EXPORT int wu_ov_time_seek(OggVorbis_File* vf, double pos) { return ov_time_seek(vf, pos); }
WU_EXPORT int wu_ov_time_seek_page(OggVorbis_File* vf, double pos) { return ov_time_seek_page(vf, pos); }
// The lap forms crosslap from the audio playing before the seek into the new position, so there is
// no click at the jump.
WU_EXPORT int wu_ov_raw_seek_lap(OggVorbis_File* vf, ogg_int64_t pos) { return ov_raw_seek_lap(vf, pos); }
WU_EXPORT int wu_ov_pcm_seek_lap(OggVorbis_File* vf, ogg_int64_t pos) { return ov_pcm_seek_lap(vf, pos); }
WU_EXPORT int wu_ov_pcm_seek_page_lap(OggVorbis_File* vf, ogg_int64_t pos) { return ov_pcm_seek_page_lap(vf, pos); }
WU_EXPORT int wu_ov_time_seek_lap(OggVorbis_File* vf, double pos) { return ov_time_seek_lap(vf, pos); }
WU_EXPORT int wu_ov_time_seek_page_lap(OggVorbis_File* vf, double pos) { return ov_time_seek_page_lap(vf, pos); }
WU_EXPORT ogg_int64_t wu_ov_raw_tell(OggVorbis_File* vf) { return ov_raw_tell(vf); }
WU_EXPORT ogg_int64_t wu_ov_pcm_tell(OggVorbis_File* vf) { return ov_pcm_tell(vf); }
WU_EXPORT double wu_ov_time_tell(OggVorbis_File* vf) { return ov_time_tell(vf); }
WU_EXPORT vorbis_info* wu_ov_info(OggVorbis_File* vf, int link) { return ov_info(vf, link); }
WU_EXPORT vorbis_comment* wu_ov_comment(OggVorbis_File* vf, int link) { return ov_comment(vf, link); }
// pcm is set to the decoder's own per-channel float arrays, which are not copies. bitstream
// receives the link the samples came from.
WU_EXPORT long wu_ov_read_float(OggVorbis_File* vf, float*** pcm, int samples, int* bitstream) {
  return ov_read_float(vf, pcm, samples, bitstream);
}
// bigEndian, wordSize and sign choose the output sample layout. The return is the number of bytes
// written, 0 at the end of the stream, and negative on an error.
WU_EXPORT long wu_ov_read(OggVorbis_File* vf, char* buffer, int length, int bigEndian, int wordSize, int sign,
                          int* bitstream) {
  return ov_read(vf, buffer, length, bigEndian, wordSize, sign, bitstream);
}
WU_EXPORT int wu_ov_crosslap(OggVorbis_File* vf1, OggVorbis_File* vf2) { return ov_crosslap(vf1, vf2); }
WU_EXPORT int wu_ov_halfrate(OggVorbis_File* vf, int flag) { return ov_halfrate(vf, flag); }
WU_EXPORT int wu_ov_halfrate_p(OggVorbis_File* vf) { return ov_halfrate_p(vf); }

// Feature bits of the mask: MMX, SSE and SSE2 as the engine clears them.
namespace {
// Each detected feature ORs its whole constant into the mask that wu_DetectCPU returns.
constexpr unsigned kCpuMmx = 0x00020000;
constexpr unsigned kCpuSse = 0x004C0000;
constexpr unsigned kCpuSse2 = 0x00A00000;
unsigned g_cpuType = 0;
}  // namespace

// __builtin_cpu_init runs first so that the supports queries read initialised CPU data. A CPU with
// none of the three features yields 0.
WU_EXPORT unsigned wu_DetectCPU() {
  unsigned mask = 0;
  __builtin_cpu_init();
  if (__builtin_cpu_supports("mmx")) mask |= kCpuMmx;
  if (__builtin_cpu_supports("sse")) mask |= kCpuSse;
  if (__builtin_cpu_supports("sse2")) mask |= kCpuSse2;
  return mask;
}
WU_EXPORT void wu_SetCPUType(unsigned mask) { g_cpuType = mask; }
// Takes its argument and does nothing with it.
WU_EXPORT void wu_ScaleOutput(int) {}
