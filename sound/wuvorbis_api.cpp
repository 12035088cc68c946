// Loading the Vorbis plug-in: all 36 entry points must be there.
#include "sound/wuvorbis_api.h"

#include <cstring>

#include "platform/dynamic_library.h"

// Opens the Vorbis plug-in library and fills g_wuvorbis's 36 entry points by name in
// kWuvorbisNames order; any failure closes the library and zeroes the table, leaving module null.
WuvorbisApi g_wuvorbis;

const char* const kWuvorbisNames[36] = {
    "Query_sizeof_OggVorbis_File", "wu_ov_clear", "wu_ov_open_callbacks", "wu_ov_test_callbacks",
    "wu_ov_test_open", "wu_ov_bitrate", "wu_ov_bitrate_instant", "wu_ov_streams", "wu_ov_seekable",
    "wu_ov_serialnumber", "wu_ov_raw_total", "wu_ov_pcm_total", "wu_ov_time_total", "wu_ov_raw_seek",
    "wu_ov_pcm_seek", "wu_ov_pcm_seek_page", "wu_ov_time_seek", "wu_ov_time_seek_page", "wu_ov_raw_seek_lap",
    "wu_ov_pcm_seek_lap", "wu_ov_pcm_seek_page_lap", "wu_ov_time_seek_lap", "wu_ov_time_seek_page_lap",
    "wu_ov_raw_tell", "wu_ov_pcm_tell", "wu_ov_time_tell", "wu_ov_info", "wu_ov_comment", "wu_ov_read_float",
    "wu_ov_read", "wu_ov_crosslap", "wu_ov_halfrate", "wu_ov_halfrate_p", "wu_SetCPUType", "wu_DetectCPU",
    "wu_ScaleOutput",
};

namespace {

// The entry points follow the module handle as 36 pointer-sized words, in name order.
void** entrySlots() { return reinterpret_cast<void**>(&g_wuvorbis.module + 1); }
// Keeps the table exactly the handle plus 36 pointers, so entrySlots lines up with the names.
static_assert(sizeof(WuvorbisApi) == 37 * sizeof(void*));

}  // namespace

void freeWuvorbis() {
  void* module = g_wuvorbis.module;
  // Zeroed before closing, so a later loadWuvorbis can try again.
  std::memset(&g_wuvorbis, 0, sizeof g_wuvorbis);
  if (module) closeDynamicLibrary(module);
}

int loadWuvorbis(const char* path) {
  // A second call keeps the loaded library, whatever path it is given.
  if (g_wuvorbis.module) return 0;
  g_wuvorbis.module = openPluginLibrary(path ? path : "wuvorbis.dll");
  if (!g_wuvorbis.module) return 1;
  void** slots = entrySlots();
  slots[0] = findLibrarySymbol(g_wuvorbis.module, kWuvorbisNames[0]);
  if (!slots[0]) {
    freeWuvorbis();
    return 2;
  }
  // The size query is resolved and called first, so a state too large for a slot's 960 bytes is
  // refused before the rest are looked up.
  if (g_wuvorbis.query_sizeof_OggVorbis_File() > kVorbisStateBytes) {
    freeWuvorbis();
    return 3;
  }
  for (int k = 1; k < 36; ++k) {
    slots[k] = findLibrarySymbol(g_wuvorbis.module, kWuvorbisNames[k]);
    if (!slots[k]) {
      freeWuvorbis();
      return 2;
    }
  }
  return 0;
}
