// Sound functions exported to plug-in libraries.
#include <string>

#include "runtime/paths.h"
#include "sound/sound_device.h"
#include "sound/sound_requests.h"

extern "C" {

// Gives plug-ins the raw device pointer, which is null before sdCreate succeeds and after
// shutdown. A null out-parameter is ignored.
void getDirectSound(AudioDevice** device) {
  if (device) *device = g_soundDevice.device;
}

// Hands out pointers into g_volumeMute, so a plug-in writing through them changes the channel
// values in place. An index of 8 or more leaves both outputs untouched.
void getVolumeMute(unsigned int index, int** volume, int** enabled) {
  if (index >= kChannelCount) return;
  if (volume) *volume = &g_volumeMute[index].volume;
  if (enabled) *enabled = &g_volumeMute[index].enabled;
}

void getSoundFlag(int** volume, int** enabled) { getVolumeMute(kChannelFlag, volume, enabled); }
void getSoundMaster(int** volume, int** enabled) { getVolumeMute(kChannelMaster, volume, enabled); }
void getSoundMovie(int** volume, int** enabled) { getVolumeMute(kChannelMovie, volume, enabled); }
void getSoundBgm(int** volume, int** enabled) { getVolumeMute(kChannelBgm, volume, enabled); }
void getSoundSe(int** volume, int** enabled) { getVolumeMute(kChannelSe, volume, enabled); }
void getSoundSysSe(int** volume, int** enabled) { getVolumeMute(kChannelSysSe, volume, enabled); }
void getSoundVo(int** volume, int** enabled) { getVolumeMute(kChannelVo, volume, enabled); }
void getSoundSysVo(int** volume, int** enabled) { getVolumeMute(kChannelSysVo, volume, enabled); }

// A null name goes on as an empty string.
int sd(int slot, const char* name, int fade, int delay, int volume, int pan, int loops, int start) {
  if (!name) name = "";
  // Its reports name the file as the plug-in gave it, whatever the command running now
  // wrote for the same file.
  const std::string outer = holdNameAsWritten(name);
  const int result = sdPlay(slot, name, fade, delay, volume, pan, loops, start);
  // The spelling held before the call is put back, so the command around the plug-in's call
  // reports its own spelling again.
  holdNameAsWritten(outer);
  return result;
}
int sd_stop(int slot, int fade, int delay) { return sdStop(slot, fade, delay); }
int sd_status(int slot) { return sdStatus(slot); }

}  // extern "C"
