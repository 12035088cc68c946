// Hand-over of the sound settings to the sound slots.
#include "persist/sound_handover.h"

#include <initializer_list>

#include "persist/setting_commands.h"
#include "sound/sound.h"

namespace {

// The slots a channel drives.
struct SlotRange {
  int first, last;
};
// Ranges are inclusive; any other channel, such as Master, gets {1, 0}, which handOverChannel's
// loop runs over zero times.
SlotRange slotsOf(SoundChannel channel) {
  switch (channel) {
    case kChannelMovie: return {0, 0};
    case kChannelBgm: return {1, 2};
    case kChannelSe: return {3, 9};
    case kChannelSysSe: return {10, 14};
    case kChannelSysVo: return {15, 19};
    case kChannelVo: return {20, 29};
    default: return {1, 0};
  }
}

}  // namespace

void handOverChannel(SoundChannel channel) {
  const SlotRange r = slotsOf(channel);
  for (int i = r.first; i <= r.last; ++i) {
    g_soundSlots[i].setChannelVolume(g_volumeMute[channel].volume);
    g_soundSlots[i].setChannelMute(g_volumeMute[channel].enabled);
  }
}

void handOverMaster() {
  for (CSoundSlot& slot : g_soundSlots) slot.applyMasterVolume();
}

void applySoundSettings() {
  // Master reaches every slot at once through applyMasterVolume, while each listed channel reaches
  // only its own range of slots.
  handOverMaster();
  for (SoundChannel c : {kChannelMovie, kChannelBgm, kChannelSe, kChannelSysSe, kChannelSysVo, kChannelVo})
    handOverChannel(c);
  // Slots 1 and 2 (the BGM range) take g_bgmMax and slots 3 to 9 (the SE range) take g_seMax; the
  // system and voice slots are left as they are.
  for (int i = 1; i <= 9; ++i) g_soundSlots[i].setVolume2(i <= 2 ? g_bgmMax : g_seMax, 0);
}
