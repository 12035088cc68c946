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

// A decimal value within low..high.
constexpr SettingKey r(const char* key, int* global, int32_t low, int32_t high, void (*after)() = nullptr) {
  return {key, kFormDecimal, global, after, low, high};
}
// A switch: 0 off, 1 on.
constexpr SettingKey sw(const char* key, int* global) { return r(key, global, 0, 1); }

// Window sizes and display widths the screen can be made with; X11 window positions are
// 16-bit.
constexpr int32_t kMaxScreenEdge = 16384;
constexpr int32_t kMinWindowPosition = -32768, kMaxWindowPosition = 32767;
constexpr int32_t kMaxMs = INT32_MAX / 4;  // the way back of a ducking fade takes four times as long

const SettingKey kSettingKeys[] = {
    sw("StartingSetUp", &g_startingSetUp),
    sw("ResolutionWindow", &g_resolutionWindow),
    r("Resolution", &g_resolution, 0, kMaxScreenEdge),
    sw("FullScreen", &g_fullScreen),
    sw("ScreenAspect", &g_screenAspect),
    r("FullMode", &g_fullMode, 0, 4),
    r("WindowWidth", &g_windowWidth, 0, kMaxScreenEdge),
    r("WindowHeight", &g_windowHeight, 0, kMaxScreenEdge),
    sw("WindowChange", &g_windowChange),
    sw("WindowMenu", &g_windowMenu),
    sw("MenuLock1", &g_menuLock1),
    sw("WindowPos", &g_windowPos),
    sw("WindowMost", &g_windowMost),
    r("ClientLeft", &g_clientLeft, kMinWindowPosition, kMaxWindowPosition),
    r("ClientTop", &g_clientTop, kMinWindowPosition, kMaxWindowPosition),
    sw("CacheAutoSize", &g_cacheAutoSize),
    {"CacheMaxSize", kFormMiB, &g_cacheMaxSize, nullptr, 0, 4095},
    sw("LookaHead", &g_lookaHead),
    sw("HardwareVertex", &g_hardwareVertex),
    sw("VertexShader", &g_vertexShader),
    sw("PixelShader", &g_pixelShader),
    r("Interpolation", &g_interpolation, 0, 7),
    r("TextureMax", &g_textureMax, -1, 32768),
    sw("TexturePow2", &g_texturePow2),
    sw("TextureSquare", &g_textureSquare),
    sw("MipMap", &g_mipMap),
    sw("ColorMode", &g_colorMode),
    sw("ColorBlend", &g_colorBlend),
    r("VSyncWait", &g_vsyncWait, 0, 3),
    r("LimitFPS", &g_limitFps, 0, 1000, afterLimitFps),
    sw("MMX", &g_mmx),
    sw("SSE", &g_sse),
    sw("SSE2", &g_sse2),
    sw("Thread", &g_thread),
    sw("PowerSaver", &g_powerSaver),
    sw("TaskTray", &g_taskTray),
    {"SystemActive", kFormSystemActive, &g_systemActive, nullptr, 0, 1},
    r("CursorClear", &g_cursorClear, 0, INT32_MAX),
    sw("CursorMove", &g_cursorMove),
    r("EffectSkip", &g_effectSkip, 0, 3),
    sw("EffectCancel", &g_effectCancel),
    sw("ConfirmSave", &g_confirmDialog[0]),
    sw("ConfirmLoad", &g_confirmDialog[1]),
    sw("ConfirmQSave", &g_confirmDialog[2]),
    sw("ConfirmQLoad", &g_confirmDialog[3]),
    sw("ConfirmMove", &g_confirmDialog[4]),
    sw("ConfirmDelete", &g_confirmDialog[5]),
    sw("ConfirmBack", &g_confirmDialog[6]),
    sw("ConfirmNext", &g_confirmDialog[7]),
    sw("ConfirmFormat", &g_confirmDialog[8]),
    sw("ConfirmReplay", &g_confirmDialog[9]),
    sw("ConfirmTitle", &g_confirmDialog[10]),
    sw("ConfirmExit", &g_confirmDialog[11]),
    r("TextSpeed", &g_textSpeed, 0, INT32_MAX, afterTextSpeed),
    sw("MessageClick", &g_messageClick),
    r("AutoWait", &g_autoWait, 0, INT32_MAX, afterAutoWait),
    r("AutoChar", &g_autoChar, 0, INT32_MAX),
    r("PointWait", &g_pointWait, 0, 255),
    sw("MessageFade", &g_messageFade),
    sw("AlreadyReadSkip", &g_alreadyReadSkip),
    sw("AlreadyReadAutoSkip", &g_alreadyReadAutoSkip),
    sw("AlreadyReadMoment", &g_alreadyReadMoment),
    sw("SelectSkipMode", &g_selectSkipMode),
    sw("SelectAutoMode", &g_selectAutoMode),
    {"FontFile", kFormText, g_fontFile, afterFontFile},
    r("FontStyle", &g_fontStyle, 0, INT32_MAX, afterFontStyle),
    {"FontColor1", kFormColor, &g_fontColor1, afterFontColor1},
    {"FontColor2", kFormColor, &g_fontColor2, afterFontColor2},
    {"FontColor3", kFormColor, &g_fontColor3, afterFontColor3},
    r("WindowAlpha", &g_windowAlpha, 0, 255),
    sw("HardwareSound", &g_hardwareSound),
    r("StreamBufferSize", &g_volumeMute[kChannelFlag].volume, 1, 1024),
    sw("GlobalFocus", &g_volumeMute[kChannelFlag].enabled),
    r("MasterVolume", &g_volumeMute[kChannelMaster].volume, 0, 100),
    sw("MasterMute", &g_volumeMute[kChannelMaster].enabled),
    r("MovieVolume", &g_volumeMute[kChannelMovie].volume, 0, 100),
    sw("MovieMute", &g_volumeMute[kChannelMovie].enabled),
    r("BgmVolume", &g_volumeMute[kChannelBgm].volume, 0, 100),
    sw("BgmMute", &g_volumeMute[kChannelBgm].enabled),
    r("SeVolume", &g_volumeMute[kChannelSe].volume, 0, 100),
    sw("SeMute", &g_volumeMute[kChannelSe].enabled),
    r("SysSeVolume", &g_volumeMute[kChannelSysSe].volume, 0, 100),
    sw("SysSeMute", &g_volumeMute[kChannelSysSe].enabled),
    r("VoVolume", &g_volumeMute[kChannelVo].volume, 0, 100),
    sw("VoMute", &g_volumeMute[kChannelVo].enabled),
    r("SysVoVolume", &g_volumeMute[kChannelSysVo].volume, 0, 100),
    sw("SysVoMute", &g_volumeMute[kChannelSysVo].enabled),
    sw("VoiceCancel", &g_voiceCancel),
    sw("VoiceWait", &g_voiceWait),
    sw("BgmVolDown", &g_bgmVolDown),
    r("BgmMax", &g_bgmMax, 0, 100),
    r("BgmMin", &g_bgmMin, 0, 100),
    sw("SeVolDown", &g_seVolDown),
    r("SeMax", &g_seMax, 0, 100),
    r("SeMin", &g_seMin, 0, 100),
    r("FadeVolDown", &g_fadeVolDown, 0, kMaxMs),
    // The cursor is loaded from CursorFile by the cursor code once it exists.
    {"CursorFile", kFormText, g_cursorFile, nullptr},
    {"WallPaper", kFormText, g_wallPaper, nullptr},
};
static_assert(std::size(kSettingKeys) == kNumberedSettingKeys + 2);

}  // namespace

std::span<const SettingKey> settingKeys() { return kSettingKeys; }
