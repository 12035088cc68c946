// The setting commands: where the user data lives and when it is read and written
// (loadSetting, saveSetting, loadInitialization, saveAlready), and one getter and one
// setter per setting for the scripts' configuration screens.
#pragma once

// Chooses the storage folder, may offer another game's settings, reads the settings and
// the already-read file and hands the sound settings to the sound slots.
void loadSettingBody(const char* maker, const char* game, int language);
// Hands the channel volumes, mutes and the two "Max" levels to every sound slot.
void applySoundSettings();

// Each command takes the script VM as an untyped pointer, the one signature every cmd_ function
// here shares, so the plain-setting instantiations below fit beside these hand-written ones.
void cmd_loadSetting(void* vm);
void cmd_saveSetting(void* vm);
void cmd_loadInitialization(void* vm);
void cmd_saveAlready(void* vm);

// The commands from here to cmd_setPosition cover settings that are not in PlainSetting: each has
// its own body, and several come as a lone getter (wallpaper, window alpha, the second aspect)
// with no setter.
void cmd_setMessSpeed(void* vm);
void cmd_getMessSpeed(void* vm);
void cmd_setAutoWait(void* vm);
void cmd_getAutoWait(void* vm);
// WallPaper is a 256-byte path setting that is read from and written to the settings file; scripts
// can only read it through this command.
void cmd_getWallPaper(void* vm);
// The key table keeps the confirmations as g_confirmDialog[0] to [11], ConfirmSave through
// ConfirmExit, each read as any 32-bit decimal.
void cmd_setConfirmDialog(void* vm);
void cmd_getConfirmDialog(void* vm);
void cmd_setMultiSample(void* vm);
void cmd_getMultiSample(void* vm);
void cmd_setFullScreen(void* vm);
void cmd_getFullScreen(void* vm);
void cmd_setScreenAspect(void* vm);
void cmd_getScreenAspect(void* vm);
void cmd_getScreenAspect2(void* vm);
void cmd_getWindowAlpha(void* vm);
// BgmMax and BgmMin have no plain getter or setter pair; applySoundSettings hands g_bgmMax to
// slots 1 and 2 and g_seMax to slots 3 to 9.
void cmd_setBgmMinMax(void* vm);
void cmd_setPosition(void* vm);

// The plain settings: the getter returns the global, the setter stores it (0/1, the low
// 8 bits or unchanged) and hands a sound setting on to the slots of its channel.
enum PlainSetting {
  // Enumerators take the values 0 upward in declaration order, so inserting one shifts every later
  // value; kPlainSettingCount stays last and equals the number of settings, 26.
  kSetEffectSkip,
  kSetEffectCancel,
  kSetPointWait,
  kSetMessageClick,
  kSetMessageFade,
  kSetAlreadyReadSkip,
  kSetAlreadyReadAutoSkip,
  kSetAlreadyReadMoment,
  kSetSelectAutoMode,
  kSetSelectSkipMode,
  // The twelve sound entries from here to kSetSysVoMute cover six channels, a volume and a mute
  // each; the Movie channel and the Flag entry of g_volumeMute have none.
  kSetMasterVolume,
  kSetMasterMute,
  kSetBgmVolume,
  kSetBgmMute,
  kSetSeVolume,
  kSetSeMute,
  kSetSysSeVolume,
  kSetSysSeMute,
  kSetVoVolume,
  kSetVoMute,
  kSetSysVoVolume,
  kSetSysVoMute,
  // VoiceCancel and VoiceWait live in their own globals, not in g_volumeMute.
  kSetVoiceCancel,
  kSetVoiceWait,
  // The volume-down amounts for BGM and SE; their Max and Min partners are not plain settings.
  kSetBgmVolDown,
  kSetSeVolDown,
  kPlainSettingCount
};
// Both take the setting as a runtime value; the templates below fix it at compile time, so each
// setting yields a distinct void(void*) function.
void getPlainSetting(void* vm, PlainSetting setting);
void setPlainSetting(void* vm, PlainSetting setting);
// One instantiation per setting value, each forwarding the VM pointer unchanged to
// getPlainSetting.
template <PlainSetting S>
void plainSettingGetter(void* vm) { getPlainSetting(vm, S); }
template <PlainSetting S>
void plainSettingSetter(void* vm) { setPlainSetting(vm, S); }

// Each cmd_ name is a constexpr pointer to an instantiation rather than a function declaration,
// with the same type as a pointer to the commands above; a new plain setting needs an enumerator
// before kPlainSettingCount and a getter and setter pair here.
constexpr void (*cmd_getEffectSkip)(void*) = plainSettingGetter<kSetEffectSkip>;
constexpr void (*cmd_setEffectSkip)(void*) = plainSettingSetter<kSetEffectSkip>;
constexpr void (*cmd_getEffectCancel)(void*) = plainSettingGetter<kSetEffectCancel>;
constexpr void (*cmd_setEffectCancel)(void*) = plainSettingSetter<kSetEffectCancel>;
constexpr void (*cmd_getPointWait)(void*) = plainSettingGetter<kSetPointWait>;
constexpr void (*cmd_setPointWait)(void*) = plainSettingSetter<kSetPointWait>;
constexpr void (*cmd_getMessageClick)(void*) = plainSettingGetter<kSetMessageClick>;
constexpr void (*cmd_setMessageClick)(void*) = plainSettingSetter<kSetMessageClick>;
constexpr void (*cmd_getMessageFade)(void*) = plainSettingGetter<kSetMessageFade>;
constexpr void (*cmd_setMessageFade)(void*) = plainSettingSetter<kSetMessageFade>;
constexpr void (*cmd_getAlreadyReadSkip)(void*) = plainSettingGetter<kSetAlreadyReadSkip>;
constexpr void (*cmd_setAlreadyReadSkip)(void*) = plainSettingSetter<kSetAlreadyReadSkip>;
constexpr void (*cmd_getAlreadyReadAutoSkip)(void*) = plainSettingGetter<kSetAlreadyReadAutoSkip>;
constexpr void (*cmd_setAlreadyReadAutoSkip)(void*) = plainSettingSetter<kSetAlreadyReadAutoSkip>;
constexpr void (*cmd_getAlreadyReadMoment)(void*) = plainSettingGetter<kSetAlreadyReadMoment>;
constexpr void (*cmd_setAlreadyReadMoment)(void*) = plainSettingSetter<kSetAlreadyReadMoment>;
constexpr void (*cmd_getSelectAutoMode)(void*) = plainSettingGetter<kSetSelectAutoMode>;
constexpr void (*cmd_setSelectAutoMode)(void*) = plainSettingSetter<kSetSelectAutoMode>;
constexpr void (*cmd_getSelectSkipMode)(void*) = plainSettingGetter<kSetSelectSkipMode>;
constexpr void (*cmd_setSelectSkipMode)(void*) = plainSettingSetter<kSetSelectSkipMode>;
constexpr void (*cmd_getMasterVolume)(void*) = plainSettingGetter<kSetMasterVolume>;
constexpr void (*cmd_setMasterVolume)(void*) = plainSettingSetter<kSetMasterVolume>;
constexpr void (*cmd_getMasterMute)(void*) = plainSettingGetter<kSetMasterMute>;
constexpr void (*cmd_setMasterMute)(void*) = plainSettingSetter<kSetMasterMute>;
constexpr void (*cmd_getBgmVolume)(void*) = plainSettingGetter<kSetBgmVolume>;
constexpr void (*cmd_setBgmVolume)(void*) = plainSettingSetter<kSetBgmVolume>;
constexpr void (*cmd_getBgmMute)(void*) = plainSettingGetter<kSetBgmMute>;
constexpr void (*cmd_setBgmMute)(void*) = plainSettingSetter<kSetBgmMute>;
constexpr void (*cmd_getSeVolume)(void*) = plainSettingGetter<kSetSeVolume>;
constexpr void (*cmd_setSeVolume)(void*) = plainSettingSetter<kSetSeVolume>;
constexpr void (*cmd_getSeMute)(void*) = plainSettingGetter<kSetSeMute>;
constexpr void (*cmd_setSeMute)(void*) = plainSettingSetter<kSetSeMute>;
constexpr void (*cmd_getSysSeVolume)(void*) = plainSettingGetter<kSetSysSeVolume>;
constexpr void (*cmd_setSysSeVolume)(void*) = plainSettingSetter<kSetSysSeVolume>;
constexpr void (*cmd_getSysSeMute)(void*) = plainSettingGetter<kSetSysSeMute>;
constexpr void (*cmd_setSysSeMute)(void*) = plainSettingSetter<kSetSysSeMute>;
constexpr void (*cmd_getVoVolume)(void*) = plainSettingGetter<kSetVoVolume>;
constexpr void (*cmd_setVoVolume)(void*) = plainSettingSetter<kSetVoVolume>;
constexpr void (*cmd_getVoMute)(void*) = plainSettingGetter<kSetVoMute>;
constexpr void (*cmd_setVoMute)(void*) = plainSettingSetter<kSetVoMute>;
constexpr void (*cmd_getSysVoVolume)(void*) = plainSettingGetter<kSetSysVoVolume>;
constexpr void (*cmd_setSysVoVolume)(void*) = plainSettingSetter<kSetSysVoVolume>;
constexpr void (*cmd_getSysVoMute)(void*) = plainSettingGetter<kSetSysVoMute>;
constexpr void (*cmd_setSysVoMute)(void*) = plainSettingSetter<kSetSysVoMute>;
constexpr void (*cmd_getVoiceCancel)(void*) = plainSettingGetter<kSetVoiceCancel>;
constexpr void (*cmd_setVoiceCancel)(void*) = plainSettingSetter<kSetVoiceCancel>;
constexpr void (*cmd_getVoiceWait)(void*) = plainSettingGetter<kSetVoiceWait>;
constexpr void (*cmd_setVoiceWait)(void*) = plainSettingSetter<kSetVoiceWait>;
constexpr void (*cmd_getBgmVolDown)(void*) = plainSettingGetter<kSetBgmVolDown>;
constexpr void (*cmd_setBgmVolDown)(void*) = plainSettingSetter<kSetBgmVolDown>;
constexpr void (*cmd_getSeVolDown)(void*) = plainSettingGetter<kSetSeVolDown>;
constexpr void (*cmd_setSeVolDown)(void*) = plainSettingSetter<kSetSeVolDown>;
