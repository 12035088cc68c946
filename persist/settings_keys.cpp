// The settings file's key table.
#include "persist/settings_keys.h"

#include <iterator>

#include "graphics/graphics.h"
#include "settings/settings.h"
#include "sound/sound.h"
#include "runtime/fastmath.h"
#include "shell/shell.h"

namespace {

// A positive rate sets the software limiter's frame period; anything else leaves the
// period to the screen set-up (the monitor's refresh rate).
void afterLimitFps() {
  if (g_limitFps <= 0) return;
  const int g = gcd(1000, g_limitFps);
  g_framePeriodNum = static_cast<uint32_t>(1000 / g);
  g_framePeriodDen = static_cast<uint32_t>(g_limitFps / g);
}
void afterTextSpeed() { g_curTextSpeed = g_textSpeed; }
void afterAutoWait() { g_curAutoWait = g_autoWait; }
void afterFontStyle() { g_curFontStyle = g_fontStyle; }
void afterFontColor1() { g_curFontColor1 = g_fontColor1; }
void afterFontColor2() { g_curFontColor2 = g_fontColor2; }
void afterFontColor3() { g_curFontColor3 = g_fontColor3; }
void afterFontFile() {
  static_assert(sizeof g_messFontFace == sizeof g_fontFile);
  for (size_t i = 0; i < sizeof g_fontFile; ++i) g_messFontFace[i] = g_fontFile[i];
}

constexpr SettingKey d(const char* key, int* global, void (*after)() = nullptr) {
  return {key, kFormDecimal, global, after};
}

const SettingKey kSettingKeys[] = {
    d("StartingSetUp", &g_startingSetUp),
    d("ResolutionWindow", &g_resolutionWindow),
    d("Resolution", &g_resolution),
    d("FullScreen", &g_fullScreen),
    d("ScreenAspect", &g_screenAspect),
    d("FullMode", &g_fullMode),
    d("WindowWidth", &g_windowWidth),
    d("WindowHeight", &g_windowHeight),
    d("WindowChange", &g_windowChange),
    d("WindowMenu", &g_windowMenu),
    d("MenuLock1", &g_menuLock1),
    d("WindowPos", &g_windowPos),
    d("WindowMost", &g_windowMost),
    d("ClientLeft", &g_clientLeft),
    d("ClientTop", &g_clientTop),
    d("CacheAutoSize", &g_cacheAutoSize),
    {"CacheMaxSize", kFormMiB, &g_cacheMaxSize, nullptr},
    d("LookaHead", &g_lookaHead),
    d("HardwareVertex", &g_hardwareVertex),
    d("VertexShader", &g_vertexShader),
    d("PixelShader", &g_pixelShader),
    d("Interpolation", &g_interpolation),
    d("TextureMax", &g_textureMax),
    d("TexturePow2", &g_texturePow2),
    d("TextureSquare", &g_textureSquare),
    d("MipMap", &g_mipMap),
    d("ColorMode", &g_colorMode),
    d("ColorBlend", &g_colorBlend),
    d("VSyncWait", &g_vsyncWait),
    d("LimitFPS", &g_limitFps, afterLimitFps),
    d("MMX", &g_mmx),
    d("SSE", &g_sse),
    d("SSE2", &g_sse2),
    d("Thread", &g_thread),
    d("PowerSaver", &g_powerSaver),
    d("TaskTray", &g_taskTray),
    {"SystemActive", kFormSystemActive, &g_systemActive, nullptr},
    d("CursorClear", &g_cursorClear),
    d("CursorMove", &g_cursorMove),
    d("EffectSkip", &g_effectSkip),
    d("EffectCancel", &g_effectCancel),
    d("ConfirmSave", &g_confirmDialog[0]),
    d("ConfirmLoad", &g_confirmDialog[1]),
    d("ConfirmQSave", &g_confirmDialog[2]),
    d("ConfirmQLoad", &g_confirmDialog[3]),
    d("ConfirmMove", &g_confirmDialog[4]),
    d("ConfirmDelete", &g_confirmDialog[5]),
    d("ConfirmBack", &g_confirmDialog[6]),
    d("ConfirmNext", &g_confirmDialog[7]),
    d("ConfirmFormat", &g_confirmDialog[8]),
    d("ConfirmReplay", &g_confirmDialog[9]),
    d("ConfirmTitle", &g_confirmDialog[10]),
    d("ConfirmExit", &g_confirmDialog[11]),
    d("TextSpeed", &g_textSpeed, afterTextSpeed),
    d("MessageClick", &g_messageClick),
    d("AutoWait", &g_autoWait, afterAutoWait),
    d("AutoChar", &g_autoChar),
    d("PointWait", &g_pointWait),
    d("MessageFade", &g_messageFade),
    d("AlreadyReadSkip", &g_alreadyReadSkip),
    d("AlreadyReadAutoSkip", &g_alreadyReadAutoSkip),
    d("AlreadyReadMoment", &g_alreadyReadMoment),
    d("SelectSkipMode", &g_selectSkipMode),
    d("SelectAutoMode", &g_selectAutoMode),
    {"FontFile", kFormText, g_fontFile, afterFontFile},
    d("FontStyle", &g_fontStyle, afterFontStyle),
    {"FontColor1", kFormColor, &g_fontColor1, afterFontColor1},
    {"FontColor2", kFormColor, &g_fontColor2, afterFontColor2},
    {"FontColor3", kFormColor, &g_fontColor3, afterFontColor3},
    d("WindowAlpha", &g_windowAlpha),
    d("HardwareSound", &g_hardwareSound),
    d("StreamBufferSize", &g_volumeMute[kChannelFlag].volume),
    d("GlobalFocus", &g_volumeMute[kChannelFlag].enabled),
    d("MasterVolume", &g_volumeMute[kChannelMaster].volume),
    d("MasterMute", &g_volumeMute[kChannelMaster].enabled),
    d("MovieVolume", &g_volumeMute[kChannelMovie].volume),
    d("MovieMute", &g_volumeMute[kChannelMovie].enabled),
    d("BgmVolume", &g_volumeMute[kChannelBgm].volume),
    d("BgmMute", &g_volumeMute[kChannelBgm].enabled),
    d("SeVolume", &g_volumeMute[kChannelSe].volume),
    d("SeMute", &g_volumeMute[kChannelSe].enabled),
    d("SysSeVolume", &g_volumeMute[kChannelSysSe].volume),
    d("SysSeMute", &g_volumeMute[kChannelSysSe].enabled),
    d("VoVolume", &g_volumeMute[kChannelVo].volume),
    d("VoMute", &g_volumeMute[kChannelVo].enabled),
    d("SysVoVolume", &g_volumeMute[kChannelSysVo].volume),
    d("SysVoMute", &g_volumeMute[kChannelSysVo].enabled),
    d("VoiceCancel", &g_voiceCancel),
    d("VoiceWait", &g_voiceWait),
    d("BgmVolDown", &g_bgmVolDown),
    d("BgmMax", &g_bgmMax),
    d("BgmMin", &g_bgmMin),
    d("SeVolDown", &g_seVolDown),
    d("SeMax", &g_seMax),
    d("SeMin", &g_seMin),
    d("FadeVolDown", &g_fadeVolDown),
    // The cursor is loaded from CursorFile by the cursor code once it exists.
    {"CursorFile", kFormText, g_cursorFile, nullptr},
    {"WallPaper", kFormText, g_wallPaper, nullptr},
};
static_assert(std::size(kSettingKeys) == kNumberedSettingKeys + 2);

}  // namespace

std::span<const SettingKey> settingKeys() { return kSettingKeys; }
