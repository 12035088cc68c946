// Getters and setters of the settings for the scripts.
#include <iterator>

#include "graphics/graphics.h"
#include "persist/setting_commands.h"
#include "settings/settings.h"
#include "persist/sound_handover.h"
#include "script/script.h"
#include "shell/shell.h"

namespace {

// How setPlainSetting turns the script's int into the stored value: kStoreBool keeps only 0 or 1,
// kStoreLow8 keeps the low byte (300 becomes 44), and kStoreUnchanged stores the int as given,
// negatives included.
enum StoreRule : uint8_t { kStoreBool, kStoreLow8, kStoreUnchanged };
// What setPlainSetting calls after storing: handOverMaster for the master channel, handOverChannel
// with the entry's channel for any other channel, nothing for plain settings.
enum HandOver : uint8_t { kNoHandOver, kHandOverMaster, kHandOverChannel };

// One row per PlainSetting: the command names used for the getter and the setter, and the int they
// both read and write through global.
struct PlainSettingEntry {
  const char* getter;
  const char* setter;
  int* global;
  StoreRule rule;
  HandOver handOver;
  // Read only when handOver is kHandOverChannel; plain rows hold kChannelFlag here, which is then
  // never used.
  SoundChannel channel;
};

// Plain rows never hand over, so setting them changes only the global.
constexpr PlainSettingEntry plain(const char* getter, const char* setter, int* global, StoreRule rule) {
  return {getter, setter, global, rule, kNoHandOver, kChannelFlag};
}
// Volumes point at the channel's volume in g_volumeMute and are stored unchanged; the master
// channel hands over through handOverMaster, every other channel through handOverChannel.
constexpr PlainSettingEntry volume(const char* getter, const char* setter, SoundChannel c) {
  return {getter, setter, &g_volumeMute[c].volume, kStoreUnchanged,
          c == kChannelMaster ? kHandOverMaster : kHandOverChannel, c};
}
// Mutes point at the channel's enabled field and are stored as 0 or 1, with the same hand-over
// choice as volumes.
constexpr PlainSettingEntry mute(const char* getter, const char* setter, SoundChannel c) {
  return {getter, setter, &g_volumeMute[c].enabled, kStoreBool, c == kChannelMaster ? kHandOverMaster : kHandOverChannel,
          c};
}

// In the order of PlainSetting.
const PlainSettingEntry kPlainSettings[] = {
    plain("getEffectSkip", "setEffectSkip", &g_effectSkip, kStoreUnchanged),
    plain("getEffectCancel", "setEffectCancel", &g_effectCancel, kStoreBool),
    plain("getPointWait", "setPointWait", &g_pointWait, kStoreLow8),
    plain("getMessageClick", "setMessageClick", &g_messageClick, kStoreBool),
    plain("getMessageFade", "setMessageFade", &g_messageFade, kStoreBool),
    plain("getAlreadyReadSkip", "setAlreadyReadSkip", &g_alreadyReadSkip, kStoreBool),
    plain("getAlreadyReadAutoSkip", "setAlreadyReadAutoSkip", &g_alreadyReadAutoSkip, kStoreBool),
    plain("getAlreadyReadMoment", "setAlreadyReadMoment", &g_alreadyReadMoment, kStoreBool),
    plain("getSelectAutoMode", "setSelectAutoMode", &g_selectAutoMode, kStoreBool),
    plain("getSelectSkipMode", "setSelectSkipMode", &g_selectSkipMode, kStoreBool),
    volume("getMasterVolume", "setMasterVolume", kChannelMaster),
    mute("getMasterMute", "setMasterMute", kChannelMaster),
    volume("getBgmVolume", "setBgmVolume", kChannelBgm),
    mute("getBgmMute", "setBgmMute", kChannelBgm),
    volume("getSeVolume", "setSeVolume", kChannelSe),
    mute("getSeMute", "setSeMute", kChannelSe),
    volume("getSysSeVolume", "setSysSeVolume", kChannelSysSe),
    mute("getSysSeMute", "setSysSeMute", kChannelSysSe),
    volume("getVoVolume", "setVoVolume", kChannelVo),
    mute("getVoMute", "setVoMute", kChannelVo),
    volume("getSysVoVolume", "setSysVoVolume", kChannelSysVo),
    mute("getSysVoMute", "setSysVoMute", kChannelSysVo),
    plain("getVoiceCancel", "setVoiceCancel", &g_voiceCancel, kStoreBool),
    plain("getVoiceWait", "setVoiceWait", &g_voiceWait, kStoreBool),
    plain("getBgmVolDown", "setBgmVolDown", &g_bgmVolDown, kStoreBool),
    plain("getSeVolDown", "setSeVolDown", &g_seVolDown, kStoreBool),
};
// Checks only that the table has one row per PlainSetting; rows are found by index, so their order
// must follow the enum as well.
static_assert(std::size(kPlainSettings) == kPlainSettingCount);


// The in-effect copy takes a (or the setting as it was, when a is negative); the setting
// takes b unless b is negative.
void setPair(void* vm, int& inEffect, int& setting) {
  // Both arguments are read before either global is written. With the setting at 5, arguments (-1,
  // 8) leave the in-effect copy at 5 and the setting at 8, and (3, -1) give 3 and 5.
  const int32_t a = argInt(vm, 1);
  const int32_t b = argInt(vm, 2);
  const int before = setting;
  inEffect = a >= 0 ? a : before;
  setting = b >= 0 ? b : before;
}

}  // namespace

// The getter name is set before the return, and the value goes back in return slot 1.
void getPlainSetting(void* vm, PlainSetting setting) {
  const PlainSettingEntry& e = kPlainSettings[setting];
  setCommandName(e.getter);
  g_scriptHost.returnInt(vm, 1, *e.global);
}

void setPlainSetting(void* vm, PlainSetting setting) {
  const PlainSettingEntry& e = kPlainSettings[setting];
  setCommandName(e.setter);
  const int32_t value = argInt(vm, 1);
  *e.global = e.rule == kStoreBool ? (value != 0) : e.rule == kStoreLow8 ? (value & 0xFF) : value;
  if (e.handOver == kHandOverMaster) handOverMaster();
  else if (e.handOver == kHandOverChannel) handOverChannel(e.channel);
}

void cmd_setMessSpeed(void* vm) {
  setCommandName("setMessSpeed");
  setPair(vm, g_curTextSpeed, g_textSpeed);
}

// Returns the stored setting, not the in-effect copy that setMessSpeed may have set apart from it.
void cmd_getMessSpeed(void* vm) {
  setCommandName("getMessSpeed");
  g_scriptHost.returnInt(vm, 1, g_textSpeed);
}

void cmd_setAutoWait(void* vm) {
  setCommandName("setAutoWait");
  setPair(vm, g_curAutoWait, g_autoWait);
}

void cmd_getAutoWait(void* vm) {
  setCommandName("getAutoWait");
  g_scriptHost.returnInt(vm, 1, g_autoWait);
}

void cmd_getWallPaper(void* vm) {
  setCommandName("getWallPaper");
  g_scriptHost.returnString(vm, 1, g_wallPaper);
}

void cmd_getWindowAlpha(void* vm) {
  setCommandName("getWindowAlpha");
  g_scriptHost.returnInt(vm, 1, g_windowAlpha);
}

// The index keeps its low 4 bits: 0-11 are the stored switches, 12-15 live in memory.
void cmd_setConfirmDialog(void* vm) {
  setCommandName("setConfirmDialog");
  const int32_t value = argInt(vm, 1);
  // The value is argument 1 and the index argument 2; any nonzero value stores as true, and an
  // index of 17 reaches switch 1.
  g_confirmDialog[argInt(vm, 2) & 15] = value != 0;
}

void cmd_getConfirmDialog(void* vm) {
  setCommandName("getConfirmDialog");
  // Here the index is argument 1 and the answer goes back in return slot 2.
  g_scriptHost.returnInt(vm, 2, g_confirmDialog[argInt(vm, 1) & 15]);
}

// Without a device the count has nothing to change; the device takes its count from
// the system when it is made.
void cmd_setMultiSample(void* vm) {
  setCommandName("setMultiSample");
  const int32_t count = argInt(vm, 1);
  // The count argument is read even when no device exists, so the script's arguments are consumed
  // either way.
  if (g_pDevice) setMultiSampleType(count);
}

void cmd_getMultiSample(void* vm) {
  setCommandName("getMultiSample");
  // Reports the count held in the present parameters, which is what setMultiSampleType changes
  // once a device exists.
  g_scriptHost.returnInt(vm, 1, static_cast<int32_t>(g_presentParameters.multiSampleType));
}

// Before the window exists the mode is only stored; the screen command applies it.
void cmd_setFullScreen(void* vm) {
  setCommandName("setFullScreen");
  // Any nonzero argument becomes 1.
  const int on = argInt(vm, 1) != 0;
  if (g_hWnd) changeFullScreen(on);
  else g_fullScreen = on;
}

void cmd_getFullScreen(void* vm) {
  setCommandName("getFullScreen");
  g_scriptHost.returnInt(vm, 1, g_fullScreen);
}

void cmd_setScreenAspect(void* vm) {
  setCommandName("setScreenAspect");
  // As with full screen, any nonzero argument becomes 1 and is stored directly only while there is
  // no window.
  const int aspect = argInt(vm, 1) != 0;
  if (g_hWnd) changeScreenAspect(aspect);
  else g_screenAspect = aspect;
}

void cmd_getScreenAspect(void* vm) {
  setCommandName("getScreenAspect");
  g_scriptHost.returnInt(vm, 1, g_screenAspect);
}

void cmd_getScreenAspect2(void* vm) {
  setCommandName("getScreenAspect2");
  g_scriptHost.returnInt(vm, 1, g_screenAspect2);
}

// The levels take effect where the slots read them (a voice starting or ending).
void cmd_setBgmMinMax(void* vm) {
  setCommandName("setBgmMinMax");
  // Both levels are stored as given, with no check that the minimum stays below the maximum.
  g_bgmMin = argInt(vm, 1);
  g_bgmMax = argInt(vm, 2);
}

void cmd_setPosition(void* vm) {
  setCommandName("setPosition");
  g_position = argInt(vm, 1);
}
