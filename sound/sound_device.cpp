// The sound device holder, the channel table, ducking settings and the volume formulas.
#include "sound/sound_device.h"

#include "sound/movie/sprite_movie.h"
#include "sound/movie/theora_binding.h"

#include <cmath>

#include "platform/audio.h"
#include "runtime/log.h"
#include "script/script.h"
#include "sound/sound_cache.h"
#include "sound/sound_messages.h"
#include "sound/sound_requests.h"
#include "sound/sound_slot.h"
#include "sound/wuvorbis_api.h"

CSoundDevice g_soundDevice;

namespace {

// The default main-window hook. Until the shell fills g_soundHooks, create sets the cooperative
// level with a null window.
void* noMainWindow() { return nullptr; }

}  // namespace

const SoundHooks kDefaultSoundHooks{noMainWindow};
SoundHooks g_soundHooks = kDefaultSoundHooks;

// Index 0 is the flag channel, so 64 is the streaming half size in KiB and its 1 turns global
// focus on. Every other channel starts at 80 percent and enabled.
VolumeMute g_volumeMute[kChannelCount] = {
    {64, 1}, {80, 1}, {80, 1}, {80, 1}, {80, 1}, {80, 1}, {80, 1}, {80, 1},
};

int32_t g_hardwareSound = 0;
int32_t g_bgmVolDown = 1, g_bgmMax = 30, g_bgmMin = 15;
int32_t g_seVolDown = 1, g_seMax = 100, g_seMin = 50;
int32_t g_fadeVolDown = 250;
std::atomic<int32_t> g_voiceDucked{0};

// Slot 5 fails the <= 2 test and passes <= 9, so it follows Se. Any number above 19, out-of-range
// ones included, falls through to Vo.
SoundChannel channelOfSlot(int slot) {
  if (slot == 0) return kChannelMovie;
  if (slot <= 2) return kChannelBgm;
  if (slot <= 9) return kChannelSe;
  if (slot <= 14) return kChannelSysSe;
  if (slot <= 19) return kChannelSysVo;
  return kChannelVo;
}

// With enabled 1 and channel volume 80, and Master at 80 and enabled 1, the product is 6400, so e
// is 64. At 100 everywhere, e is 100.
int32_t effectiveChannelVolumeOf(int32_t channelEnabled, int32_t channelVolume) {
  const VolumeMute& master = g_volumeMute[kChannelMaster];
  const uint32_t product = static_cast<uint32_t>(channelEnabled) * static_cast<uint32_t>(channelVolume) *
                           static_cast<uint32_t>(master.volume) * static_cast<uint32_t>(master.enabled);
  return static_cast<int32_t>(product) / 100;  // a 32-bit product, wrapping as it does
}

// e=100 with both volumes at 100 gives g=0.01×100=1, which is 0. e=64 gives g=0.64, and
// 2000·log10(0.64) truncates to -387. Below the float 0.005 the buffer gets -10000 instead of a
// log near zero.
int32_t volumeToDecibel(int32_t effective, double volume, double volume2) {
  const double g = (effective / 10000.0) * (volume * volume2 / 100.0);
  if (g < static_cast<double>(0.005f)) return -10000;
  return static_cast<int32_t>(2000.0 * std::log10(g));
}

// Pan -50 gives 2000·log10(0.5), truncated to -602. Pan 50 gives +602. Past ±99.995 the ends
// ±10000 are returned instead of the log of zero.
int32_t panToDecibel(double pan) {
  if (pan < 0) {
    if (pan < static_cast<double>(-99.995f)) return -10000;
    return static_cast<int32_t>(2000.0 * std::log10((pan + 100.0) / 100.0));
  }
  if (pan > static_cast<double>(99.995f)) return 10000;
  return static_cast<int32_t>(-2000.0 * std::log10((100.0 - pan) / 100.0));
}

bool CSoundDevice::create() {
  // A device that already exists is kept, and the cooperative level is not set again.
  if (device) return true;
  int32_t result = audioCreateDevice(&device);
  if (result != kDsOk) {
    uint8_t id[16];
    // After a failed first creation the default device id is queried, but only its result is
    // checked, and creation is tried once more. Each failure is reported and returns false.
    result = audioDefaultDeviceId(id);
    if (result != kDsOk) {
      errorc("GetDeviceID " + dsResultName(result), 1);
      return false;
    }
    result = audioCreateDevice(&device);
    if (result != kDsOk) {
      errorc("DirectSoundCreate8 " + dsResultName(result), 1);
      return false;
    }
  }
  void* window = g_soundHooks.mainWindow();
  result = audioSetCooperativeLevel(device, window, kDssclPriority);
  if (result != kDsOk) {
    errorc("SetCooperativeLevel " + dsResultName(result), 1);
    return false;
  }
  return true;
}

namespace {
// Set first thing in sdCreate, before any step that can fail, so sdCreateCalled answers true even
// after a failed device creation.
bool g_sdCreateCalled = false;
}  // namespace

bool sdCreateCalled() { return g_sdCreateCalled; }

void sdCreate() {
  g_sdCreateCalled = true;
  // The plug-in directory is tried first, then the bare name, and only a double failure is
  // reported. The device is still created, and Vorbis loads then fail in loadInto on the missing
  // module.
  if (loadWuvorbis("plugin/wuvorbis.dll") != 0 && loadWuvorbis("wuvorbis.dll") != 0)
    errorc(kWuvorbisLoadFailed, 1);
  // On failure the slots stay unbound (device null), so CSoundSlot::load refuses every file.
  if (!g_soundDevice.create()) return;
  for (int slot = 0; slot < kSoundSlotCount; ++slot) g_soundSlots[slot].init(&g_soundDevice, slot);
}

void shutdownSound() {
  // Their workers write into sprites and read movie files. A worker that would not stop
  // gets a last while to end and free what it holds; one still decoding keeps the plug-in's
  // entry points, and the process exit takes its memory.
  if (endSpriteMovies()) freeTheoraLib();
  // Requests are dropped first, so no delayed sd is left to load into a slot that has been
  // emptied.
  g_pendingSounds.clear();
  for (CSoundSlot& slot : g_soundSlots) slot.unload();
  // Blocks of entries marked shared belong to a slot, so only the others are freed here.
  for (auto& [key, entry] : g_soundCache)
    if (!entry->shared) releaseSoundData(entry->head.source.data);
  g_soundCache.clear();
  audioReleaseDevice(g_soundDevice.device);
  g_soundDevice.device = nullptr;
  // The slots lose the device pointer too, so a later load takes the no-device path and returns 0.
  for (CSoundSlot& slot : g_soundSlots) slot.device = nullptr;
}
